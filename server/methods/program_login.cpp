/*
 * Decides a login in a fixed order: shape of the request, throttle, password, program name,
 * company, rights. Each refusal returns at once with an answer built by deniedAnswer, and the
 * session is written only after the last check, so a refused login leaves its user, program and
 * company as they were. The companies read for the user settle which one the rights are loaded
 * for, and the same list goes back to the client.
 */
#include "methods/program_login.h"

#include "auth/login_throttle.h"
#include "auth/rights.h"
#include "auth/user_directory.h"
#include "auth/users.h"
#include "methods/method_support.h"

#include <QFileInfo>
#include <QSysInfo>

namespace zentio::server::methods {

namespace {

// Upper bound of the answer array, inclusive: it has 16 elements.
constexpr int kAnswerHigh = 15;
const char* const kServerVersion = "0.1.0";
// The installation's short date format, in the notation the client's date formatting reads.
const char* const kShortDateFormat = "dd/MM/yyyy";

// The order is the request's layout, because each value is used directly as an element index.
enum RequestElement { kIdentity, kUser, kPassword, kUserType, kCompany, kProgram, kClientAddress, kProtocol };

// Every element first gets an empty text, so the positions not set afterwards still hold a value
// of a known type.
db::Variant deniedAnswer(const QString& message) {
  db::Variant answer = db::Variant::array(0, kAnswerHigh);
  for (int i = 0; i <= kAnswerHigh; ++i) answer.setAt(i, db::Variant(QString()));
  answer.setAt(3, db::Variant(message));
  answer.setAt(4, db::Variant(true));
  answer.setAt(5, db::Variant(false));
  answer.setAt(6, db::Variant(false));
  answer.setAt(12, db::Variant(static_cast<std::int32_t>(0)));
  answer.setAt(14, db::Variant(static_cast<std::int32_t>(1)));
  answer.setAt(15, db::Variant(false));
  return answer;
}

struct DatabaseNames {
  QString database;
  QString server;
};

DatabaseNames databaseNames(CallContext& context) {
  DatabaseNames names;
  names.server = QSysInfo::machineHostName();
  names.database = context.connection.dialect().databaseName(context.connection);
  return names;
}

// The requested company when it is one of the user's, else the first of them; 0 when the user has none.
std::int16_t chooseCompany(const std::vector<CompanyEntry>& companies, const db::Variant& requested) {
  // companyFrom never returns a negative number, so -1 stands for a request that held no usable
  // company.
  std::int16_t wanted = -1;
  try {
    wanted = companyFrom(requested);
  } catch (const MethodError&) {
  }
  // With companies 3 and 7, a request for 7 gives 7, while a request for 5 or an unreadable one
  // gives 3.
  for (const CompanyEntry& company : companies) {
    if (company.code == wanted) return wanted;
  }
  return companies.empty() ? std::int16_t{0} : companies.front().code;
}

}  // namespace

LoginOutcome programLogin(CallContext& context, const db::Variant& request) {
  LoginOutcome outcome;
  // Six elements are enough, up to the program name; the client address and protocol may be
  // absent, as neither is read here.
  if (!request.isArray() || request.count() < kProgram + 1) {
    // Only an unreadable request sets the status to 1; the other refusals leave it at 0 and are
    // told by the answer array.
    outcome.status = 1;
    outcome.message = QStringLiteral("Solicitud de inicio de sesión no válida");
    outcome.answer = deniedAnswer(outcome.message);
    return outcome;
  }
  // The trimmed, upper-cased code is used for the throttle, the password check and the session
  // alike, so " ana" and "ANA" share one failure count. The password is taken exactly as sent.
  const QString user = element(request, kUser).toDisplayString().trimmed().toUpper();
  const QString password = element(request, kPassword).toDisplayString();
  const QString program = element(request, kProgram).toDisplayString().trimmed();

  // Throttled before the password is looked at, so a locked account answers the same whatever is tried.
  const LoginLimits& limits = context.settings.loginLimits;
  // The throttle goes by the address held in the session, not by the one the client states in its
  // request.
  const QString& address = context.session.peerAddress;
  const LoginGate gate = loginGate(context.connection, limits, user, address);
  if (gate != LoginGate::Open) {
    outcome.message = QString::fromUtf8(gate == LoginGate::Locked ? kAccountLockedMessage : kLoginWaitMessage);
    outcome.answer = deniedAnswer(outcome.message);
    return outcome;
  }
  // One message for an unknown user and a wrong password: the answer does not tell which users exist.
  if (user.isEmpty() || !checkLogin(context.connection, user, password)) {
    // An empty user code is recorded as a failure too, without the password being checked.
    recordLoginFailure(context.connection, limits, user, address);
    outcome.message = QStringLiteral("Usuario o contraseña no válidos");
    outcome.answer = deniedAnswer(outcome.message);
    return outcome;
  }
  // Recorded as soon as the password is right, even if the program or rights checks below then
  // refuse the login.
  recordLoginSuccess(context.connection, user);
  if (program.isEmpty()) {
    outcome.message = QStringLiteral("No se indicó el programa al iniciar sesión");
    outcome.answer = deniedAnswer(outcome.message);
    return outcome;
  }

  const std::vector<CompanyEntry> companies = userCompanies(context.connection, user);
  const std::int16_t company = chooseCompany(companies, element(request, kCompany));
  // Rights are loaded for the company chosen above, which may differ from the one requested, and
  // is 0 for a user without companies.
  const Rights rights = loadRights(context.connection, user, program, company);
  if (!rights.access) {
    outcome.message = QStringLiteral("El usuario %1 no tiene permisos sobre el programa %2 en la empresa %3")
                          .arg(user, program)
                          .arg(company);
    outcome.answer = deniedAnswer(outcome.message);
    return outcome;
  }

  QStringList codes;
  QStringList names;
  for (const CompanyEntry& entry : companies) {
    codes << QString::number(entry.code);
    names << entry.name;
  }
  const DatabaseNames dbNames = databaseNames(context);

  db::Variant answer = db::Variant::array(0, kAnswerHigh);
  answer.setAt(0, db::Variant(context.database.engineWord()));
  answer.setAt(1, db::Variant(dbNames.database));
  answer.setAt(2, db::Variant(dbNames.server));
  answer.setAt(3, db::Variant(QString()));
  answer.setAt(4, db::Variant(false));
  answer.setAt(5, db::Variant(false));
  answer.setAt(6, db::Variant(!companies.empty()));
  answer.setAt(7, db::Variant(codes.join(QLatin1Char(','))));
  answer.setAt(8, db::Variant(names.join(QLatin1Char(','))));
  answer.setAt(9, db::Variant(QString::fromLatin1(kServerVersion)));
  answer.setAt(10, db::Variant(serverNow()));
  answer.setAt(11, db::Variant(rights.permissionString));
  answer.setAt(12, db::Variant(static_cast<std::int32_t>(0)));
  answer.setAt(13, db::Variant(QString::fromLatin1(kShortDateFormat)));
  answer.setAt(14, db::Variant(static_cast<std::int32_t>(1)));
  answer.setAt(15, db::Variant(false));

  // Kept after the database reads above, so that an exception from one of them cannot leave the
  // session half filled. sessionRights relies on these four fields together.
  context.session.user = user;
  context.session.program = program;
  context.session.company = company;
  context.session.authenticated = true;
  outcome.answer = answer;
  return outcome;
}

}  // namespace zentio::server::methods
