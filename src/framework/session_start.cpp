/*
 * Turns the values passed to a screen into a running session by filling one shared SessionValues
 * object step by step. prepare derives user, password and company from what was passed and
 * configures the connection, and login leaves the server's answer in answer_. evaluateAccess,
 * apply and companies then read that answer, so they depend on login having run. apply also parses
 * the rights that companies uses later for the initial query and the auditor columns. A lost
 * session repeats the connect and login from the same shared values.
 */
#include "framework/session_start.h"

#include "data/sdcomconnection.h"
#include "db/dataset.h"
#include "dialogs/dialogs.h"
#include "framework/company_preset_filter.h"
#include "framework/master_form_rights.h"
#include "framework/session_permissions.h"
#include "notes/tznotas.h"
#include "qbe/tzsdbqbe.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

namespace zentio::framework {

namespace {

constexpr int kUserNameLength = 255;

// The rights go into the object masterFormRights() refers to, so code without access to this
// SessionStart reads them there. The five action flags are stored as text, while auditor keeps its
// own type.
void storeRights(const SessionRights& rights) {
  MasterFormRights& stored = masterFormRights();
  stored.edit = SessionRights::flagText(rights.edit);
  stored.insert = SessionRights::flagText(rights.insert);
  stored.deleteRecords = SessionRights::flagText(rights.deleteRecords);
  stored.consult = SessionRights::flagText(rights.consult);
  stored.print = SessionRights::flagText(rights.print);
  stored.auditor = rights.auditor;
}

}  // namespace

SessionValues::~SessionValues() {
  sessionPassword.fill(QLatin1Char('\0'));
  passwordAsPassed.fill(QLatin1Char('\0'));
}

QString desktopUserName() {
  QString name = qEnvironmentVariable("USER");
  // LOGNAME counts only when USER is unset or empty; with neither, the name stays empty.
  if (name.isEmpty()) name = qEnvironmentVariable("LOGNAME");
  return name.left(kUserNameLength);
}

SessionStart::SessionStart(SessionValues& session, data::SDCOMConnection& connection)
    : session_(session), connection_(connection) {}

void SessionStart::prepare(const db::DataSet* mainDataSet, QLabel* userPanel, notes::TZNotas* notes) {
  session_.windowsUserName = desktopUserName();
  QStringList fields;
  // Without a main dataset the list stays empty and the preset filter is judged against no fields
  // at all.
  if (mainDataSet) {
    // Persistent fields, else the column definitions of a dataset opened before.
    fields = mainDataSet->fieldNames();
    for (const auto& def : mainDataSet->fieldDefs()) fields << def.name;
  }
  // The namespace qualifier is required: inside the class the plain name finds the getter
  // presetFilterMark() instead of the free function.
  presetFilterMark_ = framework::presetFilterMark(session_.presetFilter, fields);

  // Cleared first, so a repeated prepare cannot keep the user, password or company of an earlier
  // one. A user code that was not passed leaves sessionUser empty, which evaluateAccess later
  // refuses.
  session_.sessionUser.clear();
  session_.sessionPassword.clear();
  session_.companyCode.clear();
  if (!session_.userCodeAsPassed.isEmpty()) {
    session_.sessionUser = session_.userCodeAsPassed;
    if (userPanel) userPanel->setText(session_.windowsUserName + QLatin1Char(':') + session_.sessionUser);
    if (notes) notes->setUsuario(session_.sessionUser);
  }
  if (!session_.passwordAsPassed.isEmpty()) session_.sessionPassword = session_.passwordAsPassed;

  if (!session_.permissionString.isEmpty()) {
    const SessionRights read = parsePermissionString(session_.permissionString);
    session_.companyCode = read.companyCode;
    session_.defaultCompany = read.companyCode;
    session_.userTypeLetter = read.userType;
  }
  // Comes last because it receives the session with the user, password and company set above.
  configureConnection(connection_, session_, bridgeComputer_);
}

void SessionStart::login() {
  connectToServer(connection_, session_);
  answer_ = programLogin(connection_, session_);
  // A server that cannot take the session over logs in anew with the same values, in the company now chosen.
  connection_.OnSessionLost = [&session = session_](data::SDCOMConnection& connection) {
    // The handler captures the SessionValues object, not this SessionStart, so it reads the values
    // as they are when the session is lost. That object must live as long as the handler is
    // installed.
    connectToServer(connection, session);
    // The new answer stays local: answer_ and the rights on screen remain those of the first
    // login.
    const LoginAnswer again = programLogin(connection, session);
    if (again.denied) throw Exception(QString::fromUtf8(kLoginErrorPrefix) + again.message);
  };
}

bool SessionStart::evaluateAccess(const QString& screenTitle) {
  // The missing user is tested before the server's answer, so it gets its own message even when
  // the login was denied too.
  if (session_.sessionUser.isEmpty()) {
    ui::dialogs().error(QString::fromUtf8(kAnonymousLogin));
    return false;
  }
  if (!answer_.denied) return true;
  // If the server's message cannot be shown, a fixed text takes its place; access is refused
  // either way.
  try {
    ui::dialogs().error(QStringLiteral("ZentiO\r") + answer_.message, screenTitle);
  } catch (const std::exception&) {
    ui::dialogs().error(QString::fromUtf8(kBlockedAccess));
  }
  return false;
}

bool SessionStart::apply(SessionScreen& screen, QWidget& form) {
  session_.databaseEngine = answer_.engine;
  // The server's permission string replaces the one passed in, and the rights are parsed from this
  // newer one.
  session_.permissionString = answer_.permissionString;
  rights_ = parsePermissionString(session_.permissionString);
  applyRights(screen, rights_, session_.sessionUser);
  storeRights(rights_);
  // Read after applyRights, so the set reflects the rights; without a navigator it keeps its
  // former value.
  if (screen.navigator) btnNavigator_ = screen.navigator->visibleButtons();

  wireComponents(form, connection_, session_.sessionUser);
  showServerInformation(screen, answer_, session_.protocol);
  return answer_.hasCompanies;
}

void SessionStart::companies(CompanySelector& selector, const CompanyScreen& screen) {
  // A user without companies keeps the mark computed by prepare and the thread count held so far.
  if (!answer_.hasCompanies) return;
  if (screen.selector) {
    fillCompanySelector(*screen.selector, answer_.companyCodes, answer_.companyNames, session_.companyCode);
  }
  if (!answer_.shortDateFormat.isEmpty()) {
    applyShortDateFormat(answer_.shortDateFormat, session_.clientDate);
    if (screen.qbe) screen.qbe->setFormatoFecha(answer_.shortDateFormat);
  }
  selector.setPresetFilterMark(presetFilterMark_);
  if (screen.selector) selector.initialQuery(rights_.auditor);
  // Read back after the initial query, because the selector's mark at that point decides whether
  // the auditor columns are shown.
  presetFilterMark_ = selector.presetFilterMark();
  if (!presetFilterMark_ && screen.grid) showAuditorColumns(*screen.grid, rights_.auditor);
  // An answer without a thread count keeps the current one, and zero becomes 1: absent leaves the
  // initial 1, 4 gives 4, 0 gives 1.
  threadCount_ = answer_.threadCount.value_or(threadCount_);
  if (threadCount_ == 0) threadCount_ = 1;
}

void applyShortDateFormat(const QString& format, QString& clientDate) {
  // The date must be read before the format changes: 03/04 means 3 April under day-first, but
  // would be read as 4 March once a month-first format is in force.
  const std::optional<QDate> date = util::tryStrToDate(clientDate);
  ui::application().setShortDateFormat(format);
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // findChildren does not return the window itself, so a button that is a top-level widget is
    // tested separately.
    if (auto* own = dynamic_cast<qbe::TZSDBQbe*>(window)) own->setFormatoFecha(format);
    // No meta-object of its own: findChildren cannot pick the buttons out, each widget is asked instead.
    for (QWidget* child : window->findChildren<QWidget*>()) {
      if (auto* button = dynamic_cast<qbe::TZSDBQbe*>(child)) button->setFormatoFecha(format);
    }
  }
  // A client date that could not be read keeps its text unchanged.
  if (date && date->isValid()) clientDate = util::dateToStr(*date);
}

}  // namespace zentio::framework
