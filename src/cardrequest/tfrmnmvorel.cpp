// The card-request screen: its record view and grid, the start-up, the entry
// modes, the company change with its help links and photo file mode, and the
// person and unit lookup lists.

#include "cardrequest/tfrmnmvorel.h"

#include "cardrequest/photo_view.h"
#include "cardrequest/tdtmnmvorel.h"
#include "framework/master_form_rights.h"
#include "framework/tcaptura.h"
#include "framework/tzinfoayuda.h"
#include "framework/tzpfield.h"
#include "notes/tznotas.h"
#include "qbe/tzsdbqbe.h"
#include "ui/controls/tdbcheckbox.h"
#include "ui/controls/tdbcmbcodigobox.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tdbmemo.h"
#include "ui/controls/tdbradiogroup.h"
#include "ui/controls/tlabel.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "ui/services/suite_colors.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>

namespace zentio::cardrequest {

namespace {

using ui::colors::clWhite;
using ui::colors::kReadOnlyGrey;

// The programs whose targets the three help links open, as the server expects
// them listed.
const QString kHelpPrograms = QStringLiteral("\"ZNmContr\",\"ZBiEmple\",\"ZGnNivel\"");

// A button press is a user action: what its handler raises goes to the
// application's error handler.
void guarded(const std::function<void()>& handler) {
  // Qt does not support exceptions that travel out of a slot through its event loop, so whatever a
  // handler raises from std::exception stops here. A handler can therefore abandon its work by
  // throwing, and the form stays usable.
  try {
    handler();
  } catch (const std::exception& error) {
    ui::application().handleException(error);
  }
}

// Returns the pointer it was given with its own type, so a control can be created, named and
// assigned to its member in one expression. bound() below works the same way and usually wraps
// this call.
template <typename Control>
Control* named(Control* control, const char* name) {
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

template <typename Control>
Control* bound(Control* control, db::DataSource& source, const char* field) {
  control->setDataSource(&source);
  control->setDataField(QString::fromLatin1(field));
  return control;
}

// The read-only flag and the colour change together, so a grey field is one that takes no typing.
// Change both through this function, or the screen will show a state the control does not have.
void setWritable(ui::TDBEdit& edit, bool writable) {
  edit.setReadOnly(!writable);
  edit.setColor(writable ? clWhite : kReadOnlyGrey);
}

void setWritable(ui::TDBCmbCodigoBox& box, bool writable) {
  box.setReadOnly(!writable);
  ui::setControlColor(box, writable ? clWhite : kReadOnlyGrey);
}

}  // namespace

// The order of the steps matters. wireLookups() uses controls that buildRecordView() creates, and
// the data module receives the form last, when its controls exist. The form's data source gets no
// dataset here; FormCreate() attaches it.
TFrmNmVorel::TFrmNmVorel(TDtmNmVorel& dtm, QWidget* parent) : TfrmFormaMaestro(parent), dtm_(dtm) {
  setObjectName(QStringLiteral("FrmNmVorel"));
  setWindowTitle(QString::fromUtf8(kCaption));

  NotasZentio->setTituloForma(QStringLiteral("Generación de Carné QLM"));
  NotasZentio->setForma(QStringLiteral("FrmNmVorel"));
  DBQbe1->setSQLUpperCase(true);
  DBQbe1->setExcluirCampos({QStringLiteral("CAS_CONT"), QStringLiteral("ADJ_GUID")});
  DBQbe1->previewSubject = {QStringLiteral("Solicitudes"), true};
  OpenPictureDialog1.filter = QStringLiteral("Bitmaps (*.bmp)|*.bmp");
  defaultPhotoFolder = installationPhotoFolder();

  // The links have no targets yet: these depend on the session's company, so wireHelpLinks()
  // assigns them at each company change.
  ZInfoAyuda1 = new framework::TZInfoAyuda(this);
  ZInfoAyuda1->setObjectName(QStringLiteral("ZInfoAyuda1"));
  ZInfoAyuda2 = new framework::TZInfoAyuda(this);
  ZInfoAyuda2->setObjectName(QStringLiteral("ZInfoAyuda2"));

  buildRecordView();
  buildGridColumns();
  wireLookups();
  wireReportCommands();

  dtm_.setCardForm(this);
}

// This body runs before the members and the base class are destroyed, so the controls, the data
// source and foto_ all still exist here. Everything that ties them to the data module, which lives
// longer, is undone at this point.
TFrmNmVorel::~TFrmNmVorel() {
  // The notes button chains the request dataset's events: it gives them back
  // before the data module outlives it.
  if (ZNotas1) ZNotas1->setDataSet(nullptr);
  // The counterpart of the setDataSet() calls in wireLookups(). The null checks here and above
  // cover a pointer that was not set.
  for (framework::TZPField* lookup : {ZPFCodEmpl, ZPFRmtNive}) {
    if (lookup) lookup->setDataSet(nullptr);
  }
  // Clears the registration only while it still names this form. If another form has registered
  // itself in the meantime, its registration stays.
  if (dtm_.cardForm() == this) dtm_.setCardForm(nullptr);
  // The record view's controls go with the master form; the source must not reach them on its way out.
  dtsFrm.OnStateChange = nullptr;
  // The photo control shows foto_, which goes before the master form frees its
  // controls.
  delete Foto_;
  // Deleting a child widget also removes it from its Qt parent, so the later teardown of the
  // record view does not free it a second time.
  Foto_ = nullptr;
}

namespace {

// A caption of the record view, which gives the focus to its control.
ui::TLabel* recordLabel(QWidget* view, const char* name, const QString& caption, QWidget* focus) {
  // The control that takes the focus must already exist. This is why the labels are created in
  // layOutRecordView(), after the three build steps, and not beside their fields.
  auto* l = named(new ui::TLabel(caption, view), name);
  l->setFocusControl(focus);
  return l;
}

}  // namespace

// The fields come first, then the layout with its labels, then the tab order, because each step
// uses the pointers left by the ones before it. The controls hidden at the end come back through
// DBRgrTipCarnChange() for the two texts and their labels, and through showPhotoFileControls() for
// ExpFoto.
void TFrmNmVorel::buildRecordView() {
  QWidget* view = ScBFrm->widget();
  buildSelectors(view);
  buildRequestFields(view);
  buildRecordButtons(view);
  layOutRecordView(view);
  orderRecordViewTabs();

  // Hidden until a template or the photo file mode asks for them.
  for (QWidget* hidden : std::initializer_list<QWidget*>{DBMemo1, DBMemo2, LblReverso, LblObservaciones, ExpFoto})
    hidden->hide();
}

// The register type, document type and template selectors, and the photo beside them.
void TFrmNmVorel::buildSelectors(QWidget* view) {
  db::DataSource& source = dtsFrm;
  DBRgrTipRegi = bound(named(new ui::TDBRadioGroup(view), "DBRgrTipRegi"), source, "TIP_REGI");
  DBRgrTipRegi->setTitle(QStringLiteral("  Tipo Registro  "));
  DBRgrTipRegi->setItems({QStringLiteral("&Empleado"), QStringLiteral("&Externo")});
  // Values and items pair by position, and other code relies on the index: 0 is "E" (employee) and
  // 1 is "X" (external), which HabilitarCampos() and the state handler in FormCreate() test for.
  // Reordering the items means changing those tests too.
  DBRgrTipRegi->setValues({QStringLiteral("E"), QStringLiteral("X")});
  DBRgrTipRegi->OnChange = [this](ui::TDBRadioGroup&) { DBRgrTipRegiChange(); };

  DBRgrTipDocu = bound(named(new ui::TDBRadioGroup(view), "DBRgrTipDocu"), source, "TIP_DOCU");
  DBRgrTipDocu->setTitle(QStringLiteral("  Tipo Documento  "));
  DBRgrTipDocu->setItems({QStringLiteral("&Tarjeta Identidad"), QStringLiteral("&Cédula Ciudadania"),
                          QStringLiteral("Cédula &Extranjeria")});
  // The same letter means different things in different fields. "E" is the foreigner's document
  // here, an employee in TIP_REGI and the standard template in TIP_CARN.
  DBRgrTipDocu->setValues({QStringLiteral("T"), QStringLiteral("C"), QStringLiteral("E")});

  Foto_ = new PhotoView(foto_, view);
  Foto_->setMinimumSize(118, 157);

  DBRgrTipCarn = bound(named(new ui::TDBRadioGroup(view), "DBRgrTipCarn"), source, "TIP_CARN");
  DBRgrTipCarn->setTitle(QStringLiteral("  Tipo Plantilla  "));
  DBRgrTipCarn->setItems({QStringLiteral("UVK &Con Funciones"), QStringLiteral("UVK &Sin Funciones"),
                          QStringLiteral("&Administración"), QStringLiteral("&Quelmaras"), QStringLiteral("E&xterno"),
                          QStringLiteral("&Estándar")});
  // "E" must stay the sixth value, since DBRgrTipCarnChange() recognises the standard template by
  // index 5. "X" is the value HabilitarCampos() writes for an external person.
  DBRgrTipCarn->setValues({QStringLiteral("C"), QStringLiteral("S"), QStringLiteral("A"), QStringLiteral("F"),
                           QStringLiteral("X"), QStringLiteral("E")});
  DBRgrTipCarn->setColumns(2);
  DBRgrTipCarn->OnChange = [this](ui::TDBRadioGroup&) { DBRgrTipCarnChange(); };
}

// The request's fields, the print button and the template texts.
void TFrmNmVorel::buildRequestFields(QWidget* view) {
  db::DataSource& source = dtsFrm;
  DBChkFueImpr = bound(named(new ui::TDBCheckBox(view), "DBChkFueImpr"), source, "FUE_IMPR");
  DBChkFueImpr->setText(QStringLiteral("Fue Impreso"));
  DBChkFueImpr->setValueChecked(QStringLiteral("S"));
  DBChkFueImpr->setValueUnchecked(QStringLiteral("N"));
  DBChkFueImpr->setReadOnly(true);

  DBMemMotSoli = bound(named(new ui::TDBMemo(view), "DBMemMotSoli"), source, "MOT_SOLI");
  DBEdtNroCont = bound(named(new ui::TDBEdit(view), "DBEdtNroCont"), source, "NRO_CONT");
  // The contract number is never typed. It reaches the record through the person lookup, whose
  // destination fields include NRO_CONT.
  setWritable(*DBEdtNroCont, false);
  DBEdtCodEmpl = bound(named(new ui::TDBEdit(view), "DBEdtCodEmpl"), source, "COD_EMPL");
  DBEdtNomEmpl = bound(named(new ui::TDBEdit(view), "DBEdtNomEmpl"), source, "NOM_EMPL");
  DBEdtApeEmpl = bound(named(new ui::TDBEdit(view), "DBEdtApeEmpl"), source, "APE_EMPL");
  // Each entry uses the same text as code and as caption, so the field holds just what the list
  // shows. The entries are added before the control is bound, which is why this box does not go
  // through bound().
  DBCmbGruSang = named(new ui::TDBCmbCodigoBox(view), "DBCmbGruSang");
  for (const char* group : {"A", "AB", "B", "O"})
    DBCmbGruSang->addCodigo(QString::fromLatin1(group), QString::fromLatin1(group));
  DBCmbGruSang->setDataSource(&source);
  DBCmbGruSang->setDataField(QStringLiteral("GRU_SANG"));
  DBCmbFacSang = named(new ui::TDBCmbCodigoBox(view), "DBCmbFacSang");
  for (const char* factor : {"RH+", "RH-"})
    DBCmbFacSang->addCodigo(QString::fromLatin1(factor), QString::fromLatin1(factor));
  DBCmbFacSang->setDataSource(&source);
  DBCmbFacSang->setDataField(QStringLiteral("FAC_SANG"));
  DBEdtNomEmpr = bound(named(new ui::TDBEdit(view), "DBEdtNomEmpr"), source, "NOM_EMPR");
  DBEdtRmtNive = bound(named(new ui::TDBEdit(view), "DBEdtRmtNive"), source, "RMT_NIVE");
  DBEdtDtfNmbNive = bound(named(new ui::TDBEdit(view), "DBEdtDtfNmbNive"), source, "DtfNmbNive");
  // Locked once, here. showEntryMode() does not touch this field or DBEdit2, so both stay grey in
  // either entry mode and in any record state.
  setWritable(*DBEdtDtfNmbNive, false);

  BitBtnImprimir = named(new QPushButton(QStringLiteral("&Imprimir"), view), "BitBtnImprimir");
  BitBtnImprimir->setToolTip(QStringLiteral("Imprimir"));
  // The form is the context object of the connection, so Qt drops the connection when the form is
  // destroyed and the lambda cannot run on a form that is gone.
  connect(BitBtnImprimir, &QPushButton::clicked, this, [this] { guarded([this] { BitBtnImprimirClick(); }); });
  BtnVerificarCarne = named(new QPushButton(QStringLiteral("Verificar Carné"), view), "BtnVerificarCarne");
  BtnVerificarCarne->setToolTip(QStringLiteral("Verificar el código firmado de un carné"));
  connect(BtnVerificarCarne, &QPushButton::clicked, this, [this] { guarded([this] { BtnVerificarCarneClick(); }); });

  DBMemo1 = bound(named(new ui::TDBMemo(view), "DBMemo1"), source, "REV_ERSO");
  DBMemo2 = bound(named(new ui::TDBMemo(view), "DBMemo2"), source, "OBS_ERVA");
  DBEdit1 = bound(named(new ui::TDBEdit(view), "DBEdit1"), source, "NRO_CARN");
  DBEdit2 = bound(named(new ui::TDBEdit(view), "DBEdit2"), source, "RUT_FOFI");
  setWritable(*DBEdit2, false);
}

// The photo buttons, the notes button and the two lookups.
void TFrmNmVorel::buildRecordButtons(QWidget* view) {
  SpdBtnFoto = named(new QToolButton(view), "SpdBtnFoto");
  SpdBtnFoto->setToolTip(QStringLiteral("Cargar Foto / Archivo"));
  SpdBtnFoto->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  connect(SpdBtnFoto, &QToolButton::clicked, this, [this] { guarded([this] { SpdBtnFotoClick(); }); });
  ExpFoto = named(new QToolButton(view), "ExpFoto");
  ExpFoto->setToolTip(QStringLiteral("Descargar Foto / Archivo"));
  ExpFoto->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  connect(ExpFoto, &QToolButton::clicked, this, [this] { guarded([this] { ExpFotoClick(); }); });

  ZNotas1 = named(new notes::TZNotas(view), "ZNotas1");
  ZNotas1->setTituloForma(QStringLiteral("Generación de Carné QLM - Notas Empleado"));
  ZNotas1->setForma(QStringLiteral("FrmNmVorel"));
  ZNotas1->setCampo(QStringLiteral("COD_EMPL"));
  // Bound to the dataset its key field belongs to: unbound, every press would
  // end in the missing-dataset error.
  ZNotas1->setDataSet(&dtm_.QryNmVorel);
  // The two lookups are only created and named here; their titles, field lists and dataset follow
  // in wireLookups().
  ZPFCodEmpl = named(new framework::TZPField(view), "ZPFCodEmpl");
  ZPFRmtNive = named(new framework::TZPField(view), "ZPFRmtNive");
}

// Selectors and photo on top, the person's data in two columns below, the template texts last.
void TFrmNmVorel::layOutRecordView(QWidget* view) {
  // Columns 0 and 2 hold captions, 1 and 3 hold fields, and 4 holds the photo with its buttons.
  // Creating the layout with the view as parent installs it there, and the nested row layouts
  // become its children when they are added.
  auto* grid = new QGridLayout(view);
  // These six labels are kept in members because they are later linked, shown or hidden. The other
  // captions are created in place and belong to the view alone.
  Label9 = recordLabel(view, "Label9", QStringLiteral("Nro. Contrato"), DBEdtNroCont);
  Label1 = recordLabel(view, "Label1", QStringLiteral("Identificación"), DBEdtCodEmpl);
  Label7 = recordLabel(view, "Label7", QStringLiteral("Dependencia"), DBEdtRmtNive);
  LblReverso = recordLabel(view, "LblReverso", QStringLiteral("Reverso"), DBMemo1);
  LblObservaciones = recordLabel(view, "LblObservaciones", QStringLiteral("Observaciones"), DBMemo2);
  LblRutFofi = recordLabel(view, "LblRutFofi", QStringLiteral("Ruta Foto Física"), DBEdit2);

  grid->addWidget(DBRgrTipRegi, 0, 0);
  grid->addWidget(DBRgrTipDocu, 0, 1);
  grid->addWidget(DBRgrTipCarn, 0, 2, 1, 2);
  // The photo covers rows 0 to 3 of the last column. The buttons continue below it: print in row
  // 4, the photo buttons in row 5 and the card check in row 6.
  grid->addWidget(Foto_, 0, 4, 4, 1);
  grid->addWidget(DBChkFueImpr, 1, 0);
  grid->addWidget(recordLabel(view, "Label10", QStringLiteral("Motivo Solicitud"), DBMemMotSoli), 2, 0);
  grid->addWidget(DBMemMotSoli, 2, 1, 1, 3);
  grid->addWidget(Label9, 3, 0);
  grid->addWidget(DBEdtNroCont, 3, 1);
  grid->addWidget(Label1, 4, 0);
  auto* person = new QHBoxLayout;
  person->addWidget(DBEdtCodEmpl, 1);
  person->addWidget(ZPFCodEmpl);
  person->addWidget(ZNotas1);
  grid->addLayout(person, 4, 1);
  grid->addWidget(recordLabel(view, "Label2", QStringLiteral("Nombres"), DBEdtNomEmpl), 5, 0);
  grid->addWidget(DBEdtNomEmpl, 5, 1);
  grid->addWidget(recordLabel(view, "Label3", QStringLiteral("Apellidos"), DBEdtApeEmpl), 6, 0);
  grid->addWidget(DBEdtApeEmpl, 6, 1);
  grid->addWidget(recordLabel(view, "Label4", QStringLiteral("Grupo Sanguíneo"), DBCmbGruSang), 5, 2);
  grid->addWidget(DBCmbGruSang, 5, 3);
  grid->addWidget(recordLabel(view, "Label5", QStringLiteral("Factor Sanguíneo"), DBCmbFacSang), 6, 2);
  grid->addWidget(DBCmbFacSang, 6, 3);
  grid->addWidget(recordLabel(view, "Label6", QStringLiteral("Nombre Empresa"), DBEdtNomEmpr), 7, 0);
  grid->addWidget(DBEdtNomEmpr, 7, 1, 1, 3);
  grid->addWidget(Label7, 8, 0);
  auto* unit = new QHBoxLayout;
  unit->addWidget(DBEdtRmtNive);
  unit->addWidget(ZPFRmtNive);
  unit->addWidget(DBEdtDtfNmbNive, 1);
  grid->addLayout(unit, 8, 1, 1, 3);
  grid->addWidget(BitBtnImprimir, 4, 4);
  grid->addWidget(BtnVerificarCarne, 6, 4);
  grid->addWidget(LblReverso, 9, 0);
  grid->addWidget(DBMemo1, 9, 1, 1, 3);
  grid->addWidget(LblObservaciones, 10, 0);
  grid->addWidget(DBMemo2, 10, 1, 1, 3);
  grid->addWidget(recordLabel(view, "Label8", QStringLiteral("Número de Carné"), DBEdit1), 11, 0);
  grid->addWidget(DBEdit1, 11, 1);
  grid->addWidget(LblRutFofi, 12, 0);
  grid->addWidget(DBEdit2, 12, 1, 1, 3);
  auto* photoButtons = new QHBoxLayout;
  photoButtons->addWidget(SpdBtnFoto);
  photoButtons->addWidget(ExpFoto);
  grid->addLayout(photoButtons, 5, 4);
  // Row 13 is the first one without a control. It takes all the spare height, so the rows above
  // stay close together when the window grows. A field added in row 13 would have to move this
  // stretch down.
  grid->setRowStretch(13, 1);
  // Three lines of each text and close rows: the whole of an "Estándar" request fits the shell's first window.
  for (ui::TDBMemo* memo : {DBMemMotSoli, DBMemo1, DBMemo2})
    memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 2 * memo->frameWidth() + 8);
  grid->setVerticalSpacing(3);
}

void TFrmNmVorel::orderRecordViewTabs() {
  // The order follows this list and not the places on the screen: the notes button and the two
  // lookups come last although they sit beside their fields. A new control has to be entered here
  // as well as in the layout.
  const std::vector<QWidget*> tabOrder = {
      DBRgrTipRegi, DBRgrTipDocu, Foto_,           DBRgrTipCarn,   DBChkFueImpr,      DBMemMotSoli,
      DBEdtNroCont, DBEdtCodEmpl, DBEdtNomEmpl,    DBEdtApeEmpl,   DBCmbGruSang,      DBCmbFacSang,
      DBEdtNomEmpr, DBEdtRmtNive, DBEdtDtfNmbNive, BitBtnImprimir, BtnVerificarCarne, DBMemo1,
      DBMemo2,      DBEdit1,      DBEdit2,         SpdBtnFoto,     ExpFoto,           ZNotas1,
      ZPFCodEmpl,   ZPFRmtNive};
  // Each call puts the second widget directly after the first, so the pairs must run from front to
  // back to form one chain. The 26 controls take 25 calls.
  for (std::size_t i = 1; i < tabOrder.size(); ++i) setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

// The grid's fields are chosen separately from the record view's. The contract number, the card
// number and the photo path, for example, appear only in the record view.
void TFrmNmVorel::buildGridColumns() {
  DBGFrm->setColumns({QStringLiteral("RMT_SOLI"), QStringLiteral("TIP_DOCU"), QStringLiteral("COD_EMPL"),
                      QStringLiteral("NOM_EMPL"), QStringLiteral("APE_EMPL"), QStringLiteral("GRU_SANG"),
                      QStringLiteral("FAC_SANG"), QStringLiteral("NOM_EMPR"), QStringLiteral("COD_ARBO"),
                      QStringLiteral("IDE_ARBO"), QStringLiteral("RMT_NIVE"), QStringLiteral("TIP_CARN"),
                      QStringLiteral("FUE_IMPR")});
}

void TFrmNmVorel::wireLookups() {
  ZPFCodEmpl->setTag(1);
  ZPFCodEmpl->setTitulo(QStringLiteral(" Lista de Empleado"));
  ZPFCodEmpl->setTitulos({QStringLiteral("Nro. Contrato"), QStringLiteral("Identificación"), QStringLiteral("Nombres"),
                          QStringLiteral("Apellidos")});
  // Variables and destinations pair by position: each column taken from the chosen row goes to the
  // request field at the same place in the second list. The names must match the columns of
  // personListStatement().
  ZPFCodEmpl->setVariables(
      {QStringLiteral("NRO_CONT"), QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("APE_EMPL")});
  ZPFCodEmpl->setDestino(
      {QStringLiteral("NRO_CONT"), QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("APE_EMPL")});
  ZPFCodEmpl->OnClick = [this](framework::TZPField&) { ZPFCodEmplClick(); };

  ZPFRmtNive->setTag(0);
  ZPFRmtNive->setTitulo(QStringLiteral(" Lista de Dependencias"));
  ZPFRmtNive->setTitulos(
      {QStringLiteral("Árbol"), QStringLiteral("ID Árbol"), QStringLiteral("Dependencia"), QStringLiteral("Nombre")});
  ZPFRmtNive->setVariables({QStringLiteral("COD_ARBO"), QStringLiteral("IDE_ARBO"), QStringLiteral("RMT_ANIV")});
  // Here the names differ in one pair: RMT_ANIV of the list is stored in the request's RMT_NIVE.
  // The list shows four columns but hands back three, so the unit's name is for display only.
  ZPFRmtNive->setDestino({QStringLiteral("COD_ARBO"), QStringLiteral("IDE_ARBO"), QStringLiteral("RMT_NIVE")});
  ZPFRmtNive->OnClick = [this](framework::TZPField&) { ZPFRmtNiveClick(); };

  // What both lookups share. Their statements are not set here because they contain the company,
  // which can change while the form is open; the click handlers build them.
  for (framework::TZPField* lookup : {ZPFCodEmpl, ZPFRmtNive}) {
    lookup->setDataSet(&dtm_.QryNmVorel);
    lookup->setDataBaseName(QStringLiteral("DBZentio"));
    lookup->setServidor(&DCOMCnction);
  }
}

// ---- CardFormServices ----

QString TFrmNmVorel::CodiUsua() const {
  return sessionUser();
}

int TFrmNmVorel::DBRgrTipRegiItemIndex() const {
  return DBRgrTipRegi->itemIndex();
}

db::DataSetState TFrmNmVorel::dtsFrmState() const {
  return dtsFrm.state();
}

// ---- start-up ----

void TFrmNmVorel::FormCreate() {
  // Once the form has started, a second call must do nothing. Otherwise the state handler below
  // would be wrapped around itself and showEntryMode() would run twice for each change.
  if (started()) return;
  // The dataset and the program name are set before the inherited start-up runs, so that it finds
  // them in place.
  DBQbe1->setDataset(&dtm_.QryNmVorel);
  dtsFrm.setDataSet(&dtm_.QryNmVorel);
  setProgramName(QString::fromLatin1(kProgramName));
  TfrmFormaMaestro::FormCreate();
  DwAsignarRptPreview({&dtm_});
  // Whether the record view takes typing changes with the record's state (and the rights the start-up read).
  auto savedStateChange = dtsFrm.OnStateChange;
  // The earlier handler is kept and runs first, so the locks set here have the last word. It calls
  // showEntryMode() and not HabilitarCampos(), because the latter writes fields: opening an
  // external request for editing would put its TIP_DOCU back to "C".
  dtsFrm.OnStateChange = [this, savedStateChange](db::DataSource& source) {
    if (savedStateChange) savedStateChange(source);
    showEntryMode(DBRgrTipRegi->itemIndex() == 1);
  };
  // Starts in employee mode. For 0 the method only arranges controls and writes nothing to the
  // dataset.
  HabilitarCampos(0);
  dtm_.gBoSavefoto = false;
}

// ---- entry modes ----

void TFrmNmVorel::HabilitarCampos(int pInTipRegi) {
  // Any other index, such as -1, leaves the controls as they are. The state handler differs: it
  // compares with 1 and so treats everything else as employee mode.
  if (pInTipRegi != 0 && pInTipRegi != 1) return;
  const bool external = pInTipRegi == 1;
  showEntryMode(external);
  if (!external) return;
  db::DataSet& requests = dtm_.QryNmVorel;
  // A field can be assigned only while its record is in edit or insert. In any other state an
  // external request changes the controls and keeps its stored types.
  if (requests.state() != db::DataSetState::Edit && requests.state() != db::DataSetState::Insert) return;
  // "C" is only a starting value, since the document selector is enabled for external persons. The
  // template is fixed at "X", because showEntryMode() disables its selector in this mode.
  requests.fieldByName(QStringLiteral("TIP_DOCU")).setAsString(QStringLiteral("C"));
  requests.fieldByName(QStringLiteral("TIP_CARN")).setAsString(QStringLiteral("X"));
}

// Works in two passes. The first sets the controls by entry mode; the second locks them if the
// user may not type. In external mode without that permission, for example, NOM_EMPL turns white
// in the first pass and grey again in the second, so the order must stay.
void TFrmNmVorel::showEntryMode(bool external) {
  DBRgrTipDocu->setEnabled(external);
  for (ui::TDBEdit* edit : {DBEdtNomEmpl, DBEdtApeEmpl, DBEdtNomEmpr, DBEdtRmtNive}) setWritable(*edit, external);
  for (ui::TDBCmbCodigoBox* box : {DBCmbGruSang, DBCmbFacSang}) setWritable(*box, external);
  // The two lookups exclude each other. An employee is picked from the person list, which brings
  // the names along, while an external person's data is typed and only the unit comes from a list.
  ZPFCodEmpl->setEnabled(!external);
  ZPFRmtNive->setEnabled(external);
  DBRgrTipCarn->setEnabled(!external);
  setWritable(*DBEdtNroCont, false);
  const bool typing = mayType();
  DBRgrTipRegi->setEnabled(typing);
  SpdBtnFoto->setEnabled(typing);
  ExpFoto->setEnabled(typing);
  if (typing) {
    // The identification and the card number are open in both modes. The names, the company and
    // the unit are left out because the first pass has already set them by mode.
    for (ui::TDBEdit* edit : {DBEdtCodEmpl, DBEdit1}) setWritable(*edit, true);
    for (ui::TDBMemo* memo : {DBMemMotSoli, DBMemo1, DBMemo2}) {
      memo->setReadOnly(false);
      memo->setColor(clWhite);
    }
    return;
  }
  // Nothing typed here could be kept: the controls say so instead of dropping the keys.
  for (ui::TDBEdit* edit : {DBEdtCodEmpl, DBEdtNomEmpl, DBEdtApeEmpl, DBEdtNomEmpr, DBEdtRmtNive, DBEdit1})
    setWritable(*edit, false);
  for (ui::TDBCmbCodigoBox* box : {DBCmbGruSang, DBCmbFacSang}) setWritable(*box, false);
  for (ui::TDBMemo* memo : {DBMemMotSoli, DBMemo1, DBMemo2}) {
    memo->setReadOnly(true);
    memo->setColor(kReadOnlyGrey);
  }
  // Nothing has to be remembered for unlocking: the first pass sets these four controls again on
  // each call, so the next call that allows typing restores them.
  for (QWidget* control : std::initializer_list<QWidget*>{DBRgrTipDocu, DBRgrTipCarn, ZPFCodEmpl, ZPFRmtNive})
    control->setEnabled(false);
}

bool TFrmNmVorel::mayType() const {
  // A record already in insert or edit can be typed into whatever the edit right says, so a user
  // without that right can still fill in a new request. In all other states the edit right
  // decides.
  const db::DataSetState state = dtm_.QryNmVorel.state();
  if (state == db::DataSetState::Insert || state == db::DataSetState::Edit) return true;
  return framework::MasterFormRights::allows(framework::masterFormRights().edit);
}

// The route by which a change of register type may write TIP_DOCU and TIP_CARN, besides
// rearranging the controls.
void TFrmNmVorel::DBRgrTipRegiChange() {
  HabilitarCampos(DBRgrTipRegi->itemIndex());
}

void TFrmNmVorel::DBRgrTipCarnChange() {
  // The back and the observations print only on the standard template.
  const bool standard = DBRgrTipCarn->itemIndex() == 5;
  // Only the visibility changes. Texts already stored in REV_ERSO and OBS_ERVA stay in the record
  // when another template is chosen.
  for (QWidget* control : std::initializer_list<QWidget*>{LblReverso, LblObservaciones, DBMemo1, DBMemo2})
    control->setVisible(standard);
}

// ---- company change ----

void TFrmNmVorel::cmbEmpresaChange() {
  // The inherited change comes first, because the steps below read the application's tag and the
  // session values for the company.
  TfrmFormaMaestro::cmbEmpresaChange();
  // Closed before the parameter is set and opened afterwards, so the query runs again and its row
  // belongs to the company just chosen.
  dtm_.QryGnEmpre.close();
  dtm_.QryGnEmpre.paramByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(ui::application().tag());
  dtm_.QryGnEmpre.open();
  wireHelpLinks();
  // Must be set before the next two calls, as both depend on photo file mode. Any answer other
  // than "S" turns it off.
  gBoDigiDian = dtm_.VerDigiFlags(QStringLiteral("Z0000017")) == QLatin1String("S");
  showPhotoFileControls();
  loadPhotoFolderSettings();
}

void TFrmNmVorel::wireHelpLinks() {
  const framework::SessionValues& session = sessionValues();
  // Five arguments: the program list as a one-element array, three taken from the session, and an
  // empty last one that receives the answer. Their positions are part of the call, and the answer
  // is read from index 4.
  std::vector<db::Variant> args{db::Variant::arrayOf({db::Variant(kHelpPrograms)}),
                                db::Variant(session.sessionUser + QLatin1Char(' ') + session.sessionPassword +
                                            QLatin1Char(' ') + session.companyCode + session.userTypeLetter),
                                db::Variant(session.userTypeLetter), db::Variant(session.sessionUser), db::Variant()};
  DCOMCnction.call(QStringLiteral("BuscarPathProgramaArreglo"), args);
  const db::Variant& answer = args[4];
  // The answer may be an array or a single value. For an array the first element is read at its
  // lower bound, which need not be 0.
  const QString list = answer.isArray() ? answer.at(answer.lowBound()).toDisplayString() : answer.toDisplayString();
  // Targets match the labels by position, in the order of kHelpPrograms: in "a,b,c", a goes to
  // Label9, b to Label1 and c to Label7. split() keeps empty parts, so "a,,c" still gives c to
  // Label7, and an empty answer gives one empty target.
  const QStringList targets = list.split(QLatin1Char(','));
  std::vector<db::Variant> items;
  for (const QString& target : targets) items.emplace_back(target);
  ZInfoAyuda1->AsignarEventosMouseDown({Label9, Label1, Label7}, db::Variant::arrayOf(items));
  // The two lists are separated by semicolons and pair by position, so cod_empl goes with COD_EMPL
  // and nro_cont with NRO_CONT. The third link needs both lists because its names differ: RMT_ANIV
  // against RMT_NIVE.
  ZInfoAyuda1->CrearLlavesInformacion(QStringLiteral("cod_empl;nro_cont"), QStringLiteral("COD_EMPL;NRO_CONT"), Label9);
  ZInfoAyuda1->CrearLlavesInformacion(QStringLiteral("cod_empl"), QStringLiteral("COD_EMPL"), Label1);
  ZInfoAyuda1->CrearLlavesInformacion(QStringLiteral("RMT_ANIV"), QStringLiteral("RMT_NIVE"), Label7);
}

void TFrmNmVorel::showPhotoFileControls() {
  // Handles visibility only. Whether ExpFoto can be pressed is decided separately by
  // showEntryMode(), so the button may be visible and disabled.
  for (QWidget* control : std::initializer_list<QWidget*>{DBEdit2, LblRutFofi, ExpFoto})
    control->setVisible(gBoDigiDian);
}

// ---- lookup lists ----

QStringList TFrmNmVorel::personListStatement(std::int16_t company) {
  // The columns must stay in the order of the titles set in wireLookups(). The rows are contracts,
  // not persons: someone with two active contracts appears twice, and someone with none does not
  // appear.
  return {QStringLiteral("SELECT B.NRO_CONT, A.COD_EMPL, A.NOM_EMPL, A.APE_EMPL"),
          QStringLiteral("  FROM BI_EMPLE A, NM_CONTR B"),
          QStringLiteral(" WHERE A.COD_EMPR = B.COD_EMPR AND"),
          QStringLiteral("       A.COD_EMPL = B.COD_EMPL AND"),
          QStringLiteral("       A.COD_EMPR = ") + QString::number(company) + QStringLiteral(" AND"),
          QStringLiteral("       B.IND_ACTI = 'A'")};
}

QStringList TFrmNmVorel::unitListStatement(std::int16_t company) {
  // The join needs all five columns, company, tree id, tree code, level code and level number.
  // Without one of them a unit could match several names and be listed more than once.
  return {QStringLiteral("SELECT A.COD_ARBO, A.IDE_ARBO, A.RMT_ANIV, B.NOM_NIVE"),
          QStringLiteral("  FROM GN_ANIVE A, GN_NIVEL B"),
          QStringLiteral(" WHERE A.COD_EMPR = B.COD_EMPR AND"),
          QStringLiteral("       A.IDE_ARBO = B.IDE_ARBO AND"),
          QStringLiteral("       A.COD_ARBO = B.COD_ARBO AND"),
          QStringLiteral("       A.COD_NIVE = B.COD_NIVE AND"),
          QStringLiteral("       A.NUM_NIVE = B.NUM_NIVE AND"),
          QStringLiteral("       A.COD_EMPR = ") + QString::number(company)};
}

void TFrmNmVorel::ZPFCodEmplClick() {
  // Built at each press, so the list follows the company chosen at that moment. The statement has
  // to be set before the list opens.
  ZPFCodEmpl->setSQL(personListStatement(ui::application().tag()));
  lookupList().AbrirCaptura(*ZPFCodEmpl);
}

void TFrmNmVorel::ZPFRmtNiveClick() {
  ZPFRmtNive->setSQL(unitListStatement(ui::application().tag()));
  lookupList().AbrirCaptura(*ZPFRmtNive);
}

}  // namespace zentio::cardrequest
