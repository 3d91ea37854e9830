#pragma once

// A graph as the user defines it and GN_DGRAF stores it (GRA_PLAN, as JSON): one numeric column summed, counted
// or averaged by one column of the selection and, optionally, split by a second; drawn as bars, lines or a pie.
// The plan keeps the fields the selection offered, so that a stored graph can be edited without its data.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace zentio::db {
class DataSet;
}

namespace zentio::addins {

enum class GraphKind { Bars, Lines, Pie };
enum class GraphFunction { Sum, Count, Average };

struct GraphField {
  QString name;
  QString label;
  bool numeric = false;
};

struct GraphPlan {
  QString name;
  GraphKind kind = GraphKind::Bars;
  GraphFunction function = GraphFunction::Sum;
  QString value;  // the numeric field
  QString group;  // the categories
  QString split;  // the series; empty: one series
  std::vector<GraphField> fields;

  QByteArray toJson() const;
  // Raises when the text is no stored graph.
  static GraphPlan fromJson(const QByteArray& json);
  const GraphField* field(const QString& fieldName) const;
  // "Suma de Valor por Unidad" (and " y Tipo").
  QString description() const;
};

// The visible fields of a dataset as a plan offers them.
std::vector<GraphField> offeredFields(const db::DataSet& dataSet);

// The values of a plan over the records a dataset holds: values[series][category], categories and series in the
// order their values first appear.
struct GraphData {
  QStringList categories;
  QStringList series;
  std::vector<std::vector<double>> values;
  bool operator==(const GraphData&) const = default;
};

// Raises when a field of the plan is not in the dataset. The dataset's cursor and screen are left as they were.
GraphData computeGraph(const GraphPlan& plan, db::DataSet& dataSet);

QString functionCaption(GraphFunction function);
QString kindCaption(GraphKind kind);

}  // namespace zentio::addins
