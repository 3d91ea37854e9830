/*
 * Turns a graph plan and its computed table into a Qt chart, and paints that chart to a PNG or PDF
 * file. buildChart makes either a pie, which has no axes, or bars or lines that share a category
 * axis and a value axis. Both writers go through paintChart, which builds a new chart at the
 * export size and scales it to the target. The table is read as values[series][category], so its
 * sizes must agree with the two name lists.
 */
#include "graph_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QGraphicsScene>
#include <QImage>
#include <QLineSeries>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPieSeries>
#include <QValueAxis>

#include <algorithm>
#include <memory>

namespace zentio::addins {

namespace {

// The series must already be in the chart when this is called, and the axes are added to it before
// being attached: Qt attaches an axis only to a series of the same chart.
void addCategoryAxes(QChart& chart, const GraphData& data, const QList<QAbstractSeries*>& series) {
  auto* categories = new QBarCategoryAxis(&chart);
  categories->append(data.categories);
  auto* values = new QValueAxis(&chart);
  double top = 0;
  for (const auto& row : data.values) {
    for (double v : row) top = std::max(top, v);
  }
  // The axis ends a tenth above the largest value, so a top of 200 gives 0 to 220. With no
  // positive value it runs from 0 to 1, since a range of 0 to 0 would have no height.
  values->setRange(0, top > 0 ? top * 1.1 : 1);
  values->setLabelFormat(QStringLiteral("%.2f"));
  chart.addAxis(categories, Qt::AlignBottom);
  chart.addAxis(values, Qt::AlignLeft);
  for (QAbstractSeries* s : series) {
    s->attachAxis(categories);
    s->attachAxis(values);
  }
}

// Drawn in a scene of its own, so the picture does not depend on any window on the screen.
void paintChart(const GraphPlan& plan, const GraphData& data, QPainter& painter, const QRectF& target) {
  QGraphicsScene scene;
  QChart* chart = buildChart(plan, data);
  // The scene takes ownership of the chart here and deletes it when it goes out of scope.
  scene.addItem(chart);
  chart->setGeometry(QRectF(QPointF(0, 0), QSizeF(kExportSize)));
  chart->setAnimationOptions(QChart::NoAnimation);
  scene.setSceneRect(chart->geometry());
  // The target may have other proportions than the export size, as a page does; the picture is
  // then fitted whole and not stretched.
  scene.render(&painter, target, scene.sceneRect(), Qt::KeepAspectRatio);
}

}  // namespace

QString chartTitle(const GraphPlan& plan) {
  return plan.name.trimmed().isEmpty() ? plan.description() : plan.name.trimmed();
}

QChart* buildChart(const GraphPlan& plan, const GraphData& data) {
  auto* chart = new QChart;
  chart->setTitle(chartTitle(plan));
  chart->setAnimationOptions(QChart::NoAnimation);
  const auto seriesCount = static_cast<std::size_t>(data.series.size());
  if (plan.kind == GraphKind::Pie) {
    auto* pie = new QPieSeries(chart);
    // A pie holds one slice for each pair of series and category. With a split the label names
    // both, as in "Norte / Enero"; without one the only series carries the plan's description,
    // which would just repeat on each slice.
    for (std::size_t s = 0; s < seriesCount; ++s) {
      for (qsizetype c = 0; c < data.categories.size(); ++c) {
        QString label = data.categories[c];
        if (!plan.split.isEmpty()) label += QStringLiteral(" / ") + data.series[static_cast<qsizetype>(s)];
        pie->append(label, data.values[s][static_cast<std::size_t>(c)]);
      }
    }
    pie->setLabelsVisible(true);
    chart->addSeries(pie);
    chart->legend()->setAlignment(Qt::AlignRight);
    return chart;
  }
  QList<QAbstractSeries*> series;
  if (plan.kind == GraphKind::Bars) {
    auto* bars = new QBarSeries(chart);
    for (std::size_t s = 0; s < seriesCount; ++s) {
      auto* set = new QBarSet(data.series[static_cast<qsizetype>(s)], bars);
      for (double v : data.values[s]) set->append(v);
      bars->append(set);
    }
    chart->addSeries(bars);
    series << bars;
  } else {
    for (std::size_t s = 0; s < seriesCount; ++s) {
      auto* line = new QLineSeries(chart);
      line->setName(data.series[static_cast<qsizetype>(s)]);
      // The category axis centres its categories on 0, 1, 2 and so on, so the category's index
      // serves as x and the point falls over its label.
      for (std::size_t c = 0; c < data.values[s].size(); ++c) line->append(static_cast<double>(c), data.values[s][c]);
      chart->addSeries(line);
      series << line;
    }
  }
  addCategoryAxes(*chart, data, series);
  chart->legend()->setAlignment(Qt::AlignBottom);
  return chart;
}

bool writePng(const GraphPlan& plan, const GraphData& data, const QString& path) {
  QImage image(kExportSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is saved.
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paintChart(plan, data, painter, QRectF(QPointF(0, 0), QSizeF(kExportSize)));
  }
  return image.save(path, "PNG");
}

bool writePdf(const GraphPlan& plan, const GraphData& data, const QString& path) {
  QPdfWriter writer(path);
  // The page must be set before painting begins, because a later change would not apply to the
  // page already started.
  if (!writer.setPageLayout(
          QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(10, 10, 10, 10)))) {
    return false;
  }
  writer.setTitle(chartTitle(plan));
  writer.setCreator(QStringLiteral("ZentiO"));
  QPainter painter;
  // The writer opens its file when painting begins, so a path that cannot be written shows up
  // here.
  if (!painter.begin(&writer)) return false;
  paintChart(plan, data, painter, QRectF(painter.viewport()));
  return painter.end();
}

}  // namespace zentio::addins
