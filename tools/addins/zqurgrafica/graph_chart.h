#pragma once

// The chart of a graph on Qt Charts, and the chart written as a PNG picture or a PDF page.

#include "graph_plan.h"

#include <QSize>
#include <QString>

class QChart;

namespace zentio::addins {

// A new chart (the caller owns it) titled with the plan's name, or its description when it has none.
QChart* buildChart(const GraphPlan& plan, const GraphData& data);
QString chartTitle(const GraphPlan& plan);

// The chart drawn afresh at a fixed size; false when the file cannot be written.
inline constexpr QSize kExportSize{1200, 800};
bool writePng(const GraphPlan& plan, const GraphData& data, const QString& path);
bool writePdf(const GraphPlan& plan, const GraphData& data, const QString& path);

}  // namespace zentio::addins
