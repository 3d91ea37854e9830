// What the card layouts get from the data module: the report data sets under their names, the contract and
// position of each request as the report walks them, card numbers on a portrait-card run, and the portrait
// card's identification line with the installation's thousands separators.

#include "cardrequest_fixture.h"

#include "report/report_engine.h"
#include "ui/services/regional_settings.h"
#include "util/delphi_format.h"

namespace zentio::cardrequest::testing {
namespace {

using report::BandKind;
using report::MemoObject;

// The number format is shared by the whole process and these tests change it, so the fixture keeps
// a copy and puts it back for the tests that follow.
class PrintingTest : public CardRequestTest {
 protected:
  void TearDown() override {
    util::formatSettings() = saved_;
    CardRequestTest::TearDown();
  }
  // Asks for the line of the current request in the same way as a layout does. A variable without
  // a value becomes an empty text, so the comparison fails with a readable difference.
  QString line() { return dtm().frxReport1GetValue(QStringLiteral("gStCodEmpl")).value_or(db::Variant()).toString(); }

  // One band per request with its identification line and position.
  static report::Report cards() {
    // The smallest layout that needs both sources: a variable, answered by the data module, and a
    // field of QryBiCargo, a data set other than the band's, which has to follow each request as
    // the band advances.
    report::Report r;
    r.name = QStringLiteral("frxPrueba");
    report::ReportPage& page = r.addPage();
    report::Band& band = page.bands.emplace_back(BandKind::MasterData, QStringLiteral("MasterData1"), 12);
    band.dataSetName = QStringLiteral("QryNmVorel");
    band.add<MemoObject>(QStringLiteral("MemCodEmpl"), 0, 0, 90, 5).text = QStringLiteral("[gStCodEmpl]");
    band.add<MemoObject>(QStringLiteral("MemCargo"), 0, 6, 90, 5).text = QStringLiteral("[QryBiCargo.\"NOM_CARG\"]");
    return r;
  }

  // Initialised when the fixture is built, before any test body changes the separators.
  util::FormatSettings saved_ = util::formatSettings();
};

TEST_P(PrintingTest, TheIdentificationLineByDocumentTypeWithTheLocalesSeparators) {
  openRequests(dtm());
  // The request is never posted, only cancelled at the end, so document types can be tried without
  // touching the table.
  dtm().QryNmVorel.append();
  field(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("X"));
  field(QStringLiteral("COD_EMPL")).setValue(1234567.0);
  struct Case {
    const char* tipDocu;
    const char* dots;    // thousands separator "."
    const char* commas;  // thousands separator ","
  };
  // Each type has its own prefix. "X" and the empty type have none, and the line then begins with
  // the blank that separates prefix and number.
  const Case cases[] = {
      {"C", "C.C. 1.234.567", "C.C. 1,234,567"}, {"D", "C.D. 1.234.567", "C.D. 1,234,567"},
      {"E", "C.E. 1.234.567", "C.E. 1,234,567"}, {"I", "NUIP. 1.234.567", "NUIP. 1,234,567"},
      {"P", "P. 1.234.567", "P. 1,234,567"},     {"R", "R.C. 1.234.567", "R.C. 1,234,567"},
      {"S", "S. 1.234.567", "S. 1,234,567"},     {"T", "T.I. 1.234.567", "T.I. 1,234,567"},
      {"V", "P.E. 1.234.567", "P.E. 1,234,567"}, {"X", " 1.234.567", " 1,234,567"},
      {"", " 1.234.567", " 1,234,567"},
  };
  for (const Case& c : cases) {
    field(QStringLiteral("TIP_DOCU")).setAsString(QString::fromLatin1(c.tipDocu));
    // Both separators are exchanged together so that they never coincide. The record stays the
    // same between the two calls, so the line must be formatted anew each time it is asked for.
    util::formatSettings().thousandSeparator = QLatin1Char('.');
    util::formatSettings().decimalSeparator = QLatin1Char(',');
    EXPECT_EQ(line(), QString::fromLatin1(c.dots)) << "type '" << c.tipDocu << "'";
    util::formatSettings().thousandSeparator = QLatin1Char(',');
    util::formatSettings().decimalSeparator = QLatin1Char('.');
    EXPECT_EQ(line(), QString::fromLatin1(c.commas)) << "type '" << c.tipDocu << "'";
  }
  // No decimals, whatever the identification holds; other variables are left to the layout.
  field(QStringLiteral("TIP_DOCU")).setAsString(QStringLiteral("C"));
  // Rounded to the nearest whole number, 987.6 gives 988, which is below a thousand and so has no
  // separator.
  field(QStringLiteral("COD_EMPL")).setValue(987.6);
  EXPECT_EQ(line(), QStringLiteral("C.C. 988"));
  // No value at all, rather than an empty one, is how the data module says that a variable is not
  // its own.
  EXPECT_FALSE(dtm().frxReport1GetValue(QStringLiteral("gStSangre")).has_value());
  dtm().QryNmVorel.cancel();
}

TEST_P(PrintingTest, TheSuitesRegionalSettingWritesTheIdentificationTheColombianWay) {
  // A default-constructed QLocale copies the default of that moment, which is put back at the end
  // because the regional settings may change it for the whole process.
  const QLocale locale;
  // With the variable unset, the setting applied is the suite's own and does not depend on the
  // machine running the test.
  qunsetenv("ZENTIO_LOCALE");
  ui::applyRegionalSettings();
  openRequests(dtm());
  dtm().QryNmVorel.append();
  field(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("X"));
  field(QStringLiteral("TIP_DOCU")).setAsString(QStringLiteral("C"));
  field(QStringLiteral("COD_EMPL")).setValue(52987654.0);
  EXPECT_EQ(line(), QStringLiteral("C.C. 52.987.654"));
  dtm().QryNmVorel.cancel();
  ui::releaseRegionalSettings();
  QLocale::setDefault(locale);
}

TEST_P(PrintingTest, TheReportDataSetsArePublishedUnderTheirNames) {
  const std::pair<const char*, db::DataSet*> expected[] = {{"QryNmVorel", &dtm().QryNmVorel},
                                                           {"QryGnEmpre", &dtm().QryGnEmpre},
                                                           {"QryBiFoemp", &dtm().QryBiFoemp},
                                                           {"QryBiCargo", &dtm().QryBiCargo},
                                                           {"CdsLogoEmpr", &dtm().CdsLogoEmpr}};
  report::Report r = cards();
  report::ReportEngine engine(r);
  dtm().publishReportDataSets(engine);
  for (const auto& [name, dataSet] : expected) {
    const report::ReportDataSet* published = engine.findDataSet(QString::fromLatin1(name));
    ASSERT_NE(published, nullptr) << name;
    // Compares addresses: the engine must work on the data module's own data sets, since only
    // those follow the current request.
    EXPECT_EQ(published->dataSet, dataSet) << name;
  }
  // The test never opens the logo data set, so it has to be ready by the time the data sets are
  // published.
  EXPECT_TRUE(dtm().CdsLogoEmpr.active());
  EXPECT_NE(dtm().CdsLogoEmpr.findField(QStringLiteral("IMG_LOGO")), nullptr);
}

TEST_P(PrintingTest, APortraitRunNumbersTheRequestsWithoutNumberAndPrintsEachOnesPosition) {
  util::formatSettings().thousandSeparator = QLatin1Char('.');
  // The order decides which request gets which number and in which order the cards are compared.
  openRequests(dtm(), QStringLiteral("ORDER BY RMT_SOLI"));
  // This flag makes the run number requests, and gSmNroCarn is the next number to give. The demo's
  // highest is 2, so it starts at 3: requests 3 and 4 receive 3 and 4, and it ends at 5, while
  // requests 1 and 2 keep theirs.
  dtm().gBoMedida = true;
  dtm().gSmNroCarn = static_cast<std::int16_t>(dtm().ObtenerNroCarne() + 1);
  report::Report r = cards();
  report::ReportEngine engine(r);
  dtm().publishReportDataSets(engine);
  // The engine reaches the data module's variables only through this hook, which the
  // identification memo needs.
  engine.OnGetValue = [this](const QString& name) { return dtm().frxReport1GetValue(name); };
  // Preparing the document is also what gives the numbers, as the report passes over each request,
  // so they are checked only afterwards.
  const report::Document document = engine.prepare();

  QStringList identifications;
  QStringList positions;
  for (const report::PageModel& page : document.pages) {
    for (const report::TextBox* box : page.texts(QStringLiteral("MemCodEmpl"))) identifications << box->plainText();
    for (const report::TextBox* box : page.texts(QStringLiteral("MemCargo"))) positions << box->plainText();
  }
  EXPECT_EQ(identifications, (QStringList{QStringLiteral("C.C. 79.115.838"), QStringLiteral("C.C. 79.147.514"),
                                          QStringLiteral("C.C. 79.179.190"), QStringLiteral("C.C. 1.022.334.455")}));
  // The visitor has no contract and prints no position, not the one of the card before.
  EXPECT_EQ(positions, (QStringList{QStringLiteral("AUXILIAR ADMINISTRATIVO"), QStringLiteral("ANALISTA"),
                                    QStringLiteral("JEFE DE AREA"), QString()}));
  // Read from the server, which shows that the numbers were stored and not just printed.
  const server::QueryResult numbers =
      direct()->query(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 ORDER BY RMT_SOLI"));
  ASSERT_EQ(numbers.rows.size(), 4u);
  EXPECT_EQ(numbers.rows[0][0].toInt(), 1);
  EXPECT_EQ(numbers.rows[1][0].toInt(), 2);
  EXPECT_EQ(numbers.rows[2][0].toInt(), 3);
  EXPECT_EQ(numbers.rows[3][0].toInt(), 4);
  EXPECT_EQ(dtm().gSmNroCarn, 5);

  // A front or back run hands out none.
  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 1 AND RMT_SOLI = 4"));
  // The open data set still holds the number 4 given by the first run. Reopening brings in the
  // null just written, otherwise the second run would find nothing to number and prove nothing.
  dtm().QryNmVorel.close();
  dtm().QryNmVorel.open();
  dtm().gBoMedida = false;
  engine.prepare();
  EXPECT_TRUE(scalar(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI = 4")).isNull());
}

CARDREQUEST_BOTH_ENGINES(PrintingTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
