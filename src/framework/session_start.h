#pragma once

// The session start of a maintenance screen: before connecting (session user, permission string, connection
// properties), connecting and logging in, the access check, the rights and the server information, then the
// companies, the date format, the initial query, the auditor columns and the thread count. The master form calls
// the steps in this order with its own controls.

#include "framework/company_selector.h"
#include "framework/session_login.h"
#include "framework/session_rights.h"
#include "framework/session_screen.h"
#include "framework/session_values.h"

#include <QString>

#include <optional>

class QLabel;
class QWidget;

namespace zentio::data {
class SDCOMConnection;
}
namespace zentio::db {
class DataSet;
}
namespace zentio::notes {
class TZNotas;
}

namespace zentio::framework {

inline constexpr const char* kAnonymousLogin = "ZentiO\rNo Existe Usuario de Conexión a ZentiO!!";
inline constexpr const char* kBlockedAccess = "ZentiO\rVerifique Permisos de Usuarios y Empresas. Bloqueado Acceso!";

class SessionStart {
 public:
  SessionStart(SessionValues& session, data::SDCOMConnection& connection);

  // Where the local bridge listens when the protocol is not "DCOM"; empty (the default): the local machine.
  void setBridgeComputer(const QString& computer) { bridgeComputer_ = computer; }

  // Before connecting. `userPanel` (pnlUsuario) and `notes` may be missing. Raises "Tipo de Usuario Invalido".
  void prepare(const db::DataSet* mainDataSet, QLabel* userPanel, notes::TZNotas* notes);
  // Connect and ProgramLogin; raises the connection's error or "Error al iniciar sesión: " + the message.
  void login();
  // The access check after the login: false when the screen must end (the message was shown).
  bool evaluateAccess(const QString& screenTitle);
  // Rights, stored rights, component wiring and server information; answers whether the user has companies.
  bool apply(SessionScreen& screen, QWidget& form);
  // Companies and formats, when the user has companies.
  void companies(CompanySelector& selector, const CompanyScreen& screen);

  const SessionRights& rights() const { return rights_; }
  const LoginAnswer& answer() const { return answer_; }
  bool presetFilterMark() const { return presetFilterMark_; }
  int threadCount() const { return threadCount_; }
  // The navigator's visible buttons after the rights (BtnNavigator).
  const ui::ButtonSet& btnNavigator() const { return btnNavigator_; }

 private:
  SessionValues& session_;
  data::SDCOMConnection& connection_;
  QString bridgeComputer_;
  SessionRights rights_;
  LoginAnswer answer_;
  bool presetFilterMark_ = false;
  int threadCount_ = 1;
  ui::ButtonSet btnNavigator_;
};

// The client date read with the format in force (nothing when unreadable), the process-wide short date format
// set, the query-by-example buttons of every window given it, and a readable client date written again in it.
void applyShortDateFormat(const QString& format, QString& clientDate);

// The user name of the desktop session, at most 255 characters.
QString desktopUserName();

}  // namespace zentio::framework
