#pragma once

// How the session's rights and the server's answer shape the master form: the main navigator's buttons, query by
// example, the printing and export controls, the sub-navigators of the record view, the group-operation menus,
// the engine panel and the database information item. Plain functions over the widgets the form hands in, so
// that any form (and a test) can be shaped the same way.

#include "framework/session_login.h"
#include "framework/session_permissions.h"
#include "framework/session_rights.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/suite_colors.h"

#include <QString>

#include <vector>

class QAction;
class QWidget;

namespace zentio::db {
class DataSet;
class DataSource;
}  // namespace zentio::db
namespace zentio::data {
class SDCOMConnection;
class TZDatasetLogList;
}  // namespace zentio::data
namespace zentio::qbe {
class TZSDBQbe;
}

namespace zentio::framework {

// The controls of the master form that the rights touch; any of them may be missing (nullptr).
struct SessionScreen {
  ui::TZNavegador* navigator = nullptr;  // ZNvgdrFrm
  db::DataSource* dataSource = nullptr;  // dtsFrm
  db::DataSet* mainDataSet = nullptr;
  qbe::TZSDBQbe* qbe = nullptr;  // DBQbe1
  // spbReporte, spbPreview, SpdBttnGraph, SpdBttnReportes, SpBAyuda, SpExportaExcel, spAccessExport.
  std::vector<QWidget*> printControls;
  // The menu items "Presentacion Preliminar" and "Imprimir ...".
  std::vector<QAction*> printActions;
  QWidget* recordView = nullptr;  // ScBFrm
  data::TZDatasetLogList* logList = nullptr;
  QAction* groupDeleteMenu = nullptr;  // "Borrado en Grupo"
  QAction* groupDeleteRecord = nullptr;
  QAction* groupDeleteGeneral = nullptr;
  QAction* groupUpdateMenu = nullptr;  // "Actualizacion en Grupo"
  QAction* groupUpdateRecord = nullptr;
  QAction* groupUpdateGeneral = nullptr;
  QAction* groupUndo = nullptr;    // "Deshacer Último Cambio en Grupo": for a user of either general group change
  QWidget* enginePanel = nullptr;  // pnlMotor
  QAction* infoBde = nullptr;      // InfoBde
};

// One navigator by the first four flags: no consult hides the moving buttons, no edit turns auto-edit off and
// hides edit, no insert hides insert, no delete hides delete.
void applyNavigatorRights(ui::TZNavegador& navigator, db::DataSource* source, const SessionRights& rights);

// Every navigator inside the record view, depth first: its dataset joins the change-log list when it names a
// main table, then it is shaped as the main one; without edit, insert and delete its post and cancel buttons
// go and its dataset becomes read-only. An error on one navigator does not stop the walk.
void applySubNavigatorRights(QWidget& recordView, const SessionRights& rights, data::TZDatasetLogList* logList);

// The group-operation menus: each item is visible exactly when its flag is on, each menu when one of its items is.
void applyGroupMenus(const SessionScreen& screen, const SessionRights& rights);

// The whole shaping, in the order the screen has always been shaped. `rights` comes with the consult rule applied
// here; `sessionUser` goes to the change-log list.
void applyRights(SessionScreen& screen, SessionRights& rights, const QString& sessionUser);

// Yellow for the special server mark, else red for "ORA", blue for "MSSQL", green for "PG"; other engines
// (SQLite) leave the panel in the button face.
ui::ColorCode engineColor(const QString& engine, bool specialServer);
// The caption of the database information item.
QString infoBdeCaption(const LoginAnswer& answer, const QString& protocol);
void showServerInformation(const SessionScreen& screen, const LoginAnswer& answer, const QString& protocol);

// Every lookup button of the form gets the connection; every notes button the connection, the user, the form's
// name as Forma and the hint "Notas " + the application's title.
void wireComponents(QWidget& form, data::SDCOMConnection& connection, const QString& sessionUser);

}  // namespace zentio::framework
