// The remote client dataset against the real server: automatic apply, the statement kept as text and lines,
// engine sections passed through, and both reconcile handlers.

#include "data_server_fixture.h"

#include "support/error_message.h"

#include "data/forms/treconcileerrorform.h"
#include "data/reconcile_prompt.h"
#include "data/sclientdataset.h"
#include "ui/services/scripted_dialogs.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>

namespace zentio::data::testing {
namespace {

// The column order matters to the reconcile tests below: a refused record is presented with its
// fields in this order, so index 4 is NOM_EMPL and the dialog's table has five rows.
const QString kCards = QStringLiteral("SELECT COD_EMPR, COD_EMPL, RMT_SOLI, TIP_REGI, NOM_EMPL FROM NM_VOREL");

// Counts what the dataset asks of its provider and keeps the statements it sent.
class CountingProvider : public db::Provider {
 public:
  // The wrapped provider is kept by reference and not owned, so it has to outlive this object.
  explicit CountingProvider(db::Provider& real) : real_(real) {}
  db::DataPacket open(const QString& provider, const QString& text, const db::Params& params) override {
    // Noted before the call is forwarded, so a statement the server refuses is on the list as
    // well.
    opened.push_back(text);
    return real_.open(provider, text, params);
  }
  db::ApplyResult applyUpdates(const QString& provider, const QString& text, const db::Params& params,
                               const db::Delta& delta) override {
    // Counted before forwarding, so an apply that ends in a refusal or an exception still counts
    // as a call to the server.
    ++applies;
    return real_.applyUpdates(provider, text, params, delta);
  }
  std::vector<QString> opened;
  int applies = 0;

 private:
  db::Provider& real_;
};

// Gives every test a logged-in connection, a counting provider in front of it and an open dataset
// on top. Derived fixtures change the user's rights by overriding rights().
class SClientDataSetTest : public DataServerTest {
 protected:
  void SetUp() override {
    DataServerTest::SetUp();
    // A skip in the base SetUp leaves only that function, so it has to be asked for again here;
    // otherwise the login would be tried in a test that is already skipped.
    if (IsSkipped()) return;
    // The virtual call reaches the derived fixture's override because SetUp runs on the finished
    // object; from a constructor it would give the base value "all".
    connection_ = loggedIn(QStringLiteral("ANA"), rights());
    provider_ = std::make_unique<CountingProvider>(*connection_);
    qry_.setProviderName(QStringLiteral("DtsPTemporal"));
    // The dataset talks to the counter and not to the connection, which is how the tests see how
    // often and with what text the server is called.
    qry_.setRemoteServer(provider_.get());
    qry_.setCommandText(kCards);
    qry_.open();
  }
  virtual QString rights() const { return QStringLiteral("all"); }

  // Appends and posts one request of company 1. With automatic apply on, post() also sends the
  // record, so a refusal by the server comes out of this call; with it off, the record just waits
  // in the change log.
  void insertCard(int employee, int request, const QString& name) {
    qry_.append();
    qry_.fieldByName(QStringLiteral("COD_EMPR")).setValue(std::int16_t{1});
    qry_.fieldByName(QStringLiteral("COD_EMPL")).setValue(employee);
    qry_.fieldByName(QStringLiteral("RMT_SOLI")).setValue(request);
    qry_.fieldByName(QStringLiteral("TIP_REGI")).setValue(QStringLiteral("E"));
    qry_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(name);
    qry_.post();
  }
  // Counts through the fixture's own query and not through qry_, so the result tells what the
  // database holds whatever the dataset has in memory.
  int storedCards() { return count(QStringLiteral("SELECT * FROM NM_VOREL")); }

  // The declaration order of these three is needed: members are destroyed in reverse, so the
  // dataset goes before the provider it points to, and the provider before the connection it
  // refers to.
  std::unique_ptr<SDCOMConnection> connection_;
  std::unique_ptr<CountingProvider> provider_;
  SClientDataSet qry_{QStringLiteral("QryNmVorel")};
};

TEST_P(SClientDataSetTest, PostAndDeleteReachTheServerAtOnce) {
  insertCard(10, 1, QStringLiteral("ANA"));
  // Zero pending changes after the post shows that the accepted record was also taken out of the
  // change log, not merely sent.
  EXPECT_EQ(qry_.changeCount(), 0);
  EXPECT_EQ(storedCards(), 1);
  qry_.edit();
  qry_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("ANA MARIA"));
  qry_.post();
  // Read from the database directly, because the dataset would show the new name even if the
  // update had never left it.
  EXPECT_EQ(direct()->query(QStringLiteral("SELECT NOM_EMPL FROM NM_VOREL")).rows.at(0).at(0).toString(),
            QStringLiteral("ANA MARIA"));
  qry_.deleteRecord();
  EXPECT_EQ(qry_.changeCount(), 0);
  EXPECT_EQ(storedCards(), 0);
}

TEST_P(SClientDataSetTest, ARequestCreatedWithSequenceZeroTakesTheNumberTheDatabaseGaveIt) {
  // Both inserts carry the same person and the number 0. They do not collide, because each gets
  // its own number when it is stored.
  insertCard(13, 0, QStringLiteral("EVA"));
  insertCard(13, 0, QStringLiteral("EVA"));
  // The dataset stands on the row posted last, and that row has the higher number, so the maximum
  // for this person is the value to compare with.
  const int stored = direct()
                         ->query(QStringLiteral("SELECT MAX(RMT_SOLI) FROM NM_VOREL WHERE COD_EMPL = 13"))
                         .rows.at(0)
                         .at(0)
                         .toInt();
  EXPECT_EQ(qry_.fieldByName(QStringLiteral("RMT_SOLI")).asInteger(), stored);
  EXPECT_GT(stored, 0);
  // Edited afterwards, the row is found under the number it now has.
  qry_.edit();
  qry_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("EVA LUNA"));
  qry_.post();
  // Had the dataset kept 0 as the row's number, the update would have looked for a row that is not
  // there and this count would be 0 instead of 1.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM NM_VOREL WHERE NOM_EMPL = 'EVA LUNA'")), 1);
}

TEST_P(SClientDataSetTest, WithoutAutoApplyThePostWaitsForApplyUpdates) {
  // Switched off after the dataset is open: the setting takes effect at the next post and needs no
  // reopening.
  qry_.setAutoApply(false);
  insertCard(11, 1, QStringLiteral("PEDRO"));
  EXPECT_EQ(qry_.changeCount(), 1);
  EXPECT_EQ(provider_->applies, 0);
  EXPECT_EQ(storedCards(), 0);
  // With -1 the apply does not stop at a number of errors. The 0 it returns is the count of
  // records that failed.
  EXPECT_EQ(qry_.applyUpdates(-1), 0);
  EXPECT_EQ(storedCards(), 1);
}

TEST_P(SClientDataSetTest, AnUnchangedPostDoesNotCallTheServer) {
  insertCard(12, 1, QStringLiteral("LUIS"));
  // The insert above has already made one apply call of its own, so the comparison needs the count
  // as it stands now and not zero.
  const int applies = provider_->applies;
  qry_.edit();
  qry_.post();
  EXPECT_EQ(provider_->applies, applies);
}

TEST_P(SClientDataSetTest, EngineSectionsReachTheServerUnchanged) {
  insertCard(13, 1, QStringLiteral("MARTA"));
  // The text ends in CRLF on purpose. The dataset ends each line of its statement that way, so a
  // text without it would come back longer and the comparison with what was sent would fail.
  const QString text = QStringLiteral(
      "SELECT COD_EMPL, {IF ORA} CAST( NOM_EMPL AS VARCHAR2(25)) AS NOM_EMPL {FI} {IF MSSQL} NOM_EMPL "
      "{FI} FROM NM_VOREL\r\n");
  qry_.setCommandText(text);
  qry_.open();
  // The last statement is the one to look at, since SetUp has already opened the dataset with
  // another.
  EXPECT_EQ(provider_->opened.back(), text);
  // The server chose a branch: the statement ran and gave the column under its name.
  EXPECT_EQ(qry_.recordCount(), 1);
  // Whichever section the engine takes, the column is called NOM_EMPL, by the alias in the first
  // and by its own name in the second, so one check serves both engines.
  EXPECT_EQ(qry_.fieldByName(QStringLiteral("NOM_EMPL")).asString(), QStringLiteral("MARTA"));
}

TEST_P(SClientDataSetTest, SameSQLTextKeepsTheDatasetOpenOtherTextClosesIt) {
  StringList same;
  // One line holding the same statement gives the same text as the command text set in SetUp, with
  // its final CRLF, so the assignment changes nothing.
  same.add(kCards);
  qry_.setSQL(same);
  EXPECT_TRUE(qry_.active());
  StringList other;
  // The two lines together select from the same table, but the text differs from the current one,
  // and that is enough to close the dataset.
  other.add(QStringLiteral("SELECT COD_EMPL"));
  other.add(QStringLiteral("FROM NM_VOREL"));
  qry_.setSQL(other);
  EXPECT_FALSE(qry_.active());
  // Two lines give two CRLFs: one between them and one after the last.
  EXPECT_EQ(qry_.commandText(), QStringLiteral("SELECT COD_EMPL\r\nFROM NM_VOREL\r\n"));
  EXPECT_EQ(qry_.sql().text(), qry_.commandText());
}

TEST_P(SClientDataSetTest, ZentioReconcileErrorRaisesWithTheDatasetsName) {
  // Setting the event puts this handler in place of the dataset's default handling, so no
  // reconcile prompt comes into play. The dataset passes itself as the first argument, and the
  // name in the message comes from it.
  qry_.OnReconcileError = [this](db::ClientDataSet& d, const db::EReconcileError& e, db::UpdateKind k,
                                 db::ReconcileAction& a) { qry_.ZentioReconcileError(d, e, k, a); };
  insertCard(14, 1, QStringLiteral("ROSA"));
  zentio::support::errorMessage<Exception>(
      [&] {
        insertCard(14, 1, QStringLiteral("ROSA OTRA"));  // the same key
      },
      [&](const Exception& e) {
        // Only the prefix is compared, as the rest is the text of a key violation and the test
        // runs on two engines.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("QryNmVorel: "))) << e.message().toStdString();
        EXPECT_GT(e.message().size(), QStringLiteral("QryNmVorel: ").size());
      });
  // The count is 1 and not 2 because the first insert was accepted and had left the log before the
  // second was posted.
  EXPECT_EQ(qry_.changeCount(), 1) << "the refused record stays in the change log";
  EXPECT_EQ(storedCards(), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, SClientDataSetTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// A user who may only consult: the server refuses every change with its own message.
// The reconcile prompt is the client datasets' one slot: each test here puts its own in and the one before back.
class ReconcilePromptTest : public SClientDataSetTest {
 protected:
  // Called from the base SetUp while it logs in. With these rights the inserts in the tests below
  // are refused for the user and not for their data, so any record will do.
  QString rights() const override { return QStringLiteral("consult"); }
  void SetUp() override {
    // The slot is emptied before the base SetUp, which may skip the test. TearDown runs even then,
    // and by that time previous_ must hold the prompt to put back.
    previous_ = setReconcilePrompt({});
    SClientDataSetTest::SetUp();
  }
  void TearDown() override {
    // The test's own prompt goes first: it can refer to local variables of the test body, which no
    // longer exist at this point.
    setReconcilePrompt(std::move(previous_));
    SClientDataSetTest::TearDown();
  }

 private:
  ReconcilePrompt previous_;
};

TEST_P(ReconcilePromptTest, ThePromptIsAskedWithTheRefusedRecordAndItsAnswerIsTaken) {
  std::vector<ReconcileQuestion> asked;
  // The answer Cancel tells the dataset to give up the change, which is why the insert below ends
  // without an exception.
  setReconcilePrompt([&](const ReconcileQuestion& question) {
    asked.push_back(question);
    return db::ReconcileAction::Cancel;
  });
  EXPECT_NO_THROW(insertCard(23, 1, QStringLiteral("CUATRO")));
  // An assertion that stops the test, since the lines after it read the first element.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].dataSetName, QStringLiteral("QryNmVorel"));
  EXPECT_EQ(asked[0].updateKind, db::UpdateKind::Insert);
  EXPECT_EQ(asked[0].message, QStringLiteral("The user has no right to insert records"));
  // One entry for each column of kCards, those without an error included.
  ASSERT_EQ(asked[0].fields.size(), 5u);
  EXPECT_EQ(asked[0].fields[4].fieldName, QStringLiteral("NOM_EMPL"));
  EXPECT_EQ(asked[0].fields[4].current, db::Variant(QStringLiteral("CUATRO")));
  EXPECT_FALSE(asked[0].fields[4].server.has_value()) << "the server holds no such row";
  EXPECT_EQ(qry_.changeCount(), 0) << "cancel reverts the record";
  // The row was never on the server, so reverting the insert removes it from the dataset
  // altogether.
  EXPECT_EQ(qry_.recordCount(), 0);
}

TEST_P(ReconcilePromptTest, WithoutAPromptTheRefusalIsRaisedAndTheChangeKept) {
  // SetUp has left the slot empty; with a prompt in it, this test would check something else.
  ASSERT_FALSE(reconcilePromptInstalled());
  const QString message = zentio::support::errorMessage<Exception>([&] { insertCard(24, 1, QStringLiteral("CINCO")); });
  // The raised text is the dataset's name, a colon and a blank, then the server's message, the
  // same form ZentioReconcileError gives.
  EXPECT_EQ(message, QStringLiteral("QryNmVorel: The user has no right to insert records"));
  EXPECT_EQ(qry_.changeCount(), 1) << "nothing was decided: the change waits in the log";
}

INSTANTIATE_TEST_SUITE_P(Engines, ReconcilePromptTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// The standard dialog as the prompt, as every form installs it.
class ReconcileDialogTest : public ReconcilePromptTest {
 protected:
  void SetUp() override {
    ReconcilePromptTest::SetUp();
    // Installed after the base SetUp, which empties the slot. The other way round the dialog would
    // be taken out again and kept as the prompt to restore.
    TReconcileErrorForm::installAsReconcilePrompt();
  }
};

TEST_P(ReconcileDialogTest, TheDefaultHandlerShowsOneDialogPerFailingRecordThenTheNamedMessage) {
  ui::ScopedScriptedDialogs dialogs;
  // Automatic apply is off for the two inserts so that both wait in the log and then go to the
  // server together, in one apply with two failing records.
  qry_.setAutoApply(false);
  insertCard(20, 1, QStringLiteral("UNO"));
  insertCard(21, 1, QStringLiteral("DOS"));
  qry_.setAutoApply(true);
  std::vector<QString> shown;
  std::vector<int> rows;
  // Runs inside each modal dialog: it notes the message and the number of table rows, then chooses
  // to skip the record and presses OK, which closes the dialog.
  const auto skip = [&](QDialog& dialog) {
    shown.push_back(dialog.findChild<QPlainTextEdit*>(QStringLiteral("ErrorMsg"))->toPlainText());
    auto* data = dialog.findChild<QTableWidget*>(QStringLiteral("UpdateData"));
    rows.push_back(data->rowCount());
    dialog.findChild<QRadioButton*>(QStringLiteral("rbSkip"))->setChecked(true);
    dialog.findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->click();
  };
  // Two answers for the two refused records. They are queued before the post because the dialogs
  // open while it runs.
  dialogs->answerModal(skip).answerModal(skip);
  // The current record is the second insert, still pending. Editing it gives the post something to
  // send, as an unchanged post would not call the server.
  qry_.edit();
  qry_.fieldByName(QStringLiteral("NOM_EMPL")).setValue(QStringLiteral("DOS BIS"));
  zentio::support::errorMessage<Exception>([&] { qry_.post(); },
                                           [&](const Exception& e) {
                                             // The checks run on the caught exception. This one
                                             // comes first because the next lines read the first
                                             // message.
                                             ASSERT_EQ(shown.size(), 2u);
                                             EXPECT_EQ(shown[0],
                                                       QStringLiteral("The user has no right to insert records"));
                                             EXPECT_EQ(e.message(), QStringLiteral("QryNmVorel: ") + shown[0]);
                                           });
  EXPECT_EQ(rows, (std::vector<int>{5, 5}));
  // No answer left over means that both dialogs really opened.
  EXPECT_EQ(dialogs->pendingAnswers(), 0u);
  EXPECT_EQ(qry_.state(), db::DataSetState::Edit) << "the record is put back into edit to be corrected";
  // The edit went into the pending insert instead of adding a change of its own, so two inserts
  // remain: UNO and DOS BIS.
  EXPECT_EQ(qry_.changeCount(), 2);
}

TEST_P(ReconcileDialogTest, CancelInTheDialogUndoesTheRecordAndLeavesBrowse) {
  ui::ScopedScriptedDialogs dialogs;
  dialogs->answerModal([](QDialog& dialog) {
    dialog.findChild<QRadioButton*>(QStringLiteral("rbCancel"))->setChecked(true);
    dialog.findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->click();
  });
  // Unlike skip in the test above, cancel settles the record: the change is dropped, nothing is
  // left to report and the post returns normally.
  EXPECT_NO_THROW(insertCard(22, 1, QStringLiteral("TRES")));
  EXPECT_EQ(qry_.changeCount(), 0);
  EXPECT_EQ(qry_.recordCount(), 0);
  EXPECT_EQ(qry_.state(), db::DataSetState::Browse);
}

INSTANTIATE_TEST_SUITE_P(Engines, ReconcileDialogTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

// ---- without a server ----

TEST(SClientDataSetStatement, AOneLineCommandTextBecomesOneLineEndedByCRLF) {
  SClientDataSet qry(QStringLiteral("QryX"));
  qry.setCommandText(QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR"));
  // The final CRLF belongs to the command text only; the line itself, checked below, is kept
  // without it.
  EXPECT_EQ(qry.commandText(), QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR\r\n"));
  ASSERT_EQ(qry.sql().count(), 1);
  EXPECT_EQ(qry.sql()[0], QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR"));
  // The parameter list is made from the text as it is assigned: the name after the colon is found
  // with no server and no open dataset.
  EXPECT_NE(qry.params().findParam(QStringLiteral("P_COD_EMPR")), nullptr);
}

TEST(SClientDataSetStatement, EditingTheLinesSetsTheCommandTextOncePerBlock) {
  SClientDataSet qry;
  qry.setCommandText(QStringLiteral("SELECT A\nFROM T"));
  // A bare line feed also separates lines on the way in, and the text is put together again with
  // CRLF.
  EXPECT_EQ(qry.commandText(), QStringLiteral("SELECT A\r\nFROM T\r\n"));
  // Between beginUpdate and endUpdate the lines can change while the command text stays behind.
  // The new text, and the parameters read from it, appear when the block ends.
  qry.sql().beginUpdate();
  qry.sql().add(QStringLiteral("WHERE B = :PB"));
  EXPECT_EQ(qry.commandText(), QStringLiteral("SELECT A\r\nFROM T\r\n")) << "nothing before the block ends";
  qry.sql().endUpdate();
  EXPECT_EQ(qry.commandText(), QStringLiteral("SELECT A\r\nFROM T\r\nWHERE B = :PB\r\n"));
  EXPECT_NE(qry.params().findParam(QStringLiteral("PB")), nullptr);
  // An empty text gives no lines, not one empty line, and the parameters of the old statement go
  // with it.
  qry.setCommandText(QString());
  EXPECT_EQ(qry.sql().count(), 0);
  EXPECT_TRUE(qry.params().isEmpty());
}

TEST(SClientDataSetProperties, CompanyAndCriteriaIgnoreAssignment) {
  SClientDataSet qry;
  qry.setCompany(5);
  qry.setCriteria(QStringLiteral("X = 1"));
  qry.setSortCriteria(QStringLiteral("X"));
  // The three setters accept a value and drop it, so the getters still answer what a new dataset
  // has.
  EXPECT_EQ(qry.company(), 0);
  EXPECT_EQ(qry.criteria(), QString());
  EXPECT_EQ(qry.sortCriteria(), QString());
  EXPECT_TRUE(qry.autoApply());
}

TEST(TReconcileErrorFormTest, CancelAndTheCloseBoxAbortOkTakesTheChosenAction) {
  // After the field's name come three values, shown in table columns 1 to 3: here NUEVO, VIEJO and
  // OTRO.
  const std::vector<TReconcileErrorForm::Row> rows{{QStringLiteral("NOM_EMPL"), QStringLiteral("NUEVO"),
                                                    QStringLiteral("VIEJO"), db::Variant(QStringLiteral("OTRO"))}};
  ui::ScopedScriptedDialogs dialogs;
  // The three answers are used in the order they are queued, one for each ask() below: OK with
  // refresh chosen, the cancel button, then the window's close box.
  dialogs->answerModal([](QDialog& dialog) {
    auto* data = dialog.findChild<QTableWidget*>(QStringLiteral("UpdateData"));
    EXPECT_EQ(data->item(0, 1)->text(), QStringLiteral("NUEVO"));
    EXPECT_EQ(data->item(0, 2)->text(), QStringLiteral("VIEJO"));
    EXPECT_EQ(data->item(0, 3)->text(), QStringLiteral("OTRO"));
    dialog.findChild<QRadioButton*>(QStringLiteral("rbRefresh"))->setChecked(true);
    dialog.findChild<QAbstractButton*>(QStringLiteral("OKBtn"))->click();
  });
  dialogs->answerModal(
      [](QDialog& dialog) { dialog.findChild<QAbstractButton*>(QStringLiteral("CancelBtn"))->click(); });
  dialogs->answerModal([](QDialog& dialog) { dialog.close(); });
  const auto ask = [&] {
    return TReconcileErrorForm::HandleReconcileError(QStringLiteral("QryX"), db::UpdateKind::Modify,
                                                     QStringLiteral("falla"), rows);
  };
  EXPECT_EQ(ask(), db::ReconcileAction::Refresh);
  EXPECT_EQ(ask(), db::ReconcileAction::Abort);
  EXPECT_EQ(ask(), db::ReconcileAction::Abort);
}

// The refused record's table shows its titles and values whole ("Valor modificado", a date and time).
TEST(TReconcileErrorFormTest, TheRecordsTitlesAndValuesAreNotCut) {
  // The third value is left null, as for a row the server does not have, so the loop below stops
  // before that column.
  const std::vector<TReconcileErrorForm::Row> rows{
      {QStringLiteral("ACT_HORA"), db::Variant(QDateTime(QDate(2026, 12, 24), QTime(21, 46, 18))),
       db::Variant(QDateTime(QDate(2026, 12, 24), QTime(21, 13, 29))), db::Variant()}};
  ui::ScopedScriptedDialogs dialogs;
  dialogs->answerModal([](QDialog& dialog) {
    auto* data = dialog.findChild<QTableWidget*>(QStringLiteral("UpdateData"));
    // Titles and cells may use different fonts, so each text is measured with the metrics of the
    // widget that draws it.
    const QFontMetrics header = data->horizontalHeader()->fontMetrics();
    const QFontMetrics cells = data->fontMetrics();
    for (int c = 0; c < 3; ++c) {
      SCOPED_TRACE(c);
      // Strictly greater: a column exactly as wide as its text would leave no room for the margins
      // around it.
      EXPECT_GT(data->columnWidth(c), header.horizontalAdvance(data->horizontalHeaderItem(c)->text()));
      EXPECT_GT(data->columnWidth(c), cells.horizontalAdvance(data->item(0, c)->text()));
    }
    dialog.findChild<QAbstractButton*>(QStringLiteral("CancelBtn"))->click();
  });
  EXPECT_EQ(TReconcileErrorForm::HandleReconcileError(QStringLiteral("QryX"), db::UpdateKind::Modify,
                                                      QStringLiteral("falla"), rows),
            db::ReconcileAction::Abort);
}

}  // namespace
}  // namespace zentio::data::testing
