/*
 * Stores the definition of a graph as JSON and computes its table from a dataset. toJson and
 * fromJson must agree on the keys and on the two name lists below, which stand for the enum
 * values. computeGraph goes through the records once, gathers a sum and a count for each pair of
 * series and category, and then turns them into values[series][category] for the plan's function.
 * Field labels travel inside the plan, so description can word it without the dataset.
 */
#include "graph_plan.h"

#include "db/dataset.h"
#include "db/field.h"
#include "util/exceptions.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace zentio::addins {

namespace {

// The position of each name is the number of its enum value, used both ways. The lists and the
// enums must keep the same order, and a renamed entry would make plans already written unreadable.
const char* const kKinds[] = {"BARRAS", "LINEAS", "TORTA"};
const char* const kFunctions[] = {"SUMA", "CUENTA", "PROMEDIO"};

// The comparison is exact, case included. A name outside the list, or an empty one from a missing
// key, raises instead of falling back to a default.
template <typename Enum, std::size_t N>
Enum fromName(const QString& name, const char* const (&names)[N]) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == QLatin1String(names[i])) return static_cast<Enum>(i);
  }
  throw Exception(QStringLiteral("La definición de la gráfica no es válida: ") + name);
}

// Null and blank values share one text, so they fall into the same category instead of making two.
QString categoryText(const db::Field& field) {
  if (field.isNull()) return QStringLiteral("(Sin valor)");
  const QString text = field.displayText().trimmed();
  return text.isEmpty() ? QStringLiteral("(Sin valor)") : text;
}

// Gives a text its position, adding it on first sight. Categories and series therefore follow the
// order in which the records first show them, not the alphabet.
int indexOf(QStringList& list, const QString& text) {
  qsizetype at = list.indexOf(text);
  if (at < 0) {
    list << text;
    at = list.size() - 1;
  }
  return static_cast<int>(at);
}

}  // namespace

QString functionCaption(GraphFunction function) {
  switch (function) {
    case GraphFunction::Sum: return QStringLiteral("Suma");
    case GraphFunction::Count: return QStringLiteral("Cuenta");
    case GraphFunction::Average: return QStringLiteral("Promedio");
  }
  return {};
}

QString kindCaption(GraphKind kind) {
  switch (kind) {
    case GraphKind::Bars: return QStringLiteral("Barras");
    case GraphKind::Lines: return QStringLiteral("Líneas");
    case GraphKind::Pie: return QStringLiteral("Torta");
  }
  return {};
}

QByteArray GraphPlan::toJson() const {
  QJsonArray offered;
  for (const GraphField& f : fields) {
    offered.append(QJsonObject{{"campo", f.name}, {"titulo", f.label}, {"numerico", f.numeric}});
  }
  const QJsonObject plan{{"version", 1},
                         {"nombre", name},
                         {"tipo", QLatin1String(kKinds[static_cast<int>(kind)])},
                         {"funcion", QLatin1String(kFunctions[static_cast<int>(function)])},
                         {"valor", value},
                         {"grupo", group},
                         {"serie", split},
                         {"campos", offered}};
  return QJsonDocument(plan).toJson(QJsonDocument::Compact);
}

GraphPlan GraphPlan::fromJson(const QByteArray& json) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(json, &error);
  // A missing version reads as 0 and is refused like any other number but 1.
  if (error.error != QJsonParseError::NoError || !document.isObject() ||
      document.object().value(QLatin1String("version")).toInt() != 1) {
    throw Exception(QStringLiteral("La definición de la gráfica no es válida."));
  }
  const QJsonObject o = document.object();
  GraphPlan plan;
  plan.name = o.value(QLatin1String("nombre")).toString();
  plan.kind = fromName<GraphKind>(o.value(QLatin1String("tipo")).toString(), kKinds);
  plan.function = fromName<GraphFunction>(o.value(QLatin1String("funcion")).toString(), kFunctions);
  // Absent text keys give empty strings without an error here; computeGraph is what raises if a
  // needed field is not in the dataset.
  plan.value = o.value(QLatin1String("valor")).toString();
  plan.group = o.value(QLatin1String("grupo")).toString();
  plan.split = o.value(QLatin1String("serie")).toString();
  const QJsonArray offered = o.value(QLatin1String("campos")).toArray();
  plan.fields.reserve(static_cast<std::size_t>(offered.size()));
  for (const auto& v : offered) {
    const QJsonObject f = v.toObject();
    plan.fields.push_back({f.value(QLatin1String("campo")).toString(), f.value(QLatin1String("titulo")).toString(),
                           f.value(QLatin1String("numerico")).toBool()});
  }
  return plan;
}

// The pointer leads into the plan's own list, so it holds only while that list is unchanged. Null
// means the plan does not offer the field.
const GraphField* GraphPlan::field(const QString& fieldName) const {
  for (const GraphField& f : fields) {
    if (f.name.compare(fieldName, Qt::CaseInsensitive) == 0) return &f;
  }
  return nullptr;
}

QString GraphPlan::description() const {
  // A field the plan does not offer is shown by its plain name. With labels Valor, Ciudad and Mes,
  // a sum with a split reads "Suma de Valor por Ciudad y Mes".
  const auto label = [this](const QString& fieldName) {
    const GraphField* f = field(fieldName);
    return f ? f->label : fieldName;
  };
  QString text =
      functionCaption(function) + QStringLiteral(" de ") + label(value) + QStringLiteral(" por ") + label(group);
  if (!split.isEmpty()) text += QStringLiteral(" y ") + label(split);
  return text;
}

std::vector<GraphField> offeredFields(const db::DataSet& dataSet) {
  std::vector<GraphField> fields;
  fields.reserve(static_cast<std::size_t>(dataSet.fieldCount()));
  for (int i = 0; i < dataSet.fieldCount(); ++i) {
    const db::Field& f = dataSet.field(i);
    // Blobs and hidden fields are not offered for a graph.
    if (!f.visible() || f.isBlob()) continue;
    fields.push_back({f.fieldName(), f.displayLabel(), f.isNumeric()});
  }
  return fields;
}

// The fields are checked before any record is read, so a plan that does not fit the dataset raises
// without moving its cursor. An inactive dataset gives a table with no categories.
GraphData computeGraph(const GraphPlan& plan, db::DataSet& dataSet) {
  const auto require = [&dataSet](const QString& name) -> db::Field& {
    db::Field* f = dataSet.findField(name);
    if (!f) throw Exception(QStringLiteral("El campo %1 de la gráfica no está en los datos de la pantalla.").arg(name));
    return *f;
  };
  db::Field& value = require(plan.value);
  db::Field& group = require(plan.group);
  db::Field* split = plan.split.isEmpty() ? nullptr : &require(plan.split);
  // Counting needs only to know whether a value is null, so it accepts any type; sum and average
  // need numbers.
  if (!value.isNumeric() && plan.function != GraphFunction::Count) {
    throw Exception(QStringLiteral("Funcionalidad No Aplica Para Este Tipo de Dato!!!"));
  }

  GraphData data;
  struct Cell {
    double sum = 0;
    std::int64_t count = 0;
  };
  // Keyed by series and category. A map is used because the size of the table is known only after
  // the last record.
  std::map<std::pair<int, int>, Cell> cells;
  if (dataSet.active()) {
    db::ControlsDisabled quiet(dataSet);
    db::BookmarkKeeper keep(dataSet);
    for (dataSet.first(); !dataSet.eof(); dataSet.next()) {
      const int c = indexOf(data.categories, categoryText(group));
      const int s = split ? indexOf(data.series, categoryText(*split)) : 0;
      Cell& cell = cells[{s, c}];
      // The category and series were already listed above, so a record with a null value still
      // shows its category, but adds to neither the sum nor the count.
      if (value.isNull()) continue;
      ++cell.count;
      if (value.isNumeric()) cell.sum += value.asFloat();
    }
  }
  // Without a split every record went to series 0, which gets its name here, after the loop. It is
  // added even when there were no records.
  if (!split) data.series << plan.description();
  // Pairs that no record had keep this 0, so each series has a value for every category.
  data.values.assign(static_cast<std::size_t>(data.series.size()),
                     std::vector<double>(static_cast<std::size_t>(data.categories.size()), 0.0));
  for (const auto& [at, cell] : cells) {
    // Values 10, null and 20 give a sum of 30 and a count of 2, so the average is 15 and not 10. A
    // pair with only nulls has count 0 and gives 0 instead of dividing by zero.
    double result = cell.sum;
    if (plan.function == GraphFunction::Count) result = static_cast<double>(cell.count);
    if (plan.function == GraphFunction::Average) result = cell.count ? cell.sum / static_cast<double>(cell.count) : 0;
    data.values[static_cast<std::size_t>(at.first)][static_cast<std::size_t>(at.second)] = result;
  }
  return data;
}

}  // namespace zentio::addins
