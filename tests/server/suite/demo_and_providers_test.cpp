/*
 * Loads the demo data into an empty database for each test and checks it from two sides. The first
 * tests look at the data itself: accents, row counts, pictures and settings texts. The later ones
 * take the provider catalog, resolve each default statement for the engine in use, fill its
 * placeholders from one shared table of sample values and compare the rows found with a second
 * table. The demo data, the sample values and the expected counts therefore depend on each other,
 * and a change to one usually needs the others looked at.
 */
#include "suite_fixture.h"

#include "engines/sql_text.h"
#include "providers/provider_catalog.h"
#include "schema/table_def.h"
#include "util/ini_file.h"

#include <QDir>
#include <QImage>

#include <map>

namespace zentio::server::testing {
namespace {

using db::FieldType;
using db::Variant;

class DemoDataTest : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    // A skip in the base SetUp only returns from that function, so without this check the demo
    // would be loaded for a test that is already skipped.
    if (IsSkipped()) return;
    loadDemo();
  }
};

// Every text of every table reads as written: UTF-8 read as Latin-1 would turn "í" into "Ã­" and "ó" into "Ã³".
TEST_P(DemoDataTest, AccentedTextsAreStoredAsWritten) {
  int scanned = 0;
  // The columns come from the schema definitions, so a text column added there is scanned without
  // a change here.
  for (const schema::TableDef& table : schema::suiteTables()) {
    for (const schema::ColumnDef& column : table.columns) {
      if (column.type != schema::ColType::Text && column.type != schema::ColType::Memo) continue;
      const QueryResult rows = connection().query(QStringLiteral("SELECT %1 FROM %2").arg(column.name, table.name));
      for (const auto& row : rows.rows) {
        const QString value = row.front().toDisplayString();
        ++scanned;
        // 0xC3 and 0xC2 are the UTF-8 lead bytes for U+0080 to U+00FF, and read as Latin-1 they
        // become these two characters. The test also fails on a text that rightly holds a capital
        // "Ã" or "Â", so the demo data must do without them.
        EXPECT_FALSE(value.contains(QChar(0xC3)) || value.contains(QChar(0xC2)))
            << table.name.toStdString() << "." << column.name.toStdString() << ": " << value.toStdString();
      }
    }
  }
  // Without a minimum, the loop would pass on empty tables, having compared nothing.
  EXPECT_GT(scanned, 100);
  // The scan above would miss accents that were dropped or replaced by "?". Here the accented text
  // goes in as a parameter and must equal a stored one.
  EXPECT_GE(
      count(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE MOT_SOLI = :T"),
            {Param{QStringLiteral("T"), Variant(QStringLiteral("Visita de auditoría externa")), FieldType::String}}),
      1);
  EXPECT_GE(count(QStringLiteral("SELECT COUNT(*) FROM GN_NOTAS WHERE TEM_NOTA = :T"),
                  {Param{QStringLiteral("T"), Variant(QStringLiteral("Renovación de carnés")), FieldType::String}}),
            1);
}

TEST_P(DemoDataTest, HoldsARealisticInstallation) {
  struct Case {
    const char* sql;
    std::int64_t atLeast;
    std::int64_t atMost;
  };
  // Both limits are inclusive: 2, 2 asks for exactly two rows, while 55, 65 leaves room for the
  // demo data to change a little.
  const Case cases[] = {
      {"SELECT COUNT(*) FROM GN_EMPRE", 2, 2},
      {"SELECT COUNT(DISTINCT PAI_EMPR) FROM GN_EMPRE", 2, 2},
      {"SELECT COUNT(*) FROM BI_EMPLE", 55, 65},
      {"SELECT COUNT(*) FROM BI_DATAD", 55, 65},
      {"SELECT COUNT(*) FROM NM_CONTR WHERE IND_ACTI = 'A'", 40, 65},
      {"SELECT COUNT(*) FROM NM_CONTR WHERE IND_ACTI <> 'A'", 5, 40},
      {"SELECT COUNT(*) FROM BI_CARGO", 4, 20},
      {"SELECT COUNT(*) FROM GN_ANIVE WHERE RMT_PADR IS NOT NULL", 4, 40},
      {"SELECT COUNT(*) FROM BI_FOEMP", 55, 65},
      {"SELECT COUNT(*) FROM GN_DIGIF WHERE COD_VARI = 'Z0000017'", 1, 4},
      {"SELECT COUNT(*) FROM GN_DDIGI WHERE UPPER(LTRIM(RTRIM(COD_PROG))) = 'ZNMVOREL'", 1, 10},
      {"SELECT COUNT(DISTINCT TIP_USUA) FROM GN_USUAR", 3, 3},
      {"SELECT COUNT(*) FROM ZN_PERMI WHERE COD_PROG = 'ZNMVOREL'", 3, 10},
      {"SELECT COUNT(*) FROM NM_VOREL", 3, 20},
      {"SELECT COUNT(*) FROM NM_VOREL WHERE TIP_REGI = 'X'", 1, 5},
      {"SELECT COUNT(*) FROM GN_NOTAS", 1, 10},
      {"SELECT COUNT(*) FROM GN_WEBSE WHERE TIP_SERV = 'EML'", 1, 1},
      {"SELECT COUNT(*) FROM GN_PROGR", 4, 10},
  };
  for (const Case& c : cases) {
    const std::int64_t n = count(QString::fromLatin1(c.sql));
    EXPECT_GE(n, c.atLeast) << c.sql;
    EXPECT_LE(n, c.atMost) << c.sql;
  }
  // Loading twice would duplicate a company: it is refused.
  EXPECT_THROW(loadDemo(), std::runtime_error);
}

TEST_P(DemoDataTest, PhotosAreBitmapsOfCardSizeAndLogosFitTheCard) {
  const QueryResult photos = connection().query(QStringLiteral("SELECT FOT_EMPL FROM BI_FOEMP"));
  ASSERT_FALSE(photos.rows.empty());
  for (const auto& row : photos.rows) {
    const QByteArray bytes = row.at(0).toBytes();
    // "BM" opens every BMP file. Naming the format below also keeps QImage from accepting a
    // picture of another kind.
    ASSERT_TRUE(bytes.startsWith("BM"));
    QImage photo;
    ASSERT_TRUE(photo.loadFromData(bytes, "BMP"));
    EXPECT_GE(photo.width(), 354);
    EXPECT_GE(photo.height(), 472);
  }
  for (const char* file : {"logos/logo_1.bmp", "logos/logo_2.bmp"}) {
    // The logos are read from files under the data directory, not from the database like the
    // photos. A missing or unreadable file gives a null image, which is caught before its size is
    // compared.
    QImage logo(QDir(dataDir()).filePath(QString::fromLatin1(file)));
    ASSERT_FALSE(logo.isNull()) << file;
    EXPECT_LE(logo.width(), 386);
    EXPECT_LE(logo.height(), 77);
  }
}

TEST_P(DemoDataTest, SettingsTextHasThePhotoFolderAndLogoSections) {
  const QueryResult texts = connection().query(QStringLiteral("SELECT TXT_CONF FROM ZN_CONFI"));
  ASSERT_EQ(texts.rows.size(), 2u);
  for (const auto& row : texts.rows) {
    util::IniFile ini;
    ini.loadFromText(row.at(0).toString());
    // Only the presence of a value is checked; the folder or file it names need not exist on the
    // machine that runs the test.
    EXPECT_FALSE(ini.readString(QStringLiteral("RUTA"), QStringLiteral("Rufoto")).isEmpty());
    EXPECT_FALSE(ini.readString(QStringLiteral("EXTE"), QStringLiteral("Extoto")).isEmpty());
    EXPECT_FALSE(ini.readString(QStringLiteral("MEDIDA"), QStringLiteral("RutaLogo")).isEmpty());
  }
}

// Values for the parameters the providers' statements name, as the module sends them.
std::map<QString, Param> sampleParameters() {
  // The name is given once and used both as the map key and inside the Param, so the two cannot
  // differ.
  const auto param = [](const char* name, const Variant& value, FieldType type) {
    return std::make_pair(QString::fromLatin1(name), Param{QString::fromLatin1(name), value, type});
  };
  const Variant company(static_cast<std::int16_t>(1));
  // 79100000 + 2 * 7919 = 79115838, the same number that P_COD_EMPL below carries as text. Change
  // both together, or the providers that take the text will look for another employee.
  const Variant employee(79100000.0 + 2 * 7919);  // the first company's third employee
  return {
      param("PSMCOD_EMPR", company, FieldType::SmallInt),
      param("PSM_COD_EMPR", company, FieldType::SmallInt),
      param("P_COD_EMPR", company, FieldType::SmallInt),
      param("PCODEMPR", company, FieldType::SmallInt),
      param("PSMCOD_ARBO", Variant(static_cast<std::int16_t>(1)), FieldType::SmallInt),
      param("PSTIDE_ARBO", Variant(QStringLiteral("AD")), FieldType::String),
      param("PINRMT_ANIV", Variant(static_cast<std::int32_t>(4)), FieldType::Integer),
      param("PFLCOD_EMPL", employee, FieldType::Float),
      param("PFL_COD_EMPL", employee, FieldType::Float),
      param("P_COD_EMPL", Variant(QStringLiteral("79115838")), FieldType::String),
      param("P_COD_CARG", Variant(QStringLiteral("ANALIS")), FieldType::String),
      param("PCODVARI", Variant(QStringLiteral("Z0000017")), FieldType::String),
      param("PCODPAIS", Variant(static_cast<std::int16_t>(57)), FieldType::SmallInt),
      param("FOR_NOTA", Variant(QStringLiteral("FrmNmVorel")), FieldType::String),
      param("RMT_NOTA", Variant(static_cast<std::int32_t>(1)), FieldType::Integer),
      param("PST_FOR_NOTA", Variant(QStringLiteral("FRMNMVOREL")), FieldType::String),
      param("PIN_RMT_NOTA", Variant(static_cast<std::int32_t>(1)), FieldType::Integer),
      param("P_FOR_NOTA", Variant(QStringLiteral("FRMNMVOREL")), FieldType::String),
      param("P_USU_NOTA", Variant(QStringLiteral("CNOMINA")), FieldType::String),
      param("FORDREP", Variant(QStringLiteral("ZNmVorel")), FieldType::String),
      param("FORCWOR", Variant(QStringLiteral("ZNmVorel")), FieldType::String),
      param("P_COD_USUA", Variant(QStringLiteral("CNOMINA")), FieldType::String),
  };
}

TEST_P(DemoDataTest, EveryProviderStatementRunsAndFindsTheDemoRows) {
  // Rows each provider finds with the sample parameters; -1: any number.
  const std::map<QString, int> expectedRows = {
      {"DtsPNmVorel", -1}, {"DtsPGnNivel", 1},       {"DtsPBiEmple", 1}, {"DtsPBiDatad", 1}, {"DtsPNmContr", 1},
      {"DtsPBiFoemp", 1},  {"DtsPConsulNMVOREL", 1}, {"DtsGnEmpre", 1},  {"DtsPBiCargo", 1}, {"DtsPNroCarnMax", 1},
      {"DtsPGnDigif", 1},  {"DtsPGnNotas", 1},       {"DtsPGnNfile", 1}, {"DtsPGnConot", 1}, {"DtsPGnUsuar", 3},
      {"DtsPExiste", 1},   {"DtsPDRepo", 0},         {"DtsPCWord", 0},   {"DtsPGnUempr", 2},
  };
  const std::map<QString, Param> samples = sampleParameters();
  // The loop follows the catalog, not the table above, so a new provider with a default statement
  // fails here until it has an expected count and a sample for each of its parameters.
  for (const QString& name : providerNames()) {
    SCOPED_TRACE(name.toStdString());
    const ProviderDef* provider = findProvider(name);
    ASSERT_NE(provider, nullptr);
    // Lookup ignores case and must return the very same definition, not an equal copy.
    EXPECT_EQ(findProvider(name.toLower()), provider);
    if (provider->defaultStatement.isEmpty()) continue;  // runs the client's statement only
    // Sections are resolved before the placeholders are collected, so only parameters that remain
    // in this engine's statement are looked up and bound.
    const QString statement = sql::resolveSections(provider->defaultStatement, engine());
    std::vector<Param> params;
    for (const QString& parameter : sql::placeholders(statement, engine()).names) {
      const auto it = samples.find(parameter);
      ASSERT_NE(it, samples.end()) << parameter.toStdString();
      params.push_back(it->second);
    }
    const QueryResult result = connection().query(statement, params);
    const auto expected = expectedRows.find(name);
    ASSERT_NE(expected, expectedRows.end());
    // With -1 the statement still has to run without an error; only the row count is left open.
    if (expected->second >= 0) {
      EXPECT_EQ(static_cast<int>(result.rows.size()), expected->second);
    }
  }
  EXPECT_NE(findProvider(QStringLiteral("DtsPTemporal")), nullptr);
  EXPECT_EQ(findProvider(QStringLiteral("DtsPNoExiste")), nullptr);
}

TEST_P(DemoDataTest, HighestCardNumberIsReadAsANumber) {
  const ProviderDef* provider = findProvider(QStringLiteral("DtsPNroCarnMax"));
  const QString statement = sql::resolveSections(provider->defaultStatement, engine());
  // Runs the provider's statement for one company and returns the single value of its first row,
  // so the statement must give a row even when there is no number to report.
  const auto highest = [&](int company) {
    const QueryResult result = connection().query(
        statement, {{QStringLiteral("P_COD_EMPR"), Variant(static_cast<std::int16_t>(company)), FieldType::SmallInt}});
    return result.rows.at(0).at(0);
  };
  EXPECT_EQ(highest(1).toInt(), 2);
  // A company without any card number answers null rather than 0, so a caller has to handle null
  // before using the value.
  EXPECT_TRUE(highest(2).isNull());
}

ZENTIO_BOTH_ENGINES(DemoDataTest);

}  // namespace
}  // namespace zentio::server::testing
