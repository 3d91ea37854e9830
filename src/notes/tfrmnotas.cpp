/*
 * Builds the notes dialog in code and ties its controls to the datasets in data_, where the rules
 * are kept; the form decides what is shown and enabled. Data-aware controls work on the record
 * themselves, but the user and priority combos do not: userChosen and priorityChosen write the
 * record, and syncFromRecord brings the combos back in line after a data change. A caller runs
 * prepare, opens notes through data(), and then calls showNotes, which returns once the modal
 * dialog has ended and the datasets are closed.
 */
#include "notes/tfrmnotas.h"

#include "data/forms/tfrmcliancestro.h"
#include "data/sdcomconnection.h"
#include "dialogs/dialogs.h"
#include "notes/note_printer.h"
#include "ui/controls/tdbcheckbox.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbmemo.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/controls/tzsfecha.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/application.h"
#include "ui/services/pending_record.h"
#include "ui/services/suite_colors.h"

#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zentio::notes {

namespace {

// The Qt parent owns the widget. The tab pages are made with a null parent and get their owner
// when addTab takes them.
template <typename T>
T* named(QWidget* parent, const char* name) {
  auto* w = new T(parent);
  w->setObjectName(QString::fromLatin1(name));
  return w;
}

ui::TDBEdit* edit(QWidget* parent, const char* name, db::DataSource* source, const char* field) {
  auto* e = named<ui::TDBEdit>(parent, name);
  e->setDataSource(source);
  e->setDataField(QString::fromLatin1(field));
  return e;
}

ui::TDBCheckBox* check(QWidget* parent, const char* name, const QString& caption, db::DataSource* source,
                       const char* field) {
  auto* c = named<ui::TDBCheckBox>(parent, name);
  c->setText(caption);
  c->setDataSource(source);
  c->setDataField(QString::fromLatin1(field));
  c->setValueChecked(QStringLiteral("S"));
  c->setValueUnchecked(QStringLiteral("N"));
  return c;
}

// The coloured mark drawn before each priority label: red, amber and green.
QIcon priorityMark(int index) {
  // The index picks the colour directly and must be 0 to 2, in the order of the priority codes: 0
  // is red for Alta, 2 is green for Baja.
  static const QColor colours[] = {QColor(210, 30, 30), QColor(235, 170, 20), QColor(40, 160, 60)};
  QPixmap pixmap(12, 12);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(colours[index]);
  p.setPen(colours[index].darker());
  p.drawEllipse(1, 1, 10, 10);
  return QIcon(pixmap);
}

}  // namespace

TFrmNotas::TFrmNotas(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FrmNotas"));
  // The widgets must exist before the handlers below are set, as those reach into the priority
  // combo and the alert controls.
  build();
  data_.OnAlertSwitched = [this](bool on) {
    enableAlertControls(on);
    // Item 1 is Media, the priority that NotesData writes when the alert goes on, and -1 clears
    // the combo. During a sync the record alone decides the item.
    if (!syncing_) priority_->setCurrentIndex(on ? 1 : -1);
  };
  data_.DtsGnNotas.OnDataChange = [this](db::DataSource&, db::Field*) { syncFromRecord(); };
  pages_->setCurrentIndex(0);
}

// Also covers a form that was never shown, as when a caller only asks whether notes exist, and one
// left by an exception.
TFrmNotas::~TFrmNotas() {
  data_.closeAll();
}

void TFrmNotas::build() {
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  navigator_ = named<ui::TZNavegador>(this, "NavNotas");
  navigator_->setDataSource(&data_.DtsGnNotas);
  navigator_->setVisibleButtons({ui::NavigateBtn::nbFirst, ui::NavigateBtn::nbPrior, ui::NavigateBtn::nbNext,
                                 ui::NavigateBtn::nbLast, ui::NavigateBtn::nbInsert, ui::NavigateBtn::nbDelete,
                                 ui::NavigateBtn::nbEdit, ui::NavigateBtn::nbPost, ui::NavigateBtn::nbCancel});
  navigator_->setConfirmDelete(false);  // the delete rule asks its own questions
  top->addWidget(navigator_);
  auto* viewButton = named<QToolButton>(this, "BtnVista");
  viewButton->setText(QStringLiteral("Vista"));
  viewButton->setCheckable(true);
  connect(viewButton, &QToolButton::clicked, this, [this] { toggleView(); });
  top->addWidget(viewButton);
  auto* printButton = named<QToolButton>(this, "BtnImprimir");
  printButton->setText(QStringLiteral("Imprimir"));
  connect(printButton, &QToolButton::clicked, this, [this] { imprimir(); });
  top->addWidget(printButton);
  top->addStretch();
  layout->addLayout(top);

  auto* subject = new QFormLayout;
  subject->addRow(QStringLiteral("Tema Nota"), edit(this, "DBETemNota", &data_.DtsGnNotas, "TEM_NOTA"));
  layout->addLayout(subject);

  views_ = named<QStackedWidget>(this, "PnlVistas");
  pages_ = named<QTabWidget>(views_, "PgcNotas");
  pages_->setStyleSheet(QStringLiteral("QTabBar::tab { background: rgb(203, 219, 234); padding: 4px 10px; }"));
  pages_->addTab(buildNotesPage(), QStringLiteral("Notas"));
  pages_->addTab(buildTextPage(), QStringLiteral("Texto"));
  pages_->addTab(buildFilesPage(), QStringLiteral("Archivos"));
  grid_ = named<ui::TZentioDBgrid>(views_, "DBGNotas");
  grid_->setDataSource(&data_.DtsGnNotas);
  grid_->setColumns({QStringLiteral("TEM_NOTA"), QStringLiteral("ALE_NOTA"), QStringLiteral("FEC_ALER"),
                     QStringLiteral("CUM_ALER"), QStringLiteral("PRI_ALER"), QStringLiteral("COR_ALER"),
                     QStringLiteral("FEC_NOTA"), QStringLiteral("DES_NOT1"), QStringLiteral("DES_NOT2"),
                     QStringLiteral("DES_NOT3"), QStringLiteral("DES_NOT4"), QStringLiteral("DES_NOT5")});
  views_->addWidget(pages_);
  views_->addWidget(grid_);
  layout->addWidget(views_, 1);

  auto* status = named<QStatusBar>(this, "StbNotas");
  statusUser_ = named<QLabel>(status, "StbUsuario");
  statusTime_ = named<QLabel>(status, "StbFecha");
  status->addWidget(statusUser_);
  status->addWidget(named<QLabel>(status, "StbVacio"), 1);
  status->addWidget(statusTime_);
  layout->addWidget(status);
  resize(640, 480);
}

QWidget* TFrmNotas::buildNotesPage() {
  auto* page = named<QWidget>(nullptr, "TabNotas");
  auto* layout = new QVBoxLayout(page);
  auto* kind = named<ui::TDBRadioGroup>(page, "RgrTipAler");
  kind->setTitle(QStringLiteral("Tipo"));
  kind->setItems({QStringLiteral("Genérica"), QStringLiteral("Usuario")});
  kind->setValues({QStringLiteral("G"), QStringLiteral("U")});
  kind->setColumns(2);
  kind->setDataSource(&data_.DtsGnNotas);
  kind->setDataField(QStringLiteral("TIP_ALER"));
  layout->addWidget(kind);
  auto* form = new QFormLayout;
  users_ = named<QComboBox>(page, "CmbUsuAlte");
  // activated is emitted for a choice by the user and not for setCurrentIndex, so setting the
  // combo from the record does not put the record into edit.
  connect(users_, qOverload<int>(&QComboBox::activated), this, [this](int index) { userChosen(index); });
  form->addRow(QStringLiteral("Usuario Alterno"), users_);
  static const char* const lines[] = {"Nota Uno", "Nota Dos", "Nota Tres", "Nota Cuatro", "Nota Cinco"};
  for (int i = 0; i < 5; ++i) {
    // The number runs one ahead of the index: i = 0 gives the control DBEDesNot1 on the field
    // DES_NOT1.
    const QByteArray name = "DBEDesNot" + QByteArray::number(i + 1);
    const QByteArray field = "DES_NOT" + QByteArray::number(i + 1);
    form->addRow(QString::fromLatin1(lines[i]), edit(page, name.constData(), &data_.DtsGnNotas, field.constData()));
  }
  layout->addLayout(form);

  auto* group = named<QGroupBox>(page, "GrbAlerta");
  group->setTitle(QStringLiteral("Alerta"));
  auto* g = new QGridLayout(group);
  alert_ = check(group, "ChkAleNota", QStringLiteral("Alertas"), &data_.DtsGnNotas, "ALE_NOTA");
  fulfilled_ = check(group, "ChkCumAler", QStringLiteral("Cumplida"), &data_.DtsGnNotas, "CUM_ALER");
  mail_ = check(group, "ChkCorAler", QStringLiteral("Correo"), &data_.DtsGnNotas, "COR_ALER");
  show_ = check(group, "ChkMosNota", QStringLiteral("Mostrar"), &data_.DtsGnNotas, "MOS_NOTA");
  dueDate_ = edit(group, "DBEFecAler", &data_.DtsGnNotas, "FEC_ALER");
  dateButton_ = named<ui::TZsFecha>(group, "BtnFecAler");
  dateButton_->setDataSource(&data_.DtsGnNotas);
  dateButton_->setDatField(QStringLiteral("FEC_ALER"));
  priority_ = named<QComboBox>(group, "CmbPriAler");
  const QStringList labels{QStringLiteral("Alta"), QStringLiteral("Media"), QStringLiteral("Baja")};
  // The item data is the priority code as text and equals the row: row 2 carries "2" for Baja. The
  // constructor relies on row 1 being Media, so the order must not change.
  for (int i = 0; i < 3; ++i) priority_->addItem(priorityMark(i), labels[i], QString::number(i));
  connect(priority_, qOverload<int>(&QComboBox::activated), this, [this](int index) { priorityChosen(index); });
  g->addWidget(alert_, 0, 0);
  g->addWidget(fulfilled_, 0, 1);
  g->addWidget(new QLabel(QStringLiteral("Fecha Alerta"), group), 1, 0);
  g->addWidget(dueDate_, 1, 1);
  g->addWidget(dateButton_, 1, 2);
  g->addWidget(new QLabel(QStringLiteral("Prioridad Alerta"), group), 2, 0);
  g->addWidget(priority_, 2, 1);
  g->addWidget(mail_, 3, 0);
  g->addWidget(show_, 3, 1);
  layout->addWidget(group);
  return page;
}

QWidget* TFrmNotas::buildTextPage() {
  auto* page = named<QWidget>(nullptr, "TabTexto");
  auto* layout = new QVBoxLayout(page);
  auto* memo = named<ui::TDBMemo>(page, "DBMLitNota");
  memo->setDataSource(&data_.DtsGnNotas);
  memo->setDataField(QStringLiteral("LIT_NOTA"));
  layout->addWidget(memo);
  return page;
}

QWidget* TFrmNotas::buildFilesPage() {
  auto* page = named<QWidget>(nullptr, "TabArchivos");
  auto* layout = new QVBoxLayout(page);
  auto* bar = new QHBoxLayout;
  filesNavigator_ = named<ui::TZNavegador>(page, "NavArchivos");
  filesNavigator_->setDataSource(&data_.DtsGnNfile);
  filesNavigator_->setVisibleButtons({ui::NavigateBtn::nbInsert, ui::NavigateBtn::nbDelete, ui::NavigateBtn::nbEdit,
                                      ui::NavigateBtn::nbPost, ui::NavigateBtn::nbCancel});
  filesNavigator_->setConfirmDelete(false);
  // Saving and deleting a file row send the list's changes to the server at once.
  filesNavigator_->BeforeAction = [this](ui::TZNavegador&, ui::NavigateBtn which) {
    // Abort stops the navigator's own action, which would otherwise post or delete once more after
    // data_ has done the work. It must stay behind that call, since it throws and nothing after it
    // runs.
    if (which == ui::NavigateBtn::nbPost) {
      data_.saveFile();
      Abort();
    }
    if (which == ui::NavigateBtn::nbDelete) {
      data_.deleteFile();
      Abort();
    }
  };
  bar->addWidget(filesNavigator_);
  auto* path = named<QToolButton>(page, "BtnRutFile");
  path->setText(QStringLiteral("..."));
  connect(path, &QToolButton::clicked, this, [this] { data_.choosePath(); });
  bar->addWidget(path);
  auto* open = named<QPushButton>(page, "BtnAbrir");
  open->setText(QStringLiteral("&Abrir"));
  connect(open, &QPushButton::clicked, this, [this] { data_.openCurrentFile(); });
  bar->addWidget(open);
  bar->addStretch();
  layout->addLayout(bar);
  auto* files = named<ui::TZentioDBgrid>(page, "DBGArchivos");
  files->setDataSource(&data_.DtsGnNfile);
  files->setColumns({QStringLiteral("DES_FILE"), QStringLiteral("RUT_FILE")});
  connect(files, &QAbstractItemView::doubleClicked, this, [this] { data_.openCurrentFile(); });
  layout->addWidget(files);
  return page;
}

// Must run before a dataset is opened, since the queries go through this connection. The time in
// the status bar is that of this call and does not advance.
void TFrmNotas::prepare(data::SDCOMConnection* connection, const QString& user) {
  data_.setConnection(connection);
  data_.FUsuario = user;
  statusUser_->setText(user);
  statusTime_->setText(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")));
}

// The notes should be open by now. They are closed when the dialog ends, so a caller can still
// read flags such as gBoModificado from data() afterwards, but no records.
int TFrmNotas::showNotes(const QString& caption) {
  setWindowTitle(caption);
  const int result = ui::dialogs().showModal(*this);
  data_.closeAll();
  return result;
}

// Leaves out insert and the four moves, so the buttons keep the user on the note that was opened.
void TFrmNotas::limitToOneNote() {
  navigator_->setVisibleButtons(
      {ui::NavigateBtn::nbDelete, ui::NavigateBtn::nbEdit, ui::NavigateBtn::nbPost, ui::NavigateBtn::nbCancel});
}

void TFrmNotas::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  views_->setCurrentWidget(pages_);
  // The order counts: fillUsers needs the reloaded users, and syncFromRecord comes last because
  // filling the combo drops its selection and a user can be found only among items already added.
  // Clearing gBoModificado here discards what happened before the dialog came up.
  data_.reloadUsers();
  fillUsers();
  data_.gBoModificado = false;
  syncFromRecord();
}

// QDialog sends Escape and the window's close button through here as well, so those ways out meet
// the same check.
void TFrmNotas::reject() {
  // A note the server refuses stays on screen for the user to correct (a subject missing, a date of the alert...).
  if (!ui::resolvePendingRecord(data_.QryGnNotas, windowTitle())) return;
  QDialog::reject();
}

void TFrmNotas::toggleView() {
  // The cast gives both branches a common type, as the tab widget and the grid share only a base
  // class.
  views_->setCurrentWidget(views_->currentWidget() == grid_ ? static_cast<QWidget*>(pages_) : grid_);
}

// An item reads like "NAME - U01" and carries the trimmed code as its data, which userChosen
// stores and syncFromRecord looks up. While the users are closed the combo stays empty.
void TFrmNotas::fillUsers() {
  users_->clear();
  db::DataSet& u = data_.QryGnUsuar;
  if (!u.active()) return;
  db::BookmarkKeeper keep(u);
  for (u.first(); !u.eof(); u.next()) {
    const QString code = u.fieldByName(QStringLiteral("COD_USUA")).asString().trimmed();
    users_->addItem(u.fieldByName(QStringLiteral("NOM_USUA")).asString().trimmed() + QStringLiteral(" - ") + code,
                    code);
  }
}

void TFrmNotas::userChosen(int index) {
  db::DataSet& n = data_.QryGnNotas;
  if (index < 0 || !n.active()) return;
  // A note being inserted or edited keeps its state; one that is only being browsed is put into
  // edit first, which also brings in the edit stamps of NotesData.
  if (n.state() == db::DataSetState::Browse) n.edit();
  n.fieldByName(QStringLiteral("USU_ALTE")).setAsString(users_->itemData(index).toString());
}

void TFrmNotas::priorityChosen(int index) {
  db::DataSet& n = data_.QryGnNotas;
  if (index < 0 || !n.active()) return;
  if (n.state() == db::DataSetState::Browse) n.edit();
  // The code is stored, not the label: choosing Baja writes "2".
  n.fieldByName(QStringLiteral("PRI_ALER")).setAsString(priority_->itemData(index).toString());
}

// syncing_ keeps a data change raised during the sync from entering again, and keeps the alert
// handler from overriding the priority read from the record.
void TFrmNotas::syncFromRecord() {
  db::DataSet& n = data_.QryGnNotas;
  if (!n.active() || syncing_) return;
  syncing_ = true;
  const QString priority = n.fieldByName(QStringLiteral("PRI_ALER")).asString();
  // findData gives -1 for a code that has no item, and setCurrentIndex(-1) then shows no choice.
  priority_->setCurrentIndex(priority_->findData(priority));
  users_->setCurrentIndex(users_->findData(n.fieldByName(QStringLiteral("USU_ALTE")).asString().trimmed()));
  enableAlertControls(n.fieldByName(QStringLiteral("ALE_NOTA")).asString() == u"S");
  syncing_ = false;
}

// The alert box itself is not in the list, so an alert that is off can still be switched on. The
// date edit is handled apart because its background colour changes too.
void TFrmNotas::enableAlertControls(bool on) {
  data::TFrmCliAncestro::PropagateEnable({fulfilled_, dateButton_, mail_, priority_, show_}, on, data::clNone,
                                         data::clNone);
  dueDate_->setEnabled(on);
  dueDate_->setColor(on ? ui::colors::clWindow : ui::colors::clBtnFace);
}

void TFrmNotas::imprimir() {
  printNote(data_);
}

}  // namespace zentio::notes
