// The master form's hooks: on the main dataset (rights and the delete question), on the application (hints,
// errors, modal dialogs), on the keyboard, and the closing of the form.

#include "framework/tfrmformamaestro.h"

#include "db/db_errors.h"
#include "dialogs/dialogs.h"
#include "framework/master_form_rights.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/focus_order.h"
#include "ui/controls/tdbcmbcodigobox.h"
#include "ui/grid/dataset_table_model.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QToolButton>

namespace zentio::framework {

void TfrmFormaMaestro::installHooks() {
  ui::Application& app = ui::application();
  app.OnHint = [this](const QString& hint) { MostrarAyuda(hint); };
  appException_.setForm(this);
  appException_.install();
  // The form asks itself before a delete (BeforeDeleteMaestro), so the navigator must not ask too.
  ZNvgdrFrm->setConfirmDelete(false);
  gBoActivarSound = false;
  savedModalBegin_ = app.OnModalBegin;
  savedModalEnd_ = app.OnModalEnd;
  app.OnModalBegin = [this] { ApplicationEventsModalBegin(); };
  app.OnModalEnd = [this] { ApplicationEventsModalEnd(); };

  if (db::DataSet* main = DBQbe1->dataset()) {
    savedAfterOpen_ = main->AfterOpen;
    savedBeforeDelete_ = main->BeforeDelete;
    savedBeforeEdit_ = main->BeforeEdit;
    savedBeforeInsert_ = main->BeforeInsert;
    main->AfterOpen = [this](db::DataSet& ds) { AfterOpenMaestro(ds); };
    main->BeforeDelete = [this](db::DataSet& ds) { BeforeDeleteMaestro(ds); };
    main->BeforeEdit = [this](db::DataSet& ds) { BeforeEditMaestro(ds); };
    main->BeforeInsert = [this](db::DataSet& ds) { BeforeInsertMaestro(ds); };
  }
  savedPreview_ = OnSpbPreviewClick;
  savedReporte_ = OnSpbReporteClick;
  savedImprimir3_ = OnImprimir3Click;
  savedImprimir1_ = OnImprimir1Click;
  savedPreparar_ = OnPrepararPgina1Click;

  dtsFrm.OnDataChange = [this](db::DataSource&, db::Field*) { dtsFrmDataChange(); };
  // Key preview: the form sees every key of its controls before they do.
  qApp->installEventFilter(this);
}

void TfrmFormaMaestro::BeforeInsertMaestro(db::DataSet& dataSet) {
  if (!MasterFormRights::allows(masterFormRights().insert)) Abort();
  if (savedBeforeInsert_) savedBeforeInsert_(dataSet);
}

void TfrmFormaMaestro::BeforeEditMaestro(db::DataSet& dataSet) {
  if (!MasterFormRights::allows(masterFormRights().edit)) Abort();
  if (savedBeforeEdit_) savedBeforeEdit_(dataSet);
}

void TfrmFormaMaestro::BeforeDeleteMaestro(db::DataSet& dataSet) {
  // A group delete record by record has asked once for the whole selection; each record only goes through the
  // derived form's handler (the change log records it).
  if (!groupDeleting_) {
    if (!MasterFormRights::allows(masterFormRights().deleteRecords)) Abort();
    if (!ui::dialogs().confirm(QStringLiteral("Eliminar Registro ?"), ui::application().title())) Abort();
  }
  if (savedBeforeDelete_) savedBeforeDelete_(dataSet);
}

void TfrmFormaMaestro::disableEditWhenEmpty(db::DataSet& dataSet) {
  dtsFrm.setAutoEdit(true);
  if (dataSet.isEmpty()) {
    ZNvgdrFrm->button(ui::NavigateBtn::nbEdit)->setEnabled(false);
    dtsFrm.setAutoEdit(false);
  }
}

void TfrmFormaMaestro::AfterOpenMaestro(db::DataSet& dataSet) {
  disableEditWhenEmpty(dataSet);
  Panel4->setText(QString::number(dataSet.recordCount()));
  if (savedAfterOpen_) savedAfterOpen_(dataSet);
}

void TfrmFormaMaestro::dtsFrmDataChange() {
  if (db::DataSet* ds = dtsFrm.dataSet(); ds && ds->active()) disableEditWhenEmpty(*ds);
}

void TfrmFormaMaestro::BeforePostMaestro(db::DataSet& dataSet) {
  const auto entry = std::find_if(ListaBeforePost.begin(), ListaBeforePost.end(),
                                  [&](const BeforePostEntry& e) { return e.dataSet == &dataSet; });
  if (entry == ListaBeforePost.end()) return;
  if (db::Field* stamp = dataSet.findField(QStringLiteral("ACT_HORA"))) {
    std::vector<db::Variant> args;
    stamp->setValue(DCOMCnction.call(QStringLiteral("BuscarFechaServidor"), args));
  }
  if (entry->previous) entry->previous(dataSet);
}

void TfrmFormaMaestro::checkPendingChanges() const {
  if (db::DataSet* main = DBQbe1->dataset()) ValidarDtsState(*main);
}

void TfrmFormaMaestro::MostrarAyuda(const QString& hint) {
  PD->setText(hint.isEmpty() ? QString::fromLatin1(kProductLabel) : hint);
}

void TfrmFormaMaestro::ObjectMouseEnter(QWidget* control) {
  if (!control->toolTip().isEmpty()) PD->setText(control->toolTip());
}

void TfrmFormaMaestro::ObjectMouseLeave() {
  PD->setText(QString::fromLatin1(kProductLabel));
}

void TfrmFormaMaestro::watchHints(QWidget* control) {
  control->setProperty("zentioHintPanel", true);
}

void TfrmFormaMaestro::watchNavigatorHints(ui::TZNavegador& navigator) {
  for (int b = 0; b < ui::TZNavegador::kButtonCount; ++b) {
    watchHints(navigator.button(static_cast<ui::NavigateBtn>(b)));
  }
}

void TfrmFormaMaestro::ApplicationEventsModalBegin() {
  // Only what is enabled now is disabled, so that the end gives back exactly the state the dialog found.
  disabledByModal_.clear();
  if (isEnabled()) disabledByModal_.push_back(this);
  for (ui::TZentioDBgrid* grid : controlsOf<ui::TZentioDBgrid>(*this)) {
    if (grid->isEnabled()) disabledByModal_.push_back(grid);
  }
  for (QWidget* w : disabledByModal_) w->setEnabled(false);
  QCoreApplication::processEvents();
  if (savedModalBegin_) savedModalBegin_();
}

void TfrmFormaMaestro::ApplicationEventsModalEnd() {
  for (QWidget* w : disabledByModal_) w->setEnabled(true);
  disabledByModal_.clear();
  if (savedModalEnd_) savedModalEnd_();
}

bool TfrmFormaMaestro::FormKeyPress(int key, Qt::KeyboardModifiers modifiers) {
  if (key != Qt::Key_Tab && key != Qt::Key_Backtab) return false;
  QWidget* active = QApplication::focusWidget();
  for (QWidget* w = active; w; w = w->parentWidget()) {
    if (qobject_cast<QAbstractItemView*>(w)) return false;
  }
  const bool backwards = key == Qt::Key_Backtab || modifiers.testFlag(Qt::ShiftModifier);
  // Tab stops at the controls the user can change: the data taken from the records stays out of the way.
  if (!ui::focusNextUnlocked(*this, !backwards)) focusNextPrevChild(!backwards);
  return true;
}

bool TfrmFormaMaestro::RecordViewKeyDown(int key) {
  if (key != Qt::Key_Escape) return false;
  QWidget* focus = QApplication::focusWidget();
  if (!focus || focus->window() != window() || !ScBFrm->isVisible()) return false;
  if (focus != ScBFrm && !ScBFrm->isAncestorOf(focus)) return false;
  // A coded list takes Escape itself: it gives the field its stored value back.
  if (dynamic_cast<ui::TDBCmbCodigoBox*>(focus)) return false;
  db::DataSet* ds = dtsFrm.dataSet();
  if (!ds || (ds->state() != db::DataSetState::Edit && ds->state() != db::DataSetState::Insert)) return false;
  ds->cancel();
  return true;
}

bool TfrmFormaMaestro::refuseTypingWithoutEditRight(QWidget& focus, const QKeyEvent& key, bool inGrid) {
  if (MasterFormRights::allows(masterFormRights().edit)) return false;
  db::DataSet* ds = dtsFrm.dataSet();
  if (!ds || !ds->active() || ds->isEmpty() || ds->state() != db::DataSetState::Browse) return false;
  if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = key.text();
  const bool printable = text.size() == 1 && text.at(0).isPrint();
  if (inGrid) {
    // What would open the cell's editor, were it not for the missing right: a character or F2 on a column of a
    // stored field (which the server may have marked read-only for this very user).
    const QModelIndex current = DBGFrm->currentIndex();
    const db::Field* field = current.isValid() ? DBGFrm->columnField(current.column()) : nullptr;
    if (!field || field->isCalculatedOrLookup() || field->isBlob()) return false;
    if (!printable && key.key() != Qt::Key_F2) return false;
  } else {
    // A text control of the record view, which the missing right has made read-only.
    if (!ScBFrm->isVisible() || !ScBFrm->isAncestorOf(&focus)) return false;
    const bool textControl =
        qobject_cast<QLineEdit*>(&focus) || qobject_cast<QPlainTextEdit*>(&focus) || qobject_cast<QTextEdit*>(&focus);
    if (!textControl) return false;
    if (!printable && key.key() != Qt::Key_Backspace && key.key() != Qt::Key_Delete) return false;
  }
  ui::dialogs().information(QStringLiteral("El usuario no tiene permiso para modificar registros en este "
                                           "programa: puede consultarlos e imprimirlos."),
                            ui::application().title());
  return true;
}

void TfrmFormaMaestro::DBGFrmKeyPress(QChar& key) const {
  const QModelIndex current = DBGFrm->currentIndex();
  const db::Field* field = current.isValid() ? DBGFrm->columnField(current.column()) : nullptr;
  if (field && field->tag() == 1 && key >= QLatin1Char('a') && key <= QLatin1Char('z')) key = key.toUpper();
}

bool TfrmFormaMaestro::DBGFrmKeyDown(int key) {
  if (MasterFormRights::allows(masterFormRights().insert)) return false;
  db::DataSet* ds = dtsFrm.dataSet();
  if (!ds || !ds->active()) return false;
  const bool lastColumn = DBGFrm->currentIndex().column() == DBGFrm->model()->columnCount() - 1;
  if (key != Qt::Key_Down && !(key == Qt::Key_Tab && lastColumn)) return false;
  // The grid would append a record past the last one; with no insert right the key stops there.
  struct ControlsOff {
    db::DataSet& ds;
    explicit ControlsOff(db::DataSet& d) : ds(d) { ds.disableControls(); }
    ~ControlsOff() { ds.enableControls(); }
    ControlsOff(const ControlsOff&) = delete;
    ControlsOff& operator=(const ControlsOff&) = delete;
  } off(*ds);
  ds->next();
  if (ds->eof()) return true;
  ds->prior();
  return false;
}

bool TfrmFormaMaestro::isOwnDescendant(QObject* object) const {
  for (QObject* o = object; o; o = o->parent()) {
    if (o == this) return true;
  }
  return false;
}

QAction* TfrmFormaMaestro::menuOfMnemonic(const QKeyEvent& key) const {
  if (key.modifiers() != Qt::AltModifier || key.key() < Qt::Key_A || key.key() > Qt::Key_Z) return nullptr;
  const QChar letter(u'a' + (key.key() - Qt::Key_A));
  for (QAction* action : MMnFrm->actions()) {
    if (!action->isVisible() || !action->isEnabled() || !action->menu()) continue;
    const QString text = action->text();
    const qsizetype amp = text.indexOf(u'&');
    if (amp >= 0 && amp + 1 < text.size() && text.at(amp + 1).toLower() == letter) return action;
  }
  return nullptr;
}

bool TfrmFormaMaestro::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::Enter && type != QEvent::Leave && type != QEvent::ShortcutOverride)
    return false;
  if (!watched->isWidgetType() || !isOwnDescendant(watched)) return false;
  auto* widget = static_cast<QWidget*>(watched);
  // Alt and a menu's letter opens that menu, even where a control of the form carries the same letter: the
  // menu bar takes the key before the shortcuts are looked up.
  if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (widget == QApplication::focusWidget() && widget->window() == window()) {
      if (QAction* menu = menuOfMnemonic(*key)) {
        event->accept();
        if (type == QEvent::KeyPress) MMnFrm->setActiveAction(menu);
        return true;
      }
    }
    if (type == QEvent::ShortcutOverride) return false;
  }
  if (type == QEvent::Enter || type == QEvent::Leave) {
    if (widget->property("zentioHintPanel").toBool()) {
      type == QEvent::Enter ? ObjectMouseEnter(widget) : ObjectMouseLeave();
    }
    return false;
  }
  auto* key = static_cast<QKeyEvent*>(event);
  // Only the receiving widget (the focus widget) is previewed, not every parent the event climbs through.
  if (widget != QApplication::focusWidget()) return false;
  bool inGrid = false;
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    if (w == DBGFrm) inGrid = true;
  }
  try {
    if (FormKeyPress(key->key(), key->modifiers())) return true;
    if (RecordViewKeyDown(key->key())) return true;
    if (refuseTypingWithoutEditRight(*widget, *key, inGrid)) return true;
    if (inGrid) {
      if (DBGFrmKeyDown(key->key())) return true;
      const QString text = key->text();
      if (text.size() == 1) {
        QChar c = text.at(0);
        DBGFrmKeyPress(c);
        if (c != text.at(0)) {
          QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers() | Qt::ShiftModifier, QString(c),
                          key->isAutoRepeat(), static_cast<ushort>(key->count()));
          QCoreApplication::sendEvent(watched, &upper);
          return true;
        }
      }
    }
  } catch (const std::exception& error) {
    ui::application().handleException(error);
    return true;
  }
  return false;
}

void TfrmFormaMaestro::closeEvent(QCloseEvent* event) {
  // A host that closes the form and then destroys it closes it twice: the closing handler runs once.
  if (closed_) {
    TFrmCliAncestro::closeEvent(event);
    return;
  }
  if (!resolvePendingRecord()) {
    event->ignore();
    return;
  }
  closed_ = true;
  FormClose();
  TFrmCliAncestro::closeEvent(event);
}

bool TfrmFormaMaestro::resolvePendingRecord() {
  data::SClientDataSet* main = mainDataSet();
  // A save the server refused keeps the record on screen, and the form open, for the user to correct.
  return main == nullptr || ui::resolvePendingRecord(*main);
}

void TfrmFormaMaestro::FormClose() {
  try {
    if (DBGFrm->colorsChanged() &&
        ui::dialogs().confirm(QStringLiteral("Desea Guardar La Nueva Configuración de Colores de La Grilla"))) {
      DBGFrm->saveColors();
    }
  } catch (const std::exception& error) {
    ui::application().handleException(error);
  }
  DBGFrm->setColorsChanged(false);
  // Leaving the program is told to the server as a courtesy; a server that cannot be reached changes nothing.
  if (!DCOMCnction.connected()) return;
  try {
    std::vector<db::Variant> args{db::Variant(programName_)};
    DCOMCnction.call(QStringLiteral("ActualizarSalidas"), args);
  } catch (...) {
  }
}

}  // namespace zentio::framework
