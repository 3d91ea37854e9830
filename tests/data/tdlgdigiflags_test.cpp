// The digital flags dialog and the program's flag list against the real server on both engines: which rows
// are in force for the company and its country, quoted codes, and the scratch dataset left clean.

#include "data_server_fixture.h"

#include "data/forms/tdlgdigiflags.h"
#include "data/forms/tdlgdigiflags_service.h"
#include "data/sclientdataset.h"
#include "ui/services/application.h"
#include "ui/services/scripted_dialogs.h"

#include <QDialog>
#include <QHeaderView>
#include <QTableWidget>

#include <set>

namespace zentio::data::testing {
namespace {

// One row of the flags table. Going by the results expected below, company 0 stands for every
// company and country 0 for a flag not bound to a country.
struct Flag {
  const char* code;
  const char* description;
  const char* value;
  int company;
  int country;
};

class DigiflagsTest : public DataServerTest {
 protected:
  void SetUp() override {
    DataServerTest::SetUp();
    if (IsSkipped()) return;
    auto c = direct();
    // Both tables are emptied first, since the tests compare the whole list of rows and any flag
    // already there would add to it.
    c->execute(QStringLiteral("DELETE FROM GN_DIGIF"));
    c->execute(QStringLiteral("DELETE FROM GN_DDIGI"));
    // Company 1 gets country 2, which is neither the 1 used when no country is found nor the 0 of
    // unbound flags, so the tests can tell the cases apart.
    c->execute(QStringLiteral("UPDATE GN_EMPRE SET PAI_EMPR = 2 WHERE COD_EMPR = 1"));
    // The rows differ in one respect at a time: a flag for company 1, for every company and for
    // company 3, one value for each of two countries, a code no one asks for together with the
    // others, and a code with a quote in it.
    const Flag flags[] = {
        {"Z0000017", "Foto como archivo", "S", 1, 0},
        {"Z0000017", "Foto como archivo", "N", 0, 0},
        {"Z0000017", "Foto de otra empresa", "X", 3, 0},
        {"Z0000001", "Longitud por país", "12", 0, 1},
        {"Z0000001", "Longitud en Perú", "10", 0, 2},
        {"Z0000020", "No pedido", "S", 0, 0},
        {"Z'Q", "Con comilla", "Q", 0, 0},
    };
    for (const Flag& f : flags) {
      // The values go as parameters, so the quote in Z'Q needs no doubling here; the dialog's own
      // statement is where that is tested.
      c->execute(QStringLiteral("INSERT INTO GN_DIGIF (COD_VARI, DES_VARI, VAL_VARI, TIP_DATO, EMP_VARI, PAI_VARI) "
                                "VALUES (:C, :D, :V, 'C', :E, :P)"),
                 {server::Param{QStringLiteral("C"), QString::fromUtf8(f.code), db::FieldType::Unknown},
                  server::Param{QStringLiteral("D"), QString::fromUtf8(f.description), db::FieldType::Unknown},
                  server::Param{QStringLiteral("V"), QString::fromUtf8(f.value), db::FieldType::Unknown},
                  server::Param{QStringLiteral("E"), std::int16_t(f.company), db::FieldType::Unknown},
                  server::Param{QStringLiteral("P"), std::int16_t(f.country), db::FieldType::Unknown}});
    }
    connection_ = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
    // The application's tag is the current company. The application object is shared between
    // tests, so the old value is kept for TearDown.
    savedTag_ = ui::application().tag();
    ui::application().setTag(1);
  }
  void TearDown() override {
    ui::application().setTag(savedTag_);
    DataServerTest::TearDown();
  }

  // The rows the dialog shows, as "code|description|value".
  static std::multiset<QString> shown(const QTableWidget& grid) {
    // A multiset, because the same code can show up twice with different values and the order of
    // the rows is not part of what is tested.
    std::multiset<QString> rows;
    for (int r = 0; r < grid.rowCount(); ++r) {
      QStringList cells;
      // Trimmed, so that blanks padding a value do not make the comparison fail.
      for (int c = 0; c < grid.columnCount(); ++c) cells << grid.item(r, c)->text().trimmed();
      rows.insert(cells.join(QLatin1Char('|')));
    }
    return rows;
  }

  // Opens the dialog through the dialogs service and answers the rows it showed.
  std::multiset<QString> showFor(const QStringList& codes, std::int16_t* country = nullptr) {
    ui::ScopedScriptedDialogs dialogs;
    std::multiset<QString> rows;
    // Queued before the dialog is opened, because showDigiflags does not return until the dialog
    // is closed.
    dialogs->answerModal([&](QDialog& dialog) {
      auto* grid = dialog.findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
      ASSERT_NE(grid, nullptr);
      rows = shown(*grid);
      if (country) *country = static_cast<TDlgDigiflags&>(dialog).smPaiEmpr();
      dialog.close();
    });
    showDigiflags(nullptr, codes, connection_.get());
    EXPECT_EQ(dialogs->requests().at(0).caption, QStringLiteral("Digiflags asociados al proceso"));
    return rows;
  }

  std::unique_ptr<SDCOMConnection> connection_;
  std::int16_t savedTag_ = 0;
};

TEST_P(DigiflagsTest, FlagsOfEveryCompanyAndOfTheCurrentOneShowTogether) {
  std::int16_t country = 0;
  // With company 1 and country 2, the first code gives S (company 1) and N (every company) but not
  // X (company 3); the second gives 10 (country 2) but not 12 (country 1).
  const auto rows = showFor({QStringLiteral("Z0000017"), QStringLiteral("Z0000001")}, &country);
  EXPECT_EQ(country, 2);
  EXPECT_EQ(rows, (std::multiset<QString>{QStringLiteral("Z0000017|Foto como archivo|S"),
                                          QStringLiteral("Z0000017|Foto como archivo|N"),
                                          QStringLiteral("Z0000001|Longitud en Perú|10")}));
}

TEST_P(DigiflagsTest, CompanyWithoutARowCountsAsCountryOne) {
  // No row of the company table is set up for 5, so the country falls back to 1. The flag of
  // company 1 drops out, and the second code now gives 12 instead of 10.
  ui::application().setTag(5);
  std::int16_t country = 0;
  const auto rows = showFor({QStringLiteral("Z0000017"), QStringLiteral("Z0000001")}, &country);
  EXPECT_EQ(country, 1);
  EXPECT_EQ(rows, (std::multiset<QString>{QStringLiteral("Z0000017|Foto como archivo|N"),
                                          QStringLiteral("Z0000001|Longitud por país|12")}));
}

TEST_P(DigiflagsTest, QuoteInACodeIsSentDoubled) {
  TDlgDigiflags dialog(nullptr, std::vector<QString>{QStringLiteral("Z'Q")}, connection_.get());
  // Called directly instead of showing the dialog: this loads the rows without a modal loop, and
  // the statement can then be examined.
  dialog.FormShow();
  // The doubled quote keeps the code one SQL literal: Z'Q is written 'Z''Q', and the row found
  // below proves that the server reads it back as Z'Q.
  EXPECT_TRUE(dialog.qryGnDigif().commandText().contains(QStringLiteral(" AND ((COD_VARI = 'Z''Q'))")));
  EXPECT_EQ(shown(*dialog.grid()), std::multiset<QString>{QStringLiteral("Z'Q|Con comilla|Q")});
}

TEST_P(DigiflagsTest, GridShowsCodeDescriptionAndValueColumns) {
  TDlgDigiflags dialog(nullptr, QStringList{QStringLiteral("Z0000020")}, connection_.get());
  dialog.FormShow();
  const QTableWidget& grid = *dialog.grid();
  ASSERT_EQ(grid.columnCount(), 3);
  const QString titles[] = {QStringLiteral("Código"), QStringLiteral("Descripción"), QStringLiteral("Valor")};
  // Widths in pixels, in the order of the titles above.
  const int widths[] = {76, 412, 96};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(grid.horizontalHeaderItem(c)->text(), titles[c]);
    EXPECT_EQ(grid.columnWidth(c), widths[c]);
  }
  EXPECT_TRUE(dialog.qryGnDigif().readOnly());
  EXPECT_EQ(shown(grid), std::multiset<QString>{QStringLiteral("Z0000020|No pedido|S")});
}

TEST_P(DigiflagsTest, ProgramFlagListIsTrimmedAndUpperCased) {
  auto c = direct();
  // This row has blanks and small letters in the flag code, the next one in the program's name.
  // Both belong to the result, the code ' z00017 ' as Z00017; the third row is another program's
  // and must stay out.
  c->execute(QStringLiteral("INSERT INTO GN_DDIGI (COD_PROG, COD_VARI) VALUES ('ZNmVorel', ' z00017 ')"));
  c->execute(QStringLiteral("INSERT INTO GN_DDIGI (COD_PROG, COD_VARI) VALUES (' znmvorel', 'Z0000001')"));
  c->execute(QStringLiteral("INSERT INTO GN_DDIGI (COD_PROG, COD_VARI) VALUES ('ZNmContr', 'Z0000020')"));
  SClientDataSet scratch(QStringLiteral("CdsTemporal"));
  scratch.setRemoteServer(connection_.get());
  scratch.setProviderName(QStringLiteral("DtsPTemporal"));
  // The name is passed with blanks around it and still matches both spellings in the table.
  QStringList codes = programDigiflags(scratch, QStringLiteral(" ZNmVorel "));
  // Sorted here so that the test does not depend on the order in which the database gives the
  // rows.
  codes.sort();
  EXPECT_EQ(codes, (QStringList{QStringLiteral("Z0000001"), QStringLiteral("Z00017")}));
  // The function borrows the caller's dataset and hands it back closed and without a statement,
  // ready for the next use, as the second call on it below shows.
  EXPECT_FALSE(scratch.active());
  EXPECT_TRUE(scratch.commandText().isEmpty());
  EXPECT_TRUE(programDigiflags(scratch, QStringLiteral("ZNmOtro")).isEmpty()) << "no rows: no flags menu";
}

INSTANTIATE_TEST_SUITE_P(Engines, DigiflagsTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// ---- failures ----

TEST(DigiflagsFailure, UnreachableServerIsReportedAndTheGridStaysEmpty) {
  SDCOMConnection connection;
  connection.setComputerName(QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort()));
  connection.setServerGUID(QString::fromLatin1(server::kServerClassId));
  connection.setServerName(QString::fromLatin1(server::kServerProgId));
  QString reported;
  // The handler belongs to the shared application object and the new one refers to a local
  // variable, so the old one is put back before the test ends.
  auto saved = ui::application().OnException;
  ui::application().OnException = [&](const std::exception& e) { reported = ui::exceptionMessage(e); };
  ui::ScopedScriptedDialogs dialogs;
  // Starts at -1 so that a dialog that never opened is told apart from one that opened with an
  // empty grid.
  int rows = -1;
  dialogs->answerModal([&](QDialog& dialog) {
    rows = dialog.findChild<QTableWidget*>(QStringLiteral("DBGrid1"))->rowCount();
    dialog.close();
  });
  // The failed connection does not come out of this call as an exception: it goes to the
  // application's handler, and the dialog still opens.
  showDigiflags(nullptr, {QStringLiteral("Z0000017")}, &connection);
  ui::application().OnException = saved;
  EXPECT_FALSE(reported.isEmpty());
  EXPECT_EQ(rows, 0);
}

TEST(DigiflagsFailure, ScratchDatasetIsClearedAfterAFailedRead) {
  SDCOMConnection connection;
  connection.setComputerName(QStringLiteral("127.0.0.1:%1").arg(freeLoopbackPort()));
  SClientDataSet scratch(QStringLiteral("CdsTemporal"));
  scratch.setRemoteServer(&connection);
  scratch.setProviderName(QStringLiteral("DtsPTemporal"));
  // Here, unlike in the dialog, the error reaches the caller. The checks that follow show that the
  // dataset is cleared on this path too.
  EXPECT_ANY_THROW(programDigiflags(scratch, QStringLiteral("ZNmVorel")));
  EXPECT_FALSE(scratch.active());
  EXPECT_TRUE(scratch.commandText().isEmpty());
}

}  // namespace
}  // namespace zentio::data::testing
