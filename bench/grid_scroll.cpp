// The data grid over 100,000 records against a plain QTableView over a QStandardItemModel holding the same
// data, both built in this run on the offscreen platform. "Open" is filling the model (the grid: loading the
// dataset, which the grid reads in place) plus showing and painting the first page; "scroll" is moving one page
// down and painting it, averaged over many pages, the best of a few passes taken in turns. Prints the times and the
// ratios (grid / baseline; at or under 1 means the grid is no slower). "Cursor" moves the current record down one page,
// painting it after every move.

#include "db/client_dataset.h"
#include "db/data_source.h"
#include "ui/grid/tzentiodbgrid.h"

#include "measure.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QPixmap>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using namespace zentio::bench;

constexpr int kRecords = 100000;
constexpr int kPages = 200;
constexpr int kRounds = 5;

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

void showAndPaint(QTableView& view) {
  view.resize(900, 700);
  view.show();
  (void)view.viewport()->grab();
}

double scrollPages(QTableView& view) {
  QScrollBar* bar = view.verticalScrollBar();
  bar->setValue(0);
  (void)view.viewport()->grab();
  QElapsedTimer timer;
  timer.start();
  for (int page = 0; page < kPages; ++page) {
    bar->setValue(bar->value() + bar->pageStep());
    (void)view.viewport()->grab();
  }
  return msSince(timer) / kPages;
}

// The cursor moving down the rows of one page, the page painted after every move: the rows on screen stay the
// same, so the grid formats none of them again.
double repaintPage(QTableView& view, const std::function<void(int row)>& moveTo) {
  view.verticalScrollBar()->setValue(0);
  (void)view.viewport()->grab();
  const int rows = std::max(1, view.viewport()->height() / view.rowHeight(0) - 1);
  QElapsedTimer timer;
  timer.start();
  for (int move = 0; move < kPages; ++move) {
    moveTo(move % rows);
    (void)view.viewport()->grab();
  }
  return msSince(timer) / kPages;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const zentio::db::DataPacket packet = makePacket();
  // The baseline paints the very texts the grid shows (the fields' display texts), formatted beforehand.
  std::vector<QStringList> texts;
  std::vector<bool> numeric;
  {
    zentio::db::ClientDataSet formatter(QStringLiteral("Texts"));
    formatter.loadPacket(packet);
    texts.reserve(kRecords);
    for (int c = 0; c < formatter.fieldCount(); ++c) numeric.push_back(formatter.field(c).isNumeric());
    for (int r = 0; r < kRecords; ++r) {
      QStringList row;
      for (int c = 0; c < formatter.fieldCount(); ++c) row << formatter.displayTextAt(r, formatter.field(c));
      texts.push_back(std::move(row));
    }
  }

  QElapsedTimer timer;
  timer.start();
  QStandardItemModel standard(kRecords, static_cast<int>(packet.fields.size()));
  for (int r = 0; r < kRecords; ++r)
    for (int c = 0; c < static_cast<int>(packet.fields.size()); ++c) {
      auto* item = new QStandardItem(texts[static_cast<std::size_t>(r)][c]);
      // Numbers stand to the right, as in the grid.
      if (numeric[static_cast<std::size_t>(c)]) item->setTextAlignment(Qt::AlignVCenter | Qt::AlignRight);
      standard.setItem(r, c, item);
    }
  QTableView baseline;
  // The same fixed row height the grid uses, so both views lay out rows alike.
  baseline.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  baseline.verticalHeader()->setDefaultSectionSize(baseline.fontMetrics().height() + 6);
  baseline.setModel(&standard);
  showAndPaint(baseline);
  const double baselineOpen = msSince(timer);

  timer.restart();
  zentio::db::ClientDataSet ds(QStringLiteral("QryNmVorel"));
  ds.fieldDefs() = packet.fields;
  ds.loadPacket(packet);
  zentio::db::DataSource source(&ds);
  zentio::ui::TZentioDBgrid grid;
  grid.setDataSource(&source);
  showAndPaint(grid);
  const double gridOpen = msSince(timer);
  // On a busy machine one pass says little: the best of alternating passes over the same pages.
  double baselineScroll = 1e300;
  double gridScroll = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    baselineScroll = std::min(baselineScroll, scrollPages(baseline));
    gridScroll = std::min(gridScroll, scrollPages(grid));
  }

  double baselineRepaint = 1e300;
  double gridRepaint = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    baselineRepaint = std::min(
        baselineRepaint, repaintPage(baseline, [&](int row) { baseline.setCurrentIndex(standard.index(row, 0)); }));
    gridRepaint = std::min(gridRepaint, repaintPage(grid, [&](int row) { ds.setRecNo(row + 1); }));
  }

  std::printf("records: %d, pages scrolled: %d\n", kRecords, kPages);
  std::printf("open:   grid %8.2f ms   baseline %8.2f ms   ratio %.3f\n", gridOpen, baselineOpen,
              gridOpen / baselineOpen);
  std::printf("scroll: grid %8.3f ms/page baseline %8.3f ms/page ratio %.3f\n", gridScroll, baselineScroll,
              gridScroll / baselineScroll);
  std::printf("cursor down a page, repainted: grid %8.3f ms/move baseline %8.3f ms/move ratio %.3f\n", gridRepaint,
              baselineRepaint, gridRepaint / baselineRepaint);
  return 0;
}
