// The request list through the card screen's five print commands, against the demo server: the list comes in
// identification order whatever order the query left, the screen keeps that order, "Preparar Página ..." asks
// for the printer first; and the dynamic reports' parameter markers replaced by literal values.

#include "card_form_fixture.h"

#include "cardrequest/layouts/frx_rnmvorel.h"
#include "report/pdf_renderer.h"
#include "report/ui/report_preview.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"

#include <QAction>
#include <QDialog>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <utility>

namespace zentio::cardrequest::testing {
namespace {

// Presses the card screen's report commands and compares what comes out with the rows of the
// request query. The fixture replaces the form's showReport slot with a recorder, so a finished
// document lands in a vector instead of a window; some tests swap that slot for their own, to
// write PDFs or to let the preview open. A test queries the requests first, queues the dialog
// answers it needs, then triggers the command, because dialogs are answered while the command
// runs. The last two tests leave the list aside and check how parameter markers in the statement
// turn into literals.
const QString kOrder = QStringLiteral(" ORDER BY COD_EMPL, RMT_SOLI");

// Tests that need another outcome than recording overwrite form().showReport in their own body,
// after SetUp has installed the recorder.
class RequestListScreenTest : public CardFormTest {
 protected:
  // One call of the showReport slot. The document is moved in, so it can still be examined after
  // the command has returned.
  struct Shown {
    QString layoutName;
    report::Document document;
    bool setUpPrinter = false;
  };

  void SetUp() override {
    CardFormTest::SetUp();
    // A skip or a fatal assertion in the base SetUp leaves only that function, so this one has to
    // check for both before it touches the form.
    if (IsSkipped() || HasFatalFailure()) return;
    form().showReport = [this](const QString& name, report::Document document, bool setUpPrinter) {
      shown.push_back({name, std::move(document), setUpPrinter});
    };
  }

  // The requests on screen: identification and request number in the rows' order, read as the grid reads them.
  std::vector<std::pair<double, int>> onScreen() {
    std::vector<std::pair<double, int>> rows;
    // Rows are addressed by index through valueAt, so this helper asks for no cursor move of its
    // own. The pairs compare by identification first and request number second, which is the order
    // kOrder asks for.
    const db::DataSet& requests = dtm().QryNmVorel;
    rows.reserve(static_cast<std::size_t>(requests.recordCount()));
    for (int row = 0; row < requests.recordCount(); ++row)
      rows.emplace_back(requests.valueAt(row, field(QStringLiteral("COD_EMPL"))).toDouble(),
                        requests.valueAt(row, field(QStringLiteral("RMT_SOLI"))).toInt());
    return rows;
  }

  // Walks the pages in order, so a list that runs over several pages comes back as one sequence. A
  // name found on no page gives an empty list.
  static QStringList textsOf(const report::Document& document, const QString& objectName) {
    QStringList texts;
    for (const report::PageModel& page : document.pages)
      for (const report::TextBox* box : page.texts(objectName)) texts << box->plainText();
    return texts;
  }

  // Grows by one entry per recorded report, so a test that runs several commands must clear it
  // between them.
  std::vector<Shown> shown;
};

// setUpPrinter serves twice: it tells whether a printer answer must be queued before the press,
// and it is the flag the slot should receive.
struct Command {
  const char* name;
  std::function<void(TFrmNmVorel&)> press;
  bool setUpPrinter;
};

TEST_P(RequestListScreenTest, EveryPrintCommandListsTheRequestsByIdentificationAndTheScreenKeepsThatOrder) {
  const Command commands[] = {
      {"spbReporte", [](TFrmNmVorel& f) { f.spbReporte->click(); }, false},
      {"spbPreview", [](TFrmNmVorel& f) { f.spbPreview->click(); }, false},
      {"Imprimir3", [](TFrmNmVorel& f) { f.Imprimir3->trigger(); }, false},
      {"PrepararPgina1", [](TFrmNmVorel& f) { f.PrepararPgina1->trigger(); }, true},
      {"Imprimir1", [](TFrmNmVorel& f) { f.Imprimir1->trigger(); }, false},
  };
  for (const Command& c : commands) {
    SCOPED_TRACE(c.name);
    // The query-by-example dialog ends the statement with the order the user chose.
    queryRequests(QStringLiteral(" order by NOM_EMPL"));
    auto expected = onScreen();
    // An empty or one-row result would count as sorted whatever the command did.
    ASSERT_GE(expected.size(), 3u);
    // Sorting pairs settles equal identifications by request number: (10, 2) comes before (10, 3),
    // and both before (11, 1).
    std::sort(expected.begin(), expected.end());
    // The checks below count reports and dialog requests from zero for this command.
    shown.clear();
    dialogs().clear();
    // The answer has to be waiting before the press, since the command asks for the printer while
    // it runs. The other commands get none, as they should not ask.
    if (c.setUpPrinter) dialogs().answerAccepted(true);

    c.press(form());

    EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
    // Fatal, because the lines below index the first entry.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].layoutName, FrxRNmVorel::kReportName);
    EXPECT_EQ(shown[0].setUpPrinter, c.setUpPrinter);
    ASSERT_EQ(dialogs().requests().size(), c.setUpPrinter ? 1u : 0u);
    if (c.setUpPrinter) {
      EXPECT_EQ(dialogs().requests()[0].kind, ui::RequestKind::PrinterSetup);
    }

    const QStringList identifications = textsOf(shown[0].document, FrxRNmVorel::kCodEmpl);
    ASSERT_EQ(identifications.size(), static_cast<qsizetype>(expected.size()));
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(identifications[static_cast<qsizetype>(i)].toDouble(), expected[i].first) << i;
    // Comparing with a one-element list also proves that the total is printed once in the whole
    // document. Three requests must give "Número de Registros de Detalle: 3".
    EXPECT_EQ(textsOf(shown[0].document, FrxRNmVorel::kRecordCount),
              QStringList({QStringLiteral("Número de Registros de Detalle: %1").arg(expected.size())}));

    // The screen shows the requests in the list's order, with the company condition still in force.
    EXPECT_EQ(onScreen(), expected);
    const QString statement = dtm().QryNmVorel.commandText();
    // The company condition ends in a space and kOrder starts with one, so the text searched for
    // has two spaces before ORDER BY. The match is exact, which makes spacing and capitals part of
    // the check.
    EXPECT_TRUE(statement.contains(QStringLiteral("WHERE COD_EMPR = 1 ") + kOrder)) << statement.toStdString();
    EXPECT_FALSE(statement.contains(QStringLiteral("NOM_EMPL order by")));
    // The user's clause is in lower case and the list's in capitals, so the count ignores case. A
    // second clause would mean that the new order was appended rather than put in place of the old
    // one.
    EXPECT_EQ(statement.count(QStringLiteral("order by"), Qt::CaseInsensitive), 1);
  }
}

TEST_P(RequestListScreenTest, TheListShowsTheSessionInItsHeaderAndFooter) {
  queryRequests();
  form().spbReporte->click();
  ASSERT_EQ(shown.size(), 1u);
  const report::Document& document = shown[0].document;
  ASSERT_GE(document.pageCount(), 1);
  const report::PageModel& page = document.pages[0];
  const QDate today = QDate::currentDate();
  // The expected texts come from the session, the open company record and the application's date
  // format rather than fixed strings, so the check follows the environment it runs in.
  const std::vector<std::pair<QString, QString>> expected{
      {FrxRNmVorel::kProgram, QStringLiteral("ZentiO: ZNmVorel")},
      {FrxRNmVorel::kUser, QStringLiteral("Usuario: ") + kUser},
      {FrxRNmVorel::kDate, QStringLiteral("Fecha: ") + util::formatDateTime(ui::application().shortDateFormat(),
                                                                            QDateTime(today, QTime(0, 0)))},
      {FrxRNmVorel::kCompanyName, dtm().QryGnEmpre.fieldByName(QStringLiteral("NOM_EMPR")).asString().trimmed()},
  };
  for (const auto& [object, text] : expected) {
    const report::TextBox* box = page.text(object);
    // Stops before the dereference below when the first page lacks the object, and names the one
    // that is absent.
    ASSERT_NE(box, nullptr) << object.toStdString();
    EXPECT_EQ(box->plainText().trimmed(), text) << object.toStdString();
  }
  // The expected date was built with this same format, so the comparison above would say little if
  // the format were empty.
  EXPECT_FALSE(ui::application().shortDateFormat().isEmpty());
  EXPECT_EQ(dtm().frxRNmVorelGetValue(QStringLiteral("gSmCodEmpr")), db::Variant(std::int16_t{1}));
  // The function returns an optional: a name it has no value for gives nullopt, which is different
  // from an empty value.
  EXPECT_EQ(dtm().frxRNmVorelGetValue(QStringLiteral("gStTitulo")), std::nullopt);
}

// The refusal is queued before the command runs. One printer request together with an empty
// recorder shows that the command asked, then stopped before it reached showReport.
TEST_P(RequestListScreenTest, CancellingThePrinterSetUpShowsNoList) {
  queryRequests();
  dialogs().answerAccepted(false);
  form().PrepararPgina1->trigger();
  EXPECT_TRUE(shown.empty());
  ASSERT_EQ(dialogs().requests().size(), 1u);
  EXPECT_EQ(dialogs().requests()[0].kind, ui::RequestKind::PrinterSetup);
}

// Printing walks every request; the screen's work for the current record (its photo, the notes button, the
// person's data) runs once when the walk ends, for the record the screen is back on, and unit names are read once
// per unit.
TEST_P(RequestListScreenTest, TheListPaysForTheScreensFollowUpOnceAndNotPerRequest) {
  queryRequests();
  db::DataSet& requests = dtm().QryNmVorel;
  ASSERT_GE(requests.recordCount(), 3);
  // Moves before the counting handlers are installed, so the scroll and whatever it opens are not
  // charged to the list.
  requests.setRecNo(2);
  std::map<QString, int> opens;
  const auto count = [&opens](db::DataSet& dataSet) {
    // The earlier handler is copied into the new one and still called, so the screen behaves as
    // usual while its openings are counted.
    auto saved = dataSet.BeforeOpen;
    dataSet.BeforeOpen = [&opens, saved](db::DataSet& d) {
      ++opens[d.name()];
      if (saved) saved(d);
    };
  };
  for (db::DataSet* d : std::initializer_list<db::DataSet*>{&dtm().QryBiFoemp, &dtm().QryGnNivel, &dtm().QryNmContr})
    count(*d);
  int followUps = 0;
  auto savedScroll = requests.AfterScroll;
  QString followedOn;
  // Counts each scroll notification and overwrites the identification, so followedOn ends up with
  // the record of the last one. The saved handler runs afterwards and does the screen's real work.
  requests.AfterScroll = [&, savedScroll](db::DataSet& d) {
    ++followUps;
    followedOn = d.fieldByName(QStringLiteral("COD_EMPL")).asString();
    if (savedScroll) savedScroll(d);
  };
  // Collects the distinct units among the requests as the basis for the limit below. The slash
  // keeps neighbouring values apart: 1 and 12 give "1/12", while 11 and 2 give "11/2".
  std::set<QString> units;
  for (int row = 0; row < requests.recordCount(); ++row) {
    QStringList key;
    for (const char* name : {"COD_ARBO", "IDE_ARBO", "RMT_NIVE"})
      key << requests.valueAt(row, field(QString::fromLatin1(name))).toDisplayString();
    units.insert(key.join(u'/'));
  }

  form().spbReporte->click();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  ASSERT_EQ(shown.size(), 1u);
  // Confirms that the list is complete, so the low counts below cannot come from a walk that
  // stopped early.
  ASSERT_EQ(textsOf(shown[0].document, FrxRNmVorel::kCodEmpl).size(), requests.recordCount());

  // The list's own reopen in identification order, and the end of the walk.
  EXPECT_LE(followUps, 2);
  // field() reads the current record, so this compares the last follow-up with the request the
  // screen ended on.
  EXPECT_EQ(followedOn, field(QStringLiteral("COD_EMPL")).asString());
  EXPECT_LE(opens[QStringLiteral("QryBiFoemp")], 2);
  // operator[] creates a missing entry as 0, so a data set that was not opened passes without
  // being listed beforehand.
  EXPECT_EQ(opens[QStringLiteral("QryNmContr")], 0);
  // One opening per distinct unit, plus the same two allowed for the follow-ups: with four units,
  // up to six openings pass however many requests there are.
  EXPECT_LE(opens[QStringLiteral("QryGnNivel")], static_cast<int>(units.size()) + 2);
  // The photo control shows the photo of the request the screen is on.
  const db::Field* photoOwner = dtm().QryBiFoemp.findField(QStringLiteral("COD_EMPL"));
  // The comparison is left out when the photo query has no such field or holds no record.
  if (photoOwner && !dtm().QryBiFoemp.isEmpty()) {
    EXPECT_EQ(photoOwner->asString(), field(QStringLiteral("COD_EMPL")).asString());
  }
  // The counting handler refers to locals of this test, so it must not stay on the data set after
  // they are gone.
  requests.AfterScroll = savedScroll;
}

// A list written page by page as the run completes them holds the same text as the list kept whole and written
// afterwards.
TEST_P(RequestListScreenTest, TheListWrittenAsItRunsReadsAsTheListKeptWhole) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
    GTEST_SKIP() << "poppler-utils (pdftotext) is not installed";
  queryRequests();
  QTemporaryDir out;
  ASSERT_TRUE(out.isValid());
  const QString whole = out.filePath(QStringLiteral("whole.pdf"));
  const QString streamed = out.filePath(QStringLiteral("streamed.pdf"));

  form().showReport = [&](const QString&, const report::Document& document, bool) {
    // A fatal assertion here leaves only the lambda; the test body carries on after the click.
    ASSERT_TRUE(report::writePdf(document, whole));
  };
  form().spbReporte->click();
  // Stays 0 if the second click does not go through writeReport, and the check for at least one
  // page then fails.
  int streamedPages = 0;
  // showReport receives a finished document, while this slot receives a function that produces the
  // pages into the renderer it is given. The page count is copied out because the renderer lives
  // only as long as the call.
  form().writeReport = [&](const QString& layout, const report::ReportRun& run, bool) {
    EXPECT_EQ(layout, FrxRNmVorel::kReportName);
    report::PdfRenderer pdf(streamed);
    run(pdf);
    streamedPages = pdf.pageCount();
  };
  form().spbReporte->click();
  form().writeReport = nullptr;
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  ASSERT_GE(streamedPages, 1);

  const auto text = [](const QString& path) {
    QProcess process;
    // The final "-" sends the text to standard output, and -layout keeps its position on the page,
    // so a shifted column shows up as a difference.
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    // The time of the run is the one thing that may differ between two runs.
    return QString::fromUtf8(process.readAllStandardOutput())
        .replace(QRegularExpression(QStringLiteral("Hora:[^\\n]*")), QStringLiteral("Hora:"));
  };
  const QString expected = text(whole);
  // Without this, two empty outputs, as after a failed conversion, would compare as equal.
  EXPECT_TRUE(expected.contains(QStringLiteral("Número de Registros de Detalle")));
  EXPECT_EQ(text(streamed), expected);
}

// Without a replacement for showing layouts the list opens in the engine's preview, titled as the screen.
TEST_P(RequestListScreenTest, WithoutAShowingSlotTheListOpensInThePreview) {
  queryRequests();
  form().showReport = nullptr;
  int pages = 0;
  QString title;
  // The callback runs while the preview is open inside the click, so the title and the page count
  // are copied into locals before the window is rejected.
  dialogs().answerModal([&](QDialog& window) {
    title = window.windowTitle();
    for (QWidget* child : window.findChildren<QWidget*>())
      if (auto* preview = dynamic_cast<report::ReportPreview*>(child)) pages = preview->document().pageCount();
    window.reject();
  });
  form().spbPreview->click();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(u'\n').toStdString();
  ASSERT_EQ(dialogs().requests().size(), 1u);
  EXPECT_EQ(dialogs().requests()[0].text, QStringLiteral("frxPreviewForm"));
  // Rules out a match between two empty titles in the next comparison.
  EXPECT_FALSE(title.isEmpty());
  EXPECT_EQ(title, ui::application().title());
  EXPECT_GE(pages, 1);
}

// Works on the statement text alone: sets it, fills the parameters it finds, replaces the markers
// and compares the SQL. The query is not opened.
TEST_P(RequestListScreenTest, DynamicReportParametersBecomeLiteralValues) {
  struct Case {
    const char* name;
    QString statement;
    QString from;  // P_FEC_INIC
    QString to;    // P_FEC_FINA
    QString expected;
  };
  // A start date among the parameters decides the outcome. The second statement has none, so
  // :P_COD_EMPR stays and the end date becomes '' although 2024-12-31 was set. In the third the
  // lower-case marker is enough to be found, so the company becomes 1, yet the marker itself stays
  // because replacement respects case. In the fourth each quote inside the value is doubled.
  const Case cases[] = {
      {"every marker, every occurrence",
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR AND ACT_HORA BETWEEN :P_FEC_INIC AND "
                      ":P_FEC_FINA OR COD_EMPR = :P_COD_EMPR"),
       QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"),
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = 1 AND ACT_HORA BETWEEN '2024-01-01' AND "
                      "'2024-12-31' OR COD_EMPR = 1")},
      {"without a start date the company stays a marker and the end date is not read",
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR AND ACT_HORA <= :P_FEC_FINA"),
       {},
       QStringLiteral("2024-12-31"),
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR AND ACT_HORA <= ''")},
      {"found whatever the case, replaced only as written",
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = :P_COD_EMPR AND ACT_HORA >= :p_fec_inic"),
       QStringLiteral("2024-01-01"),
       {},
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE COD_EMPR = 1 AND ACT_HORA >= :p_fec_inic")},
      {"a quote in a date stays inside its literal",
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE ACT_HORA BETWEEN :P_FEC_INIC AND :P_FEC_FINA"),
       QStringLiteral("2024' OR '1'='1"), QStringLiteral("2025"),
       QStringLiteral("SELECT 1 FROM NM_VOREL WHERE ACT_HORA BETWEEN '2024'' OR ''1''=''1' AND '2025'")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dtm().QryNmVorel.setCommandText(c.statement);
    // Values are set after the statement, whose markers decide which parameters exist. A case
    // without one of the dates has no such parameter, so the lookup returns null and is passed
    // over.
    for (const auto& [name, value] : {std::pair{"P_FEC_INIC", c.from}, std::pair{"P_FEC_FINA", c.to}})
      if (db::Param* param = dtm().QryNmVorel.params().findParam(QLatin1String(name))) param->setAsString(value);
    form().replaceReportParameters();
    EXPECT_EQ(dtm().QryNmVorel.sql().text().trimmed(), c.expected);
  }
}

TEST_P(RequestListScreenTest, TheDynamicReportCommandOpensTheRequestsWithTheValuesInTheStatement) {
  queryRequests();
  const int all = dtm().QryNmVorel.recordCount();
  QString statement = dtm().QryNmVorel.commandText().trimmed();
  // The edit below cuts exactly one character, so the statement must end in the company number 1.
  // "COD_EMPR = 1" loses its digit and continues as "COD_EMPR = :P_COD_EMPR AND ...".
  ASSERT_TRUE(statement.endsWith(QStringLiteral("COD_EMPR = 1")));
  statement.chop(1);
  statement += QStringLiteral(":P_COD_EMPR AND ACT_HORA >= :P_FEC_INIC AND ACT_HORA < :P_FEC_FINA");
  dtm().QryNmVorel.setCommandText(statement);
  // The range is wide enough to keep the requests found before, so the row count can be compared
  // with the earlier one. P_COD_EMPR gets no value here; the command has to supply it.
  dtm().QryNmVorel.paramByName(QStringLiteral("P_FEC_INIC")).setAsString(QStringLiteral("2000-01-01"));
  dtm().QryNmVorel.paramByName(QStringLiteral("P_FEC_FINA")).setAsString(QStringLiteral("2999-12-31"));

  // The generation dialog opens over the requests as they are then, with their fields to choose from.
  int offered = 0;
  dialogs().answerModal([&offered](QDialog& dialog) {
    for (QWidget* w : dialog.findChildren<QWidget*>())
      if (w->objectName() == QLatin1String("ZLCDisp")) offered = dynamic_cast<QListWidget*>(w)->count();
    dialog.reject();
  });
  form().SpdBttnReportesClick();
  // An answer still waiting would mean that the generation dialog did not open.
  EXPECT_EQ(dialogs().pendingAnswers(), 0u);
  EXPECT_GT(offered, 0);

  EXPECT_TRUE(dtm().QryNmVorel.active());
  EXPECT_EQ(dtm().QryNmVorel.recordCount(), all);
  const QString replaced = dtm().QryNmVorel.commandText();
  EXPECT_TRUE(
      replaced.contains(QStringLiteral("COD_EMPR = 1 AND ACT_HORA >= '2000-01-01' AND ACT_HORA < '2999-12-31'")))
      << replaced.toStdString();
  // No colon and no parameter left shows that the values were written into the text, not bound
  // when the query opened.
  EXPECT_FALSE(replaced.contains(u':'));
  EXPECT_EQ(dtm().QryNmVorel.params().count(), 0);
}

// The TEST_P bodies above run only for the parameters they are instantiated with, which this line
// supplies.
CARD_FORM_BOTH_ENGINES(RequestListScreenTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
