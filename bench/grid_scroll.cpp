// The data grid over 100,000 records against a plain QTableView over a QStandardItemModel holding the same
// data, both built in this run on the offscreen platform. "Open" is filling the model (the grid: loading the
// dataset, which the grid reads in place) plus showing and painting the first page; "scroll" is moving one page
// down and painting it, averaged over many pages. Prints the times and the ratios (grid / baseline; at or under
// 1 means the grid is no slower).

#include "db/client_dataset.h"
#include "db/data_source.h"
#include "ui/tzentiodbgrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <cstdio>
#include <functional>

namespace {

constexpr int kRecords = 100000;
constexpr int kPages = 200;

zentio::db::DataPacket makePacket() {
  using zentio::db::FieldType;
  using zentio::db::Variant;
  zentio::db::DataPacket packet;
  packet.fields = {{"RMT_SOLI", FieldType::Integer, 0, true, true},
                   {"COD_EMPL", FieldType::Float},
                   {"NOM_EMPL", FieldType::String, 40},
                   {"APE_EMPL", FieldType::String, 40},
                   {"GRU_SANG", FieldType::String, 2},
                   {"TIP_CARN", FieldType::String, 1},
                   {"NRO_CARN", FieldType::Integer},
                   {"ACT_HORA", FieldType::DateTime}};
  packet.rows.reserve(kRecords);
  for (int i = 0; i < kRecords; ++i)
    packet.rows.push_back({Variant(i + 1), Variant(1000000.0 + i), Variant(QStringLiteral("Nombre %1").arg(i)),
                           Variant(QStringLiteral("Apellido %1").arg(i)), Variant(i % 2 ? "AB" : "O"),
                           Variant(i % 3 ? "C" : "E"), Variant(i % 30000 + 1),
                           Variant(QDateTime(QDate(2020, 1, 1).addDays(i % 2000), QTime(8, 0).addMSecs(i * 997)))});
  return packet;
}

double msSince(const QElapsedTimer& timer) {
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

void showAndPaint(QTableView& view) {
  view.resize(900, 700);
  view.show();
  (void)view.viewport()->grab();
}

double scrollPages(QTableView& view) {
  QScrollBar* bar = view.verticalScrollBar();
  QElapsedTimer timer;
  timer.start();
  for (int page = 0; page < kPages; ++page) {
    bar->setValue(bar->value() + bar->pageStep());
    (void)view.viewport()->grab();
  }
  return msSince(timer) / kPages;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const zentio::db::DataPacket packet = makePacket();

  QElapsedTimer timer;
  timer.start();
  QStandardItemModel standard(kRecords, static_cast<int>(packet.fields.size()));
  for (int r = 0; r < kRecords; ++r)
    for (int c = 0; c < static_cast<int>(packet.fields.size()); ++c)
      standard.setItem(
          r, c,
          new QStandardItem(packet.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)].toDisplayString()));
  QTableView baseline;
  // The same fixed row height the grid uses, so both views lay out rows alike.
  baseline.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  baseline.verticalHeader()->setDefaultSectionSize(baseline.fontMetrics().height() + 6);
  baseline.setModel(&standard);
  showAndPaint(baseline);
  const double baselineOpen = msSince(timer);
  const double baselineScroll = scrollPages(baseline);
  baseline.hide();

  timer.restart();
  zentio::db::ClientDataSet ds(QStringLiteral("QryNmVorel"));
  ds.fieldDefs() = packet.fields;
  ds.loadPacket(packet);
  zentio::db::DataSource source(&ds);
  zentio::ui::TZentioDBgrid grid;
  grid.setDataSource(&source);
  showAndPaint(grid);
  const double gridOpen = msSince(timer);
  const double gridScroll = scrollPages(grid);

  std::printf("records: %d, pages scrolled: %d\n", kRecords, kPages);
  std::printf("open:   grid %8.2f ms   baseline %8.2f ms   ratio %.3f\n", gridOpen, baselineOpen,
              gridOpen / baselineOpen);
  std::printf("scroll: grid %8.3f ms/page baseline %8.3f ms/page ratio %.3f\n", gridScroll, baselineScroll,
              gridScroll / baselineScroll);
  return 0;
}
