/*
 * Turns labels into links to other programs, library functions or web pages, filtered by the
 * record on screen. The Asignar methods pair labels with targets in links_ and install this object
 * as their event filter, which colours a label under the mouse and opens its link on a press. The
 * condition comes from the data set behind the label's buddy edit, through the key pairs in keys_
 * when CrearLlavesInformacion gave the label some, else through the edit's own field. Replacing
 * the links leaves keys_ as it is.
 */
#include "framework/tzinfoayuda.h"

#include "db/dataset.h"
#include "db/field.h"
#include "ui/controls/tdbedit.h"
#include "ui/controls/tlabel.h"
#include "ui/grid/grid_links.h"
#include "ui/services/application.h"
#include "ui/services/external_programs.h"
#include "ui/services/suite_library.h"

#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPalette>

namespace zentio::framework {

namespace {

// Doubling the quotes keeps the value one literal: a'b becomes 'a''b'.
QString quoted(const QString& text) {
  QString literal = text;
  literal.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + literal + QLatin1Char('\'');
}

// A value as the statement text of the target program reads it: numbers always with a point.
QString valueText(const db::Field& field) {
  switch (field.dataType()) {
    case db::FieldType::SmallInt:
    case db::FieldType::Integer:
    case db::FieldType::LargeInt: return QString::number(field.asLargeInt());
    case db::FieldType::Float:
    case db::FieldType::Currency:
    // Seventeen significant digits are enough to read the same double back; 2.5 still gives "2.5".
    case db::FieldType::BCD: return QString::number(field.asFloat(), 'g', 17);
    default: return field.asString();
  }
}

// Accepts zero-based bounds with one entry per label: three labels need 0 to 2, and 1 to 3 is
// refused.
bool inRangeForLabels(const db::Variant& array, std::size_t labels) {
  return array.isArray() && array.highBound() - array.lowBound() + 1 == static_cast<int>(labels) &&
         array.highBound() == static_cast<int>(labels) - 1;
}

void setTextColor(QLabel& label, const QColor& color) {
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  label.setPalette(palette);
}

}  // namespace

TZInfoAyuda::TZInfoAyuda(QObject* owner) : QObject(owner) {
  callLibrary = [](const TInfoAyudaControls& link, const QString& exportName, const QString& condition) {
    try {
      ui::SuiteLibrary library(link.Path, ui::SuiteLibrary::Lifetime::ForCall);
      // Kept in a variable because constData points into it. The two texts are lent in the same
      // way, for the length of the call.
      const QByteArray name = exportName.toLatin1();
      library.call<void(quintptr, const char16_t*, const char16_t*)>(
          name.constData(), link.HandleTareas, reinterpret_cast<const char16_t*>(link.Parametros.utf16()),
          reinterpret_cast<const char16_t*>(condition.utf16()));
    } catch (const ui::ESuiteLibraryError&) {
      // A link whose library is missing does nothing, as every link action reports no errors.
    }
  };
}

TZInfoAyuda::~TZInfoAyuda() {
  clearLinks();
}

// Undoes what prepareLinks and the hover colouring did; an empty palette makes the label inherit
// its colours again. The destructor needs this because labels may outlive this object.
void TZInfoAyuda::clearLinks() {
  for (const TInfoAyudaControls& link : links_) {
    if (!link.ObjetoLabel) continue;
    link.ObjetoLabel->removeEventFilter(this);
    link.ObjetoLabel->unsetCursor();
    link.ObjetoLabel->setPalette(QPalette());
  }
  links_.clear();
}

// An array of another shape is refused before clearLinks, so the present links then stay. A widget
// that is no TLabel is skipped without shifting the targets of the others. The empty parameters
// make abrirEnlace treat the target as a program or a page, not as a library.
void TZInfoAyuda::AsignarEventosMouseDown(const std::vector<QWidget*>& labels, const db::Variant& targets) {
  if (!inRangeForLabels(targets, labels.size())) return;
  clearLinks();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto* label = qobject_cast<QLabel*>(labels[i]);
    if (!dynamic_cast<ui::TLabel*>(labels[i]) || !label) continue;
    links_.push_back({label, targets.at(targets.lowBound() + static_cast<int>(i)).toString(), QString(), 0});
  }
  prepareLinks();
}

void TZInfoAyuda::AsignarEventosMouseDownDLL(const std::vector<QWidget*>& labels, quintptr pHandleTareas,
                                             const db::Variant& entries) {
  if (!inRangeForLabels(entries, labels.size())) return;
  clearLinks();
  for (std::size_t i = 0; i < labels.size(); ++i) {
    // An entry that is not a (target, parameters) pair is skipped like any other error of one entry.
    try {
      auto* label = qobject_cast<QLabel*>(labels[i]);
      if (!dynamic_cast<ui::TLabel*>(labels[i]) || !label) continue;
      const db::Variant& entry = entries.at(entries.lowBound() + static_cast<int>(i));
      if (!entry.isArray()) continue;
      const db::Variant& target = entry.at(entry.lowBound());
      if (target.isEmptyOrNull()) continue;
      // An error in reading either part is thrown before push_back runs, so no half-filled link is
      // left behind.
      links_.push_back({label, target.toString(), entry.at(entry.lowBound() + 1).toString(), pHandleTareas});
    } catch (const std::exception&) {
      continue;
    }
  }
  prepareLinks();
}

void TZInfoAyuda::prepareLinks() {
  for (const TInfoAyudaControls& link : links_) {
    if (!link.ObjetoLabel) continue;
    link.ObjetoLabel->setCursor(Qt::PointingHandCursor);
    link.ObjetoLabel->setAttribute(Qt::WA_Hover);
    link.ObjetoLabel->installEventFilter(this);
  }
}

void TZInfoAyuda::CrearLlavesInformacion(const QString& pStringCampos, const QString& pStringLlaves,
                                         QWidget* PLblInfo) {
  auto* label = qobject_cast<QLabel*>(PLblInfo);
  if (!dynamic_cast<ui::TLabel*>(PLblInfo) || !label) return;
  // Pairs go by position: "A;B" with "C;D" gives "A,C;B,D;". Empty names are dropped before
  // pairing, and names beyond the shorter list are ignored. A later call for the same label
  // replaces its text.
  const QStringList targets = pStringCampos.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  const QStringList sources = pStringLlaves.split(QLatin1Char(';'), Qt::SkipEmptyParts);
  QString pairs;
  for (qsizetype i = 0; i < std::min(targets.size(), sources.size()); ++i)
    pairs += targets[i].trimmed() + QLatin1Char(',') + sources[i].trimmed() + QLatin1Char(';');
  for (auto& [keyLabel, text] : keys_) {
    if (keyLabel == label) {
      text = pairs;
      return;
    }
  }
  keys_.emplace_back(label, pairs);
}

QString TZInfoAyuda::ListaObjetosLLaves(const QLabel* label) const {
  for (const auto& [keyLabel, text] : keys_)
    if (keyLabel == label) return text;
  return {};
}

const TInfoAyudaControls* TZInfoAyuda::linkOf(const QObject* label) const {
  for (const TInfoAyudaControls& link : links_)
    if (link.ObjetoLabel == label) return &link;
  return nullptr;
}

db::DataSet* TZInfoAyuda::dataSetOf(const QLabel* label) const {
  const auto* edit = dynamic_cast<const ui::TDBEdit*>(label ? label->buddy() : nullptr);
  if (!edit || !edit->dataSource()) return nullptr;
  return edit->dataSource()->dataSet();
}

// Gives one of two forms: from key pairs the bare comparisons, from the edit's own field one
// comparison with a leading AND. Without an open data set, or with a null field in the second
// form, the text is empty.
QString TZInfoAyuda::condicion(const QLabel* label) const {
  db::DataSet* dataSet = dataSetOf(label);
  if (!dataSet || !dataSet->active()) return {};
  const QString keys = ListaObjetosLLaves(label);
  if (!keys.isEmpty()) {
    // With "A,C;B,D;", the number 5 in C and the text x in D, the parts joined are A = 5 and
    // UPPER(B) = UPPER ('x'). An unknown source field just leaves its comparison out.
    QStringList parts;
    for (const QString& pair : keys.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString target = pair.section(QLatin1Char(','), 0, 0);
      const db::Field* source = dataSet->findField(pair.section(QLatin1Char(','), 1));
      if (!source) continue;
      if (source->isNull()) {
        // Without its company or another small code the target cannot be filtered at all.
        if (source->dataType() == db::FieldType::SmallInt) return {};
        parts << target + QStringLiteral(" = ") + (source->isText() ? QStringLiteral("'0'") : QStringLiteral("0"));
      } else if (source->isText()) {
        parts << QStringLiteral(" UPPER(") + target + QStringLiteral(") = UPPER (") +
                     quoted(source->asString().trimmed()) + QLatin1Char(')');
      } else {
        parts << target + QStringLiteral(" = ") + valueText(*source);
      }
    }
    return parts.join(QStringLiteral(" AND "));
  }
  // The label and its buddy exist here, since dataSetOf found a data set through them.
  const auto* edit = dynamic_cast<const ui::TDBEdit*>(label->buddy());
  const db::Field* field = edit ? edit->field() : nullptr;
  if (!field || field->isNull()) return {};
  if (field->isText())
    return QStringLiteral("AND UPPER(") + field->fieldName() + QStringLiteral(") = UPPER(") +
           quoted(field->asString().trimmed()) + QLatin1Char(')');
  return QStringLiteral("AND ") + field->fieldName() + QStringLiteral(" = ") + valueText(*field);
}

// The function's name is F plus the file name without its last extension: "C:\dir\Abc.dll" gives
// "FAbc". The backslashes are turned because QFileInfo takes them as separators on Windows only.
QString TZInfoAyuda::exportNameFor(const QString& target) {
  QString path = target;
  path.replace(QLatin1Char('\\'), QLatin1Char('/'));
  return QLatin1Char('F') + QFileInfo(path).completeBaseName();
}

void TZInfoAyuda::abrirEnlace(const TInfoAyudaControls& link) const {
  const QString condition = condicion(link.ObjetoLabel);
  if (!ui::gridlinks::isWebTarget(link.Path)) {
    // The parameters decide: a link that has some calls a library, one without is started as a
    // program, whichever method created it.
    if (!link.Parametros.isEmpty()) {
      if (callLibrary) callLibrary(link, exportNameFor(link.Path), condition);
      return;
    }
    // The target program is started directly with the condition as one argument: no shell reads it, so a
    // record's value cannot change what runs. Its failures are not reported.
    ui::ExternalPrograms::start(link.Path, {condition});
    return;
  }
  // The application's tag is the default company; a non-null COD_EMPR in the label's data set
  // takes precedence.
  QString company = QString::number(ui::application().tag());
  if (db::DataSet* dataSet = dataSetOf(link.ObjetoLabel)) {
    const db::Field* field = dataSet->findField(QStringLiteral("COD_EMPR"));
    if (field && !field->isNull()) company = QString::number(field->asInteger());
  }
  ui::ExternalPrograms::openUrl(ui::gridlinks::webTarget(link.Path, company, condition));
}

// Enter and Leave are passed on after the colouring, while a press of any mouse button opens the
// link and is consumed.
bool TZInfoAyuda::eventFilter(QObject* watched, QEvent* event) {
  // A label being destroyed is only a QWidget by now (its events still come here): it is no link any more.
  if (!qobject_cast<QLabel*>(watched)) return QObject::eventFilter(watched, event);
  const TInfoAyudaControls* link = linkOf(watched);
  if (!link || !link->ObjetoLabel) return QObject::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::Enter: setTextColor(*link->ObjetoLabel, Qt::blue); break;
    // The colour comes from the default palette, not from what the label had before Enter.
    case QEvent::Leave: setTextColor(*link->ObjetoLabel, QPalette().color(QPalette::WindowText)); break;
    case QEvent::MouseButtonPress: {
      const TInfoAyudaControls copy = *link;  // the target may rebuild the links while it runs
      abrirEnlace(copy);
      return true;
    }
    default: break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace zentio::framework
