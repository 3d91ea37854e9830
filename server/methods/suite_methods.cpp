#include "methods/suite_methods.h"

#include "auth/user_directory.h"
#include "engines/log.h"
#include "methods/card_methods.h"
#include "methods/export_log.h"
#include "methods/group_changes.h"
#include "methods/group_statement.h"
#include "methods/mailbox_secret.h"
#include "methods/method_support.h"
#include "methods/program_login.h"
#include "methods/remote_functions.h"

namespace zentio::server {

namespace {

using methods::argument;
using methods::element;
using methods::MethodError;

// Set_Appserver(connection kind, server computer): where a bridge forwards this session.
db::Variant setAppserver(CallContext& context, std::vector<db::Variant>& args) {
  const QString kind = argument(args, 0, "Set_Appserver").toDisplayString().trimmed();
  const QString target = argument(args, 1, "Set_Appserver").toDisplayString().trimmed();
  if (kind.size() > 20 || target.size() > 100) {
    throw MethodError(QStringLiteral("Set_Appserver: tipo de conexión o nombre de servidor demasiado largo"));
  }
  context.session.bridgeKind = kind;
  context.session.bridgeTarget = target;
  return {};
}

// ProgramLogin(request, out answer, out message) -> status.
db::Variant programLogin(CallContext& context, std::vector<db::Variant>& args) {
  const db::Variant request = argument(args, 0, "ProgramLogin");
  argument(args, 2, "ProgramLogin");
  const methods::LoginOutcome outcome = methods::programLogin(context, request);
  args[1] = outcome.answer;
  args[2] = db::Variant(outcome.message);
  return db::Variant(outcome.status);
}

// AsignaEmpresa([company]): the session's company; 0 stands for no particular company.
db::Variant asignaEmpresa(CallContext& context, std::vector<db::Variant>& args) {
  const std::int16_t company = methods::companyFrom(argument(args, 0, "AsignaEmpresa"));
  if (company != 0 && !userHasCompany(context.connection, context.session.user, company)) {
    throw MethodError(
        QStringLiteral("El usuario %1 no tiene acceso a la empresa %2").arg(context.session.user).arg(company));
  }
  context.session.company = company;
  return {};
}

db::Variant buscarFechaServidor(CallContext&, std::vector<db::Variant>&) {
  return db::Variant(methods::serverNow());
}

// ActualizarSalidas(program): the user leaves the program's screen, which is recorded. The session stays as it is:
// the screen may be shown again on the same session, and the session ends when its client disconnects.
db::Variant actualizarSalidas(CallContext& context, std::vector<db::Variant>& args) {
  const QString program = argument(args, 0, "ActualizarSalidas").toDisplayString().trimmed();
  logEvent("program_exit", {{"user", context.session.user}, {"program", program.left(64)}});
  return {};
}

// EjecutarSQL(request, out answer, out message) -> 1 on success, 0 with the message on failure.
db::Variant ejecutarSql(CallContext& context, std::vector<db::Variant>& args) {
  const db::Variant request = argument(args, 0, "EjecutarSQL");
  argument(args, 2, "EjecutarSQL");
  const methods::StatementOutcome outcome = methods::runGroupStatement(context, request);
  args[1] = outcome.ok ? db::Variant(static_cast<std::int32_t>(outcome.rows)) : db::Variant();
  args[2] = db::Variant(outcome.error);
  return db::Variant(static_cast<std::int32_t>(outcome.ok ? 1 : 0));
}

// ContarSQL(request, out rows, out message) -> 1 with the number of rows EjecutarSQL would change for the same
// request, 0 with the message it would refuse it with.
db::Variant contarSql(CallContext& context, std::vector<db::Variant>& args) {
  const db::Variant request = argument(args, 0, "ContarSQL");
  argument(args, 2, "ContarSQL");
  const methods::StatementOutcome outcome = methods::countGroupStatement(context, request);
  args[1] = outcome.ok ? db::Variant(static_cast<std::int32_t>(outcome.rows)) : db::Variant();
  args[2] = db::Variant(outcome.error);
  return db::Variant(static_cast<std::int32_t>(outcome.ok ? 1 : 0));
}

// UltimoCambioGrupo(out answer, out message) -> 1 with the session user's last group change in the session's
// program and company that can be undone, as [id, kind "D" or "E", table, rows, time, statement]; 0 with the reason
// when there is none.
db::Variant ultimoCambioGrupo(CallContext& context, std::vector<db::Variant>& args) {
  argument(args, 1, "UltimoCambioGrupo");
  const std::optional<methods::GroupChange> change = methods::lastGroupChange(context);
  if (!change || change->state != QLatin1String("A")) {
    args[0] = db::Variant();
    args[1] = db::Variant(QStringLiteral("No hay un cambio en grupo suyo que deshacer en este programa y empresa."));
    return db::Variant(static_cast<std::int32_t>(0));
  }
  args[0] =
      db::Variant::arrayOf({db::Variant(change->id), db::Variant(change->kind), db::Variant(change->table),
                            db::Variant(change->rows), db::Variant(change->time), db::Variant(change->statement)});
  args[1] = db::Variant(QString());
  return db::Variant(static_cast<std::int32_t>(1));
}

// DeshacerCambioGrupo(id, out rows, out message) -> 1 with the rows restored; 0 with the reason, nothing changed.
db::Variant deshacerCambioGrupo(CallContext& context, std::vector<db::Variant>& args) {
  const QString id = argument(args, 0, "DeshacerCambioGrupo").toDisplayString().trimmed();
  argument(args, 2, "DeshacerCambioGrupo");
  const methods::UndoOutcome outcome = methods::undoLastGroupChange(context, id);
  args[1] = outcome.ok ? db::Variant(outcome.rows) : db::Variant();
  args[2] = db::Variant(outcome.message);
  return db::Variant(static_cast<std::int32_t>(outcome.ok ? 1 : 0));
}

// Generic(request, out answer) -> status.
db::Variant generic(CallContext& context, std::vector<db::Variant>& args) {
  const db::Variant request = argument(args, 0, "Generic");
  argument(args, 1, "Generic");
  const methods::RemoteOutcome outcome = methods::callRemoteFunction(context, request);
  args[1] = outcome.answer;
  return db::Variant(outcome.status);
}

// BuscarPathProgramaArreglo([program list], credentials, user type, user, out answer): answer element 0 is the
// comma list of the programs' targets, in the order asked, empty for a program the server does not know. The
// second argument carries the user's password; the server neither needs nor keeps it.
db::Variant buscarPathProgramaArreglo(CallContext& context, std::vector<db::Variant>& args) {
  const db::Variant list = argument(args, 0, "BuscarPathProgramaArreglo");
  argument(args, 4, "BuscarPathProgramaArreglo");
  const QString text = (list.isArray() ? element(list, 0) : list).toDisplayString();
  QStringList targets;
  for (const QString& raw : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    QString program = raw.trimmed();
    program.remove(QLatin1Char('"'));
    program = program.trimmed();
    if (program.isEmpty()) continue;
    const QueryResult result =
        context.connection.query(QStringLiteral("SELECT RUT_PROG FROM GN_PROGR WHERE UPPER(COD_PROG) = :COD_PROG"),
                                 {{QStringLiteral("COD_PROG"), db::Variant(program.toUpper()), db::FieldType::String}});
    targets << (result.rows.empty() ? QString() : result.rows.front().front().toDisplayString().trimmed());
  }
  db::Variant answer = db::Variant::arrayOf({db::Variant(targets.join(QLatin1Char(',')))});
  args[4] = answer;
  return answer;
}

}  // namespace

void registerSuiteMethods(MethodRegistry& registry) {
  registry.add(QStringLiteral("Set_Appserver"), setAppserver, false);
  registry.add(QStringLiteral("ProgramLogin"), programLogin, false);
  registry.add(QStringLiteral("AsignaEmpresa"), asignaEmpresa);
  registry.add(QStringLiteral("BuscarFechaServidor"), buscarFechaServidor);
  registry.add(QStringLiteral("ActualizarSalidas"), actualizarSalidas);
  registry.add(QStringLiteral("EjecutarSQL"), ejecutarSql);
  registry.add(QStringLiteral("ContarSQL"), contarSql);
  registry.add(QStringLiteral("UltimoCambioGrupo"), ultimoCambioGrupo);
  registry.add(QStringLiteral("DeshacerCambioGrupo"), deshacerCambioGrupo);
  registry.add(QStringLiteral("Generic"), generic);
  registry.add(QStringLiteral("BuscarPathProgramaArreglo"), buscarPathProgramaArreglo);
  registerMailboxMethods(registry);
  registerExportLogMethods(registry);
  registerCardMethods(registry);
}

}  // namespace zentio::server
