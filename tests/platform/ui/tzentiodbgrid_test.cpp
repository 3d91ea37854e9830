// The data grid over a local dataset, rendered to an image: banded rows by record number, the focus row, marker
// columns, the colour actions and their saving, the cursor both ways, strict model bracketing, and title links.

#include "ui/grid/tzentiodbgrid.h"
#include "platform/ui/widget_fixture.h"
#include "ui/grid/dataset_table_model.h"
#include "ui/grid/grid_links.h"
#include "ui/services/application.h"
#include "ui/services/external_programs.h"
#include "ui/services/scripted_dialogs.h"
#include "util/ini_file.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QHeaderView>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zentio::ui {
namespace {

using testing::RequestTable;

// The plain colours that setBanding() puts into the grid, as they come out in the picture.
const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);

class GridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    grid.setObjectName(QStringLiteral("DBGFrm"));
    grid.setColumns({QStringLiteral("RMT_SOLI"), QStringLiteral("NOM_EMPL"), QStringLiteral("TIP_REGI")});
    grid.setDataSource(&table.source);
    grid.resize(600, 300);
    // Three columns of 150 pixels fit in the 600 of the grid, so the cells that the tests sample
    // or click are in view without scrolling.
    for (int c = 0; c < 3; ++c) grid.setColumnWidth(c, 150);
    grid.show();
    QApplication::setActiveWindow(&grid);
    // A failed ASSERT in SetUp keeps the test body from running; without an active window the
    // keyboard tests would fail for no clear reason.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
  }

  // The colour of a cell, sampled along its top edge, above the text.
  QColor cellColor(const QImage& shot, int row, int column) {
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    const QPoint inViewport(cell.center().x(), cell.top() + 2);
    // visualRect counts from the viewport, but the picture covers the whole grid with its header,
    // so the point has to be shifted.
    return QColor(shot.pixel(grid.viewport()->mapTo(&grid, inViewport)));
  }
  // Without the keyboard focus, so that no focus frame is drawn over the current cell.
  QImage render() {
    grid.clearFocus();
    QApplication::processEvents();
    return grid.grab().toImage();
  }
  // Odd record numbers take colour A, even ones B, and the current row F. The codes hold red in
  // the lowest byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of the usual web
  // notation.
  void setBanding() {
    grid.EstablecerColores(false, u'A', db::Variant(std::int32_t{0x0000FF}));
    grid.EstablecerColores(false, u'B', db::Variant(std::int32_t{0x00FF00}));
    grid.EstablecerColores(false, u'F', db::Variant(std::int32_t{0xFF0000}));
  }

  // Declared before the grid, so the grid is destroyed first and never holds a source that is
  // gone.
  RequestTable table{6};
  TZentioDBgrid grid;
};

TEST_F(GridTest, TitlesAreTheFieldLabels) {
  // The labelled field is added while the dataset is closed, and loading the records again brings
  // the label into the grid. Columns whose field has no label show the field's name.
  table.ds.close();
  table.ds.addField(QStringLiteral("NOM_EMPL"), db::FieldType::String, 20).setDisplayLabel(QStringLiteral("Nombres"));
  testing::loadRequests(table.ds, 6);
  EXPECT_EQ(grid.model()->columnCount(), 3);
  EXPECT_EQ(grid.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nombres"));
  EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("RMT_SOLI"));
  // Rows count from 0 and records from 1, so row 4 is person 5.
  EXPECT_EQ(grid.model()->data(grid.model()->index(4, 1)).toString(), QStringLiteral("Persona 5"));
}

// A title is never cut: a column narrower than its title grows to it, whether the title comes with the columns or
// with the records read again.
TEST_F(GridTest, EveryColumnIsAsWideAsItsTitle) {
  // A new grid, because the fixture's has its widths set by hand.
  TZentioDBgrid fresh;
  fresh.setColumns({QStringLiteral("RMT_SOLI"), QStringLiteral("NOM_EMPL"), QStringLiteral("TIP_REGI")});
  // Set before the source is connected, so this long title arrives together with the columns; the
  // second one, below, arrives with the records read again.
  table.ds.fieldByName(QStringLiteral("RMT_SOLI")).setDisplayLabel(QStringLiteral("Secuencial Solicitud"));
  fresh.setDataSource(&table.source);
  fresh.resize(600, 300);
  fresh.show();
  QHeaderView& header = *fresh.horizontalHeader();
  // The header leaves this margin on both sides of the text, so a section as wide as the bare text
  // would still cut it.
  const int margin = 2 * fresh.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  const auto titleWidth = [&](int column) {
    return header.fontMetrics().horizontalAdvance(fresh.model()->headerData(column, Qt::Horizontal).toString()) +
           margin;
  };
  EXPECT_GE(header.sectionSize(0), titleWidth(0));
  table.ds.close();
  table.ds.addField(QStringLiteral("NOM_EMPL"), db::FieldType::String, 20)
      .setDisplayLabel(QStringLiteral("Nombres y apellidos completos de la persona"));
  testing::loadRequests(table.ds, 6);
  ASSERT_EQ(fresh.model()->columnCount(), 3);
  EXPECT_GE(header.sectionSize(1), titleWidth(1));
}

// Record 3 is row 2. It would be red as an odd record, but the focus colour wins over the band, so
// the expected row colours run red, green, blue, green, red, green.
TEST_F(GridTest, RowsAreBandedByRecordNumberAndTheCurrentRowHasTheFocusColour) {
  setBanding();
  table.ds.setRecNo(3);
  const QImage shot = render();
  // Leaves the picture next to the test program, to be looked at when a colour check fails.
  shot.save(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tzentiodbgrid_banded.png")));
  const QColor expected[] = {kRed, kGreen, kBlue, kGreen, kRed, kGreen};
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 3; ++column)
      EXPECT_EQ(cellColor(shot, row, column), expected[row]) << "row " << row << " column " << column;
  // The text of the focus row changes with its background, to the palette's highlighted text
  // colour.
  EXPECT_EQ(grid.cellColors(2, 1).text, QApplication::palette().color(QPalette::HighlightedText));
}

// Both resets go through the same call with the letter G. With true, the two bands become the
// tooltip colour and the focus colour set before stays; with false, odd rows turn white, even rows
// take the tooltip colour and the focus row the palette's highlight.
TEST_F(GridTest, ColourResetsAndMarkerColumns) {
  const QColor info = QApplication::palette().color(QPalette::ToolTipBase);
  const QColor highlight = QApplication::palette().color(QPalette::Highlight);
  const QColor grey(128, 128, 128);
  struct Case {
    const char* name;
    bool pBoDefault;
    QColor odd, even, focus;
  };
  const Case cases[] = {{"Desactivar Colores", true, info, info, kBlue},
                        {"Colores Default", false, QColor(255, 255, 255), info, highlight}};
  // A colour set on a column covers bands and focus alike, so column 2 stays grey in all six rows,
  // including the current one.
  grid.setColumnColor(2, colors::clGray);
  table.ds.setRecNo(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set again for each case, so that each reset has colours to undo and does not start from the
    // result of the one before.
    setBanding();
    grid.EstablecerColores(c.pBoDefault, u'G');
    const QImage shot = render();
    EXPECT_EQ(cellColor(shot, 0, 0), c.odd);
    EXPECT_EQ(cellColor(shot, 1, 0), c.focus);
    EXPECT_EQ(cellColor(shot, 3, 1), c.even);
    EXPECT_EQ(cellColor(shot, 4, 1), c.odd);
    for (int row = 0; row < 6; ++row) EXPECT_EQ(cellColor(shot, row, 2), grey) << "row " << row;
  }
  // In the focus row the marker column keeps its own background, so its text keeps the normal
  // colour and not the highlighted one.
  EXPECT_EQ(grid.cellColors(1, 2).text, QApplication::palette().color(QPalette::Text));
}

// The link works both ways: moving the dataset moves the grid's current row, and a click on row 1
// makes record 2 current.
TEST_F(GridTest, CurrentRowFollowsTheDataSetAndClickingMovesIt) {
  setBanding();
  table.ds.last();
  EXPECT_EQ(grid.currentIndex().row(), 5);
  EXPECT_EQ(cellColor(render(), 5, 0), kBlue);

  const QRect cell = grid.visualRect(grid.model()->index(1, 1));
  QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(table.ds.recNo(), 2);
  const QImage shot = render();
  EXPECT_EQ(cellColor(shot, 1, 0), kBlue);
  // Row 5 lost the focus and goes back to its band: record 6 is even, so green.
  EXPECT_EQ(cellColor(shot, 5, 0), kGreen);
}

TEST_F(GridTest, TypingInTheGridEditsTheRecordThroughTheSource) {
  table.ds.setRecNo(2);
  grid.setFocus();
  grid.setCurrentIndex(grid.model()->index(1, 1));
  // The first key both starts the edit and becomes the first letter of the new text. It opens an
  // editor, which then holds the focus, so the keys that follow go to the focus widget and not to
  // the grid.
  QTest::keyClick(&grid, 'A');
  EXPECT_EQ(table.ds.state(), db::DataSetState::Edit);
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("na"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QApplication::processEvents();  // the editor commits on a queued call
  EXPECT_EQ(table.ds.fieldByName("NOM_EMPL").asString(), QStringLiteral("Ana"));
  table.ds.post();
  // valueAt counts rows from 0, so 1 is the record reached by setRecNo(2).
  EXPECT_EQ(table.ds.valueAt(1, table.ds.fieldByName("NOM_EMPL")).toString(), QStringLiteral("Ana"));

  // With automatic editing off, the same kind of key must leave the record in browse state.
  table.source.setAutoEdit(false);
  QTest::keyClick(&grid, 'B');
  EXPECT_EQ(table.ds.state(), db::DataSetState::Browse);
}

TEST_F(GridTest, MovingTheCursorNeverEditsTheRecordEvenWithEveryEditTrigger) {
  // The master form's grid opens its editor on every trigger; a move alone must leave the record unedited.
  grid.setEditTriggers(QAbstractItemView::AllEditTriggers);
  grid.setFocus();
  // The rows go forward, further forward and back to the start, so both directions are covered.
  for (int row : {1, 3, 0}) {
    grid.setCurrentIndex(grid.model()->index(row, 1));
    EXPECT_EQ(table.ds.state(), db::DataSetState::Browse) << "row " << row;
  }
  table.ds.last();
  EXPECT_EQ(table.ds.state(), db::DataSetState::Browse);
  // Shows that typing still starts an edit under these triggers, so the checks above do not pass
  // merely because the grid cannot edit.
  QTest::keyClick(&grid, 'Z');
  EXPECT_EQ(table.ds.state(), db::DataSetState::Edit);
  table.ds.cancel();
}

TEST_F(GridTest, ModelBracketsEveryChangeOfTheDataSet) {
  // The tester checks the model at each signal it sends, and in fatal mode it ends the program at
  // the first inconsistency, such as a row count that changes outside its bracketing signals.
  QAbstractItemModelTester tester(grid.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  int resets = 0;
  QObject::connect(grid.model(), &QAbstractItemModel::modelReset, [&] { ++resets; });
  struct Step {
    const char* name;
    std::function<void()> run;
    int rows;
  };
  // The steps build on each other and must keep their order. Starting from 6 rows: append 7,
  // cancel 6, insert 7, post still 7, delete 6, close 0, and loading again gives 5.
  const Step steps[] = {
      {"append", [&] { table.ds.append(); }, 7},
      {"cancel", [&] { table.ds.cancel(); }, 6},
      {"insert",
       [&] {
         table.ds.setRecNo(2);
         table.ds.insert();
       },
       7},
      {"post",
       [&] {
         table.ds.fieldByName("RMT_SOLI").setAsInteger(99);
         table.ds.post();
       },
       7},
      {"delete", [&] { table.ds.deleteRecord(); }, 6},
      {"close", [&] { table.ds.close(); }, 0},
      {"open", [&] { testing::loadRequests(table.ds, 5); }, 5},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.run();
    EXPECT_EQ(grid.model()->rowCount(), s.rows);
  }
  // Shows that changes were announced by resets at all.
  EXPECT_GT(resets, 0);
}

// The grid keeps the texts of the rows it painted; whatever changes a record's values or moves the rows shows
// on the next paint, as the dataset itself would show it.
TEST_F(GridTest, KeptCellTextsFollowEveryChangeOfTheRecords) {
  QAbstractItemModel& model = *grid.model();
  // Reads the texts through the model, which may answer from what it kept; the next helper asks
  // the dataset directly. The two lists must agree after each step.
  const auto shown = [&] {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) texts << model.data(model.index(r, 1)).toString();
    return texts;
  };
  const auto expected = [&] {
    QStringList texts;
    const db::Field& name = table.ds.fieldByName("NOM_EMPL");
    for (int r = 0; r < table.ds.recordCount(); ++r) texts << table.ds.displayTextAt(r, name);
    return texts;
  };
  // Leaves the record in edit state, so that each step decides whether to post or to cancel.
  const auto rename = [&](int recNo, const QString& text) {
    table.ds.setRecNo(recNo);
    table.ds.edit();
    table.ds.fieldByName("NOM_EMPL").setAsString(text);
  };
  struct Step {
    const char* name;
    std::function<void()> run;
  };
  const Step steps[] = {
      {"post",
       [&] {
         rename(3, QStringLiteral("Cambiado"));
         table.ds.post();
       }},
      {"cancel",
       [&] {
         rename(2, QStringLiteral("Descartado"));
         table.ds.cancel();
       }},
      {"insert",
       [&] {
         table.ds.setRecNo(2);
         table.ds.insert();
         table.ds.fieldByName("RMT_SOLI").setAsInteger(50);
         table.ds.fieldByName("NOM_EMPL").setAsString(QStringLiteral("Nuevo"));
         table.ds.post();
       }},
      {"delete",
       [&] {
         table.ds.setRecNo(1);
         table.ds.deleteRecord();
       }},
      {"while controls are disabled",
       [&] {
         // Controls stay disabled until this object goes out of scope at the end of the step,
         // after the post, so the grid has to catch up with a change it was not told about at the
         // time.
         db::ControlsDisabled quiet(table.ds);
         rename(4, QStringLiteral("Callado"));
         table.ds.post();
       }},
      {"display text handler, then a change of another record",
       [&] {
         // The handler changes how the names of all records are shown without changing one value.
         // Posting record 5 then has to refresh the other rows too, not just its own.
         table.ds.fieldByName("NOM_EMPL").OnGetText = [](db::Field& f, QString& text, bool) {
           text = f.asString().toUpper();
         };
         rename(5, QStringLiteral("Otro"));
         table.ds.post();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    // Paint first, so that the texts are kept, and move away from the rows the step changes.
    (void)grid.viewport()->grab();
    s.run();
    table.ds.last();
    (void)grid.viewport()->grab();
    EXPECT_EQ(shown(), expected());
  }
  // The one rename of this person was cancelled, so the capitals can come only from the handler; a
  // text kept from earlier would still read "Persona 2".
  EXPECT_TRUE(shown().contains(QStringLiteral("PERSONA 2")));
  // Fewer records than before: texts kept for rows that no longer exist must not show.
  testing::loadRequests(table.ds, 4);
  EXPECT_EQ(shown(), expected());
  EXPECT_EQ(shown().size(), 4);
}

TEST_F(GridTest, ColourMenuAsksThroughTheDialogsAndMarksTheChange) {
  // Stands in for the dialogs service while this test runs, so the colour actions ask the script
  // instead of opening a window.
  ScopedScriptedDialogs dialogs;
  // Owns the actions, which are found below by their object names.
  QObject owner;
  const QList<QAction*> actions = grid.createColorActions(&owner);
  QStringList texts;
  for (QAction* a : actions) texts << a->text();
  EXPECT_EQ(texts,
            (QStringList{"Color Foco", "Color Fila A", "Color Fila B", "Desactivar Colores", "Colores Default"}));
  EXPECT_FALSE(grid.colorsChanged());

  // Queued before the trigger, because the action asks for its colour at once.
  dialogs->answerColor(QColor(0, 128, 255));
  owner.findChild<QAction*>(QStringLiteral("ColorFilaA1"))->trigger();
  // The code has blue in the highest byte: 255 * 65536 + 128 * 256 + 0 = 16744448, which the file
  // below shows as $00FF8000.
  EXPECT_EQ(grid.colorFilaA(), ColorCode{16744448});
  EXPECT_TRUE(grid.colorsChanged());
  ASSERT_EQ(dialogs->requests().size(), 1u);
  EXPECT_EQ(dialogs->requests()[0].kind, RequestKind::SelectColor);

  dialogs->answerCancel();
  owner.findChild<QAction*>(QStringLiteral("ColorFoco1"))->trigger();
  // The cancelled dialog leaves the focus colour as it was.
  EXPECT_EQ(grid.colorFoco(), colors::clHighlight);

  QTemporaryDir dir;
  // The Version folder does not exist in the new temporary folder, so saving has to create it.
  util::IniFile ini(dir.filePath(QStringLiteral("Version/textos.ini")));
  grid.EstablecerColores(false, u'B', db::Variant(std::int32_t{16514043}));
  grid.saveColors(ini);
  // Read through a second object, so the checks see what reached the file and not what the first
  // one holds in memory.
  const util::IniFile saved(ini.fileName());
  EXPECT_EQ(saved.readString("GRILLA", "ColorFilaA"), QStringLiteral("$00FF8000"));
  EXPECT_EQ(saved.readString("GRILLA", "ColorFilaB"), QStringLiteral("$00FBFBFB"));
  // A system colour is saved by name and so keeps following the palette; a fixed colour is saved
  // as hex digits, 16514043 as $00FBFBFB.
  EXPECT_EQ(saved.readString("GRILLA", "ColorFoco"), QStringLiteral("clHighlight"));
}

// Replaces the two hooks through which programs are started and addresses opened with recorders,
// so the tests can check the exact arguments while nothing is launched.
class GridLinkTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    ExternalPrograms::startHook() = [this](const QString& program, const QStringList& args) {
      started << (QStringList{program} + args);
      // Reports success, so the grid carries on as if the program had started.
      return true;
    };
    ExternalPrograms::openUrlHook() = [this](const QString& address) {
      opened << address;
      return true;
    };
  }
  void TearDown() override {
    // The recorders hold a pointer to this fixture, so they must be gone before it is destroyed.
    ExternalPrograms::startHook() = saveStart;
    ExternalPrograms::openUrlHook() = saveUrl;
  }
  void rightClickTitle(int column) {
    // Ten pixels into the section, clear of its edge; the header accounts for scrolling in the
    // position it gives.
    const int x = grid.horizontalHeader()->sectionViewportPosition(column) + 10;
    QTest::mouseClick(grid.horizontalHeader()->viewport(), Qt::RightButton, {}, QPoint(x, 5));
  }

  // These initialisers run when the fixture is constructed, before SetUp replaces the hooks, so
  // they hold the real ones.
  std::function<bool(const QString&, const QStringList&)> saveStart = ExternalPrograms::startHook();
  std::function<bool(const QString&)> saveUrl = ExternalPrograms::openUrlHook();
  QList<QStringList> started;
  QStringList opened;
};

// Paths belong to fields by position. One path for two fields leaves the pairing open, so no link
// is made and a click on a title starts nothing; two for two turns the links on.
TEST_F(GridLinkTest, LinksAreCreatedOnlyWhenTheCountsMatch) {
  grid.CrearVinculos({"NOM_EMPL", "RMT_SOLI"}, db::Variant::arrayOf({db::Variant("zqu")}));
  EXPECT_FALSE(grid.vincular());
  rightClickTitle(1);
  EXPECT_TRUE(started.isEmpty());
  grid.CrearVinculos({"NOM_EMPL", "RMT_SOLI"}, db::Variant::arrayOf({db::Variant("zqu"), db::Variant("zqv")}));
  EXPECT_TRUE(grid.vincular());
  EXPECT_EQ(grid.paths(), (QStringList{"zqu", "zqv"}));
}

// The link's text is split into program and arguments and loses its .exe, and the condition
// follows as one last argument. A text field is compared in upper case with its quotes doubled, so
// O'Hara becomes O''Hara; a number is written plainly, as RMT_SOLI=1.
TEST_F(GridLinkTest, AProgramLinkPassesTheConditionAsOneArgument) {
  grid.CrearVinculos({"NOM_EMPL", "RMT_SOLI"},
                     db::Variant::arrayOf({db::Variant("ZBiEmple.exe -m"), db::Variant("/opt/zentio/znmcontr")}));
  table.ds.edit();
  // A value with quotes, blanks and shell signs, to show that it reaches the program as part of
  // one argument and is not split or run by a shell.
  table.ds.fieldByName("NOM_EMPL").setAsString(QStringLiteral("O'Hara\"; rm -rf ~"));
  table.ds.post();
  rightClickTitle(1);
  rightClickTitle(0);
  rightClickTitle(2);  // no link
  ASSERT_EQ(started.size(), 2);
  EXPECT_EQ(started[0], (QStringList{"ZBiEmple", "-m", "AND UPPER(NOM_EMPL) = UPPER ('O''Hara\"; rm -rf ~')"}));
  EXPECT_EQ(started[1], (QStringList{"/opt/zentio/znmcontr", "AND RMT_SOLI=1"}));
}

// The block in the link is unscrambled, its third part changes from 3 to 7, the condition is added
// in double quotes as a new last part, and the whole is scrambled again. Record 4 gives the
// condition RMT_SOLI=4.
TEST_F(GridLinkTest, AWebLinkCarriesTheCompanyAndConditionInTheScrambledBlock) {
  const QString block = *gridlinks::scramble(QStringLiteral("u=pepe&p=x&3&prog"));
  grid.CrearVinculos({"RMT_SOLI"}, db::Variant::arrayOf({db::Variant("http://zentio/ver.asp?K=" + block)}));
  table.ds.setRecNo(4);
  rightClickTitle(0);
  ASSERT_EQ(opened.size(), 1);
  const QString sent = opened[0];
  ASSERT_TRUE(sent.startsWith(QStringLiteral("http://zentio/ver.asp?K=")));
  // The text in front of the block is 24 characters long, as the check above makes sure, so
  // mid(24) is the block alone.
  EXPECT_EQ(gridlinks::unscramble(sent.mid(24)), QStringLiteral("u=pepe&p=x&7&prog&\"AND RMT_SOLI=4\""));
}

}  // namespace
}  // namespace zentio::ui
