/*
 * Edits one graph plan and draws it as it changes. The combo boxes and plan_ mirror each other:
 * fillChoices puts the plan into the controls, readChoices copies the controls back, and redraw
 * computes data_ from the plan and the dataset and gives the view a new chart. The constructor
 * needs them in that order, after buildControls. Saving and exporting read the controls again
 * before they use the plan. The store and the dataset are borrowed and must outlive the form.
 */
#include "tfrmgrafica.h"

#include "graph_chart.h"

#include "db/dataset.h"
#include "dialogs/dialogs.h"
#include "util/exceptions.h"

#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zentio::addins {

namespace {

const QString kCaption = QStringLiteral("ZentiO - Gráficas");

QComboBox* combo(QWidget* parent, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(QString::fromLatin1(name));
  return box;
}

QPushButton* button(QWidget* parent, const QString& caption, const char* name) {
  auto* b = new QPushButton(caption, parent);
  b->setObjectName(QString::fromLatin1(name));
  // Push buttons in a QDialog are auto-default, so without this Enter in the name field would
  // press one of them.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

TFrmGrafica::TFrmGrafica(QWidget* parent, GraphStore& store, db::DataSet* dataSet, GraphPlan plan, int number)
    : QDialog(parent), store_(store), dataSet_(dataSet), plan_(std::move(plan)), number_(number) {
  setObjectName(QStringLiteral("FrmGrafica"));
  setWindowTitle(kCaption);
  // An active dataset replaces the fields kept in a stored plan, so the choices match the records
  // at hand. Otherwise the stored fields fill the combo boxes.
  if (dataSet_ && dataSet_->active()) plan_.fields = offeredFields(*dataSet_);
  buildControls();
  fillChoices();
  // The combo boxes may have settled on something other than the plan, as with a new graph or a
  // field that is no longer offered, so the plan is read back before the first drawing.
  readChoices();
  redraw();
}

void TFrmGrafica::buildControls() {
  auto* form = new QFormLayout;
  EdtNombre = new QLineEdit(this);
  EdtNombre->setObjectName(QStringLiteral("EdtNombre"));
  EdtNombre->setMaxLength(50);
  CmbValor = combo(this, "CmbValor");
  CmbFuncion = combo(this, "CmbFuncion");
  CmbGrupo = combo(this, "CmbGrupo");
  CmbSerie = combo(this, "CmbSerie");
  CmbTipo = combo(this, "CmbTipo");
  const auto row = [form, this](const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, this);
    // The & in a caption works as a keyboard shortcut only when the label has a buddy to give the
    // focus to.
    label->setBuddy(control);
    form->addRow(label, control);
  };
  row(QStringLiteral("&Nombre :"), EdtNombre);
  row(QStringLiteral("&Valor :"), CmbValor);
  row(QStringLiteral("&Función :"), CmbFuncion);
  row(QStringLiteral("&Agrupar por :"), CmbGrupo);
  row(QStringLiteral("&Series por :"), CmbSerie);
  row(QStringLiteral("&Tipo :"), CmbTipo);

  ChvGrafica = new QChartView(this);
  ChvGrafica->setObjectName(QStringLiteral("ChvGrafica"));
  ChvGrafica->setRenderHint(QPainter::Antialiasing);
  ChvGrafica->setMinimumSize(520, 360);
  LblSinDatos = new QLabel(QStringLiteral("La gráfica se dibuja sobre los registros de la pantalla al abrirla."), this);
  LblSinDatos->setObjectName(QStringLiteral("LblSinDatos"));
  // Exactly one of the chart and the notice is shown, and the export buttons follow the chart.
  const bool withData = dataSet_ != nullptr;
  ChvGrafica->setVisible(withData);
  LblSinDatos->setVisible(!withData);

  BtnGuardar = button(this, QStringLiteral("&Guardar"), "BtnGuardar");
  BtnPng = button(this, QStringLiteral("Exportar &PNG"), "BtnPng");
  BtnPdf = button(this, QStringLiteral("Exportar P&DF"), "BtnPdf");
  BtnCerrar = button(this, QStringLiteral("&Cerrar"), "BtnCerrar");
  BtnPng->setEnabled(withData);
  BtnPdf->setEnabled(withData);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(BtnGuardar);
  buttons->addWidget(BtnPng);
  buttons->addWidget(BtnPdf);
  buttons->addStretch();
  buttons->addWidget(BtnCerrar);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(ChvGrafica, 1);
  layout->addWidget(LblSinDatos);
  layout->addLayout(buttons);

  for (QComboBox* box : {CmbValor, CmbFuncion, CmbGrupo, CmbSerie, CmbTipo}) {
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
      // Adding the first item to an empty combo box already changes its index. Without this test
      // fillChoices would trigger readChoices halfway and overwrite the plan with the choices of
      // half-filled boxes.
      if (filling_) return;
      guarded([this] {
        readChoices();
        redraw();
      });
    });
  }
  // The name affects only the title, so the existing chart is retitled without computing the data
  // again.
  connect(EdtNombre, &QLineEdit::textChanged, this, [this] {
    plan_.name = EdtNombre->text();
    if (ChvGrafica->chart()) ChvGrafica->chart()->setTitle(chartTitle(plan_));
  });
  connect(BtnGuardar, &QPushButton::clicked, this, [this] { guarded([this] { save(); }); });
  connect(BtnPng, &QPushButton::clicked, this, [this] { guarded([this] { exportTo(false); }); });
  connect(BtnPdf, &QPushButton::clicked, this, [this] { guarded([this] { exportTo(true); }); });
  // The dialog answers Accepted once anything was stored, even if later choices were not saved.
  connect(BtnCerrar, &QPushButton::clicked, this, [this] { stored_ ? accept() : reject(); });
}

void TFrmGrafica::fillChoices() {
  filling_ = true;
  EdtNombre->setText(plan_.name);
  // This item carries an empty name, the same value an empty split has in the plan, so "no series"
  // is read and selected like any field.
  CmbSerie->addItem(QStringLiteral("(Ninguna)"), QString());
  for (const GraphField& f : plan_.fields) {
    // Only numeric fields can be the value; any field can serve as group or series.
    if (f.numeric) CmbValor->addItem(f.label, f.name);
    CmbGrupo->addItem(f.label, f.name);
    CmbSerie->addItem(f.label, f.name);
  }
  for (GraphFunction f : {GraphFunction::Sum, GraphFunction::Count, GraphFunction::Average}) {
    CmbFuncion->addItem(functionCaption(f), static_cast<int>(f));
  }
  for (GraphKind k : {GraphKind::Bars, GraphKind::Lines, GraphKind::Pie}) {
    CmbTipo->addItem(kindCaption(k), static_cast<int>(k));
  }
  const auto select = [](QComboBox* box, const QVariant& data) {
    // MatchFixedString compares as text and ignores case, so a field name stored in another case
    // is still found, and the enum numbers match through their digits. When nothing matches, the
    // box keeps its current item.
    const int at = box->findData(data, Qt::UserRole, Qt::MatchFixedString);
    if (at >= 0) box->setCurrentIndex(at);
  };
  if (!plan_.value.isEmpty()) select(CmbValor, plan_.value);
  // A new graph groups by the first field that is not the value.
  if (plan_.group.isEmpty() && CmbGrupo->count() > 1 && CmbGrupo->itemData(0) == CmbValor->currentData()) {
    // With the fields Valor (numeric) and Unidad, both boxes start on Valor; this moves the group
    // to Unidad.
    CmbGrupo->setCurrentIndex(1);
  }
  if (!plan_.group.isEmpty()) select(CmbGrupo, plan_.group);
  select(CmbSerie, plan_.split);
  select(CmbFuncion, static_cast<int>(plan_.function));
  select(CmbTipo, static_cast<int>(plan_.kind));
  filling_ = false;
}

// A combo box without items gives an empty string here, as CmbValor does when no field is numeric.
// redraw and save test for that.
void TFrmGrafica::readChoices() {
  plan_.name = EdtNombre->text();
  plan_.value = CmbValor->currentData().toString();
  plan_.group = CmbGrupo->currentData().toString();
  plan_.split = CmbSerie->currentData().toString();
  // The item data are the enum values that fillChoices put there, which is what makes the casts
  // valid.
  plan_.function = static_cast<GraphFunction>(CmbFuncion->currentData().toInt());
  plan_.kind = static_cast<GraphKind>(CmbTipo->currentData().toInt());
}

void TFrmGrafica::redraw() {
  if (!dataSet_ || plan_.value.isEmpty() || plan_.group.isEmpty()) return;
  // If this raises, data_ and the chart on view stay as they were.
  data_ = computeGraph(plan_, *dataSet_);
  // setChart takes ownership of the new chart and releases the old one to the caller, so it has to
  // be deleted here, and only after the view has let go of it.
  QChart* previous = ChvGrafica->chart();
  ChvGrafica->setChart(buildChart(plan_, data_));
  delete previous;
}

void TFrmGrafica::save() {
  readChoices();
  if (plan_.name.trimmed().isEmpty()) throw Exception(QStringLiteral("Escriba el nombre de la gráfica."));
  if (plan_.value.isEmpty() || plan_.group.isEmpty()) {
    throw Exception(QStringLiteral("Elija el valor y el campo por el que se agrupa la gráfica."));
  }
  // Number 0 means not stored yet. The number insert answers is kept, so a second save in the same
  // form asks for confirmation and updates that graph instead of adding another. If insert raises,
  // number_ stays 0 and the next attempt inserts again.
  if (number_ == 0) {
    number_ = store_.insert(plan_);
  } else {
    if (!ui::dialogs().confirm(QStringLiteral("Desea Guardar los cambios de la Gráfica?"), kCaption)) return;
    store_.update(number_, plan_);
  }
  stored_ = true;
  ui::dialogs().information(QStringLiteral("La gráfica \"%1\" fue guardada.").arg(plan_.name.trimmed()), kCaption);
}

// Writes data_ as the last redraw left it; the records are not read again.
void TFrmGrafica::exportTo(bool pdf) {
  if (!dataSet_) return;
  readChoices();
  const QString name = chartTitle(plan_);
  const std::optional<QString> path =
      ui::dialogs().saveFile({QStringLiteral("Exportar Gráfica"), QString(), name,
                              pdf ? QStringLiteral("Documento PDF|*.pdf") : QStringLiteral("Imagen PNG|*.png"),
                              pdf ? QStringLiteral("pdf") : QStringLiteral("png")});
  // No path or an empty one ends the export without a message.
  if (!path || path->isEmpty()) return;
  const bool written = pdf ? writePdf(plan_, data_, *path) : writePng(plan_, data_, *path);
  if (!written) throw Exception(QStringLiteral("No se pudo escribir el archivo %1").arg(*path));
}

// Work started by a signal goes through here because an exception must not escape from a slot into
// Qt's event loop. EAbort is caught first and ends the work silently; the other two handlers show
// their text.
void TFrmGrafica::guarded(const std::function<void()>& work) {
  try {
    work();
  } catch (const EAbort&) {
  } catch (const Exception& e) {
    ui::dialogs().message({e.message(), kCaption, ui::MessageIcon::Error, {ui::Button::Ok}});
  } catch (const std::exception& e) {
    ui::dialogs().message({QString::fromUtf8(e.what()), kCaption, ui::MessageIcon::Error, {ui::Button::Ok}});
  }
}

}  // namespace zentio::addins
