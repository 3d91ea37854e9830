/*
 * Shapes a form's widgets by the session's rights and the server's answer. applyRights leads: it
 * settles the flags with the consult rule, then passes them to the main navigator, the printing
 * controls, the sub-navigators and the group menus. Except for the group items, which are set both
 * ways, rights only take away, so applying wider rights later to the same screen brings back
 * nothing hidden or disabled. The server information and the wiring of lookups and notes do not
 * depend on the rights.
 */
#include "framework/session_screen.h"

#include "data/sclientdataset.h"
#include "data/sdcomconnection.h"
#include "data/tzdatasetloglist.h"
#include "db/data_source.h"
#include "db/dataset.h"
#include "framework/tzpfield.h"
#include "notes/tznotas.h"
#include "qbe/tzsdbqbe.h"
#include "ui/services/application.h"

#include <QAction>
#include <QWidget>

namespace zentio::framework {

namespace {

using ui::NavigateBtn;

// The lowest byte is red, the next green, the third blue: 255 is full red, 16711680 (0xFF0000)
// full blue and 32768 (0x8000) a half-strength green.
constexpr ui::ColorCode kYellow = 458751;
constexpr ui::ColorCode kRed = 255;
constexpr ui::ColorCode kBlue = 16711680;
constexpr ui::ColorCode kGreen = 32768;

void hide(ui::ButtonSet& buttons, std::initializer_list<NavigateBtn> which) {
  for (const NavigateBtn button : which) buttons.erase(button);
}

// The system's widgets carry no meta-object of their own, so findChildren cannot tell them apart: every widget
// is asked for its class instead. The order stays depth first, each control before the controls inside it.
template <typename T>
std::vector<T*> controlsOf(QWidget& parent) {
  std::vector<T*> found;
  for (QWidget* child : parent.findChildren<QWidget*>()) {
    // The cast also accepts classes derived from T.
    if (auto* control = dynamic_cast<T*>(child)) found.push_back(control);
  }
  return found;
}

void setVisible(QAction* action, bool visible) {
  if (action) action->setVisible(visible);
}

}  // namespace

void applyNavigatorRights(ui::TZNavegador& navigator, db::DataSource* source, const SessionRights& rights) {
  // Starting from the buttons now visible keeps hidden those the form itself had left out.
  ui::ButtonSet buttons = navigator.visibleButtons();
  if (!rights.consult)
    hide(buttons, {NavigateBtn::nbFirst, NavigateBtn::nbPrior, NavigateBtn::nbNext, NavigateBtn::nbLast});
  if (!rights.edit) {
    // With the button alone gone, auto-edit would remain a second way into editing.
    if (source) source->setAutoEdit(false);
    hide(buttons, {NavigateBtn::nbEdit});
  }
  if (!rights.insert) hide(buttons, {NavigateBtn::nbInsert});
  if (!rights.deleteRecords) hide(buttons, {NavigateBtn::nbDelete});
  navigator.setVisibleButtons(buttons);
}

void applySubNavigatorRights(QWidget& recordView, const SessionRights& rights, data::TZDatasetLogList* logList) {
  for (ui::TZNavegador* navigator : controlsOf<ui::TZNavegador>(recordView)) {
    try {
      db::DataSource* source = navigator->dataSource();
      db::DataSet* dataSet = source ? source->dataSet() : nullptr;
      auto* remote = dynamic_cast<data::SClientDataSet*>(dataSet);
      // Only a client dataset with a main table is logged; the rights below still apply to a
      // navigator with another kind of dataset or none.
      if (remote && logList && !remote->sMainTable().trimmed().isEmpty()) logList->Add(remote);
      applyNavigatorRights(*navigator, source, rights);
      if (rights.readOnly()) {
        // The set is read again because applyNavigatorRights has just changed it; an older copy
        // would bring its hidden buttons back.
        ui::ButtonSet buttons = navigator->visibleButtons();
        hide(buttons, {NavigateBtn::nbPost, NavigateBtn::nbCancel});
        navigator->setVisibleButtons(buttons);
        if (dataSet) dataSet->setReadOnly(true);
      }
    } catch (const std::exception&) {
      // One control the rights cannot be applied to does not keep them from the others.
    }
  }
}

void applyGroupMenus(const SessionScreen& screen, const SessionRights& rights) {
  setVisible(screen.groupDeleteMenu, rights.groupDeleteMenu());
  setVisible(screen.groupDeleteRecord, rights.groupDeleteRecord);
  setVisible(screen.groupDeleteGeneral, rights.groupDeleteGeneral);
  setVisible(screen.groupUpdateMenu, rights.groupUpdateMenu());
  setVisible(screen.groupUpdateRecord, rights.groupUpdateRecord);
  setVisible(screen.groupUpdateGeneral, rights.groupUpdateGeneral);
  // Undo follows the two general flags only: with just groupUpdateRecord on, the update menu and
  // its record item show, but undo stays hidden.
  setVisible(screen.groupUndo, rights.groupUpdateGeneral || rights.groupDeleteGeneral);
}

void applyRights(SessionScreen& screen, SessionRights& rights, const QString& sessionUser) {
  // This must come first, as everything below reads its result. With edit and print on but
  // consult, insert and delete off, it turns edit and print off, and only then does readOnly()
  // hold. The caller's rights change too.
  applyConsultRule(rights);
  if (!rights.consult && screen.qbe) screen.qbe->setEnabled(false);
  if (screen.navigator) applyNavigatorRights(*screen.navigator, screen.dataSource, rights);
  if (!rights.print) {
    for (QWidget* control : screen.printControls) {
      if (control) control->setEnabled(false);
    }
    for (QAction* action : screen.printActions) {
      if (action) action->setEnabled(false);
    }
  }
  if (screen.recordView) applySubNavigatorRights(*screen.recordView, rights, screen.logList);
  if (screen.logList) screen.logList->SetUsua(sessionUser);
  // Post and cancel go only when nothing can be changed; a user who may just insert still needs
  // them to store or drop the new record.
  if (rights.readOnly()) {
    if (screen.navigator) {
      ui::ButtonSet buttons = screen.navigator->visibleButtons();
      hide(buttons, {NavigateBtn::nbPost, NavigateBtn::nbCancel});
      screen.navigator->setVisibleButtons(buttons);
    }
    if (screen.mainDataSet) screen.mainDataSet->setReadOnly(true);
  }
  applyGroupMenus(screen, rights);
}

ui::ColorCode engineColor(const QString& engine, bool specialServer) {
  // Tested before the engine, so a special server on "ORA" shows yellow, not red.
  if (specialServer) return kYellow;
  // Engine names match exactly, case included: "ora" would get the button face.
  if (engine == QLatin1String("ORA")) return kRed;
  if (engine == QLatin1String("MSSQL")) return kBlue;
  if (engine == QLatin1String("PG")) return kGreen;
  return ui::colors::clBtnFace;
}

// For engine "PG", database "ventas", server "srv1" and protocol "DCOM" the text runs "Motor :PG
// Base :ventas  Servidor : srv1     Protocolo: DCOM" after four leading blanks. For "ORA" nothing
// follows "Base :" and the answer's server name is not shown.
QString infoBdeCaption(const LoginAnswer& answer, const QString& protocol) {
  QString caption = QStringLiteral("    Motor :") + answer.engine;
  if (answer.engine == QLatin1String("ORA")) {
    // For Oracle the database name stands for the server: it is shown after "Servidor".
    caption += QStringLiteral("  Base :") + QStringLiteral("  Servidor : ") + answer.databaseName;
  } else {
    caption += QStringLiteral("  Base :") + answer.databaseName + QStringLiteral("  Servidor : ") + answer.serverName;
  }
  return caption + QStringLiteral("     Protocolo: ") + protocol;
}

void showServerInformation(const SessionScreen& screen, const LoginAnswer& answer, const QString& protocol) {
  if (screen.enginePanel) ui::setControlColor(*screen.enginePanel, engineColor(answer.engine, answer.specialServer));
  if (screen.infoBde) screen.infoBde->setText(infoBdeCaption(answer, protocol));
}

void wireComponents(QWidget& form, data::SDCOMConnection& connection, const QString& sessionUser) {
  for (TZPField* lookup : controlsOf<TZPField>(form)) lookup->setServidor(&connection);
  // The title is read once, so a later change of it does not reach the hints.
  const QString hint = QStringLiteral("Notas ") + ui::application().title();
  for (notes::TZNotas* notesButton : controlsOf<notes::TZNotas>(form)) {
    notesButton->setServidor(&connection);
    notesButton->setUsuario(sessionUser);
    // The object name is taken at this moment, so the form must have its name before the wiring.
    notesButton->setForma(form.objectName());
    notesButton->setToolTip(hint);
  }
}

}  // namespace zentio::framework
