// The merge's own files read back independently: the data file by python3 in Windows-1252, the .docx template
// by a real headless LibreOffice (page size from the PDF it makes, margins from the OpenDocument it makes).

#include "merge/docx_template.h"
#include "merge/merge_data_file.h"
#include "merge/merge_fields.h"
#include "merge/windows1252.h"

#include "db/client_dataset.h"
#include "ui/services/scripted_dialogs.h"
#include "util/exceptions.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstring>

#include <gtest/gtest.h>

namespace zentio::merge {
namespace {

// Checks what a merge produces, a tab-separated data file, a choice of fields and names, and an
// empty .docx, against exact values or against what a separate program reads. MergeQuery supplies
// the records; the data file tests hand it to writeMergeDataFile with a path in a temporary
// folder, then look at the bytes, the parsed rows and the state the query is left in. Questions to
// the user go to scripted dialogs, whose answer is queued before the call that asks. The template
// tests write a document first and then measure its conversions or check that an existing one
// survives.
QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed ASSERT leaves only this helper, so the calling test is marked failed but runs on. The
// QFile is closed on return, which lets the caller read the bytes straight away.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

// A local query of people: identification, name, a note and the columns a merge hides.
class MergeQuery {
 public:
  // The field definitions come first, then the data set is created from them, and only then are
  // fields looked up by name to get their labels. The labels become the title line of the data
  // file.
  MergeQuery() {
    // The lower case and the trailing blank in one of these names matter: the offer must leave
    // that column out for users who are not auditors, and return its name unchanged for those who
    // are.
    data.fieldDefs() = {{QStringLiteral("COD_EMPL"), db::FieldType::Integer},
                        {QStringLiteral("NOM_EMPL"), db::FieldType::String, 60},
                        {QStringLiteral("OBS_EMPL"), db::FieldType::String, 200},
                        {QStringLiteral("CAS_CONT"), db::FieldType::Integer},
                        {QStringLiteral("cod_empr "), db::FieldType::SmallInt},
                        {QStringLiteral("ACT_USUA"), db::FieldType::String, 8},
                        {QStringLiteral("ACT_HORA"), db::FieldType::DateTime},
                        {QStringLiteral("ACT_ESTA"), db::FieldType::String, 1}};
    data.createDataSet();
    data.fieldByName(QStringLiteral("COD_EMPL")).setDisplayLabel(QStringLiteral("Identificación"));
    data.fieldByName(QStringLiteral("NOM_EMPL")).setDisplayLabel(QStringLiteral("Nombre"));
    data.fieldByName(QStringLiteral("OBS_EMPL")).setDisplayLabel(QStringLiteral("Observación"));
  }
  // Each call stores one complete record, and the file lists the records in the order of these
  // calls. The hidden columns are not filled.
  void add(int id, const QString& name, const QString& note) {
    data.append();
    data.fieldByName(QStringLiteral("COD_EMPL")).setAsInteger(id);
    data.fieldByName(QStringLiteral("NOM_EMPL")).setAsString(name);
    data.fieldByName(QStringLiteral("OBS_EMPL")).setAsString(note);
    data.post();
  }
  // The order here is the column order of the file. The pointers refer to fields owned by data, so
  // they must not outlive this object.
  std::vector<const db::Field*> chosen() const {
    return {&data.fieldByName(QStringLiteral("COD_EMPL")), &data.fieldByName(QStringLiteral("NOM_EMPL")),
            &data.fieldByName(QStringLiteral("OBS_EMPL"))};
  }

  db::ClientDataSet data{QStringLiteral("QryPersonas")};
};

// Gives one array per line, each holding the values as strings. The checks inside do not stop the
// test, and output that is not JSON gives an empty array, so callers compare the number of rows
// first.
QJsonArray readBack(const QString& path) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral(ZENTIO_MERGE_READERS "/read_cp1252.py"), path});
  EXPECT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(python.readAllStandardOutput()).array();
}

// Goes from text to bytes with fixed cases, then from bytes to text and back. For example € must
// become the single byte 0x80, while Ω, Ж and 漢 each become one question mark.
TEST(Windows1252Test, TheCodePageKeepsItsOwnCharactersAndWritesAQuestionMarkForOthers) {
  // One literal below is cut in two before the b because a hex escape takes in every hex digit
  // after it: \x80b would be read as one escape instead of a byte and a letter.
  const struct {
    const char* name;
    QString text;
    QByteArray bytes;
  } cases[] = {
      {"ascii", QStringLiteral("Carné 12"), QByteArray("Carn\xE9 12")},
      {"latin letters", QStringLiteral("ñÑáéíóúü¿¡"), QByteArray("\xF1\xD1\xE1\xE9\xED\xF3\xFA\xFC\xBF\xA1")},
      {"the code page's own above Latin-1", QStringLiteral("€ “x” – … Š œ Ÿ ™"),
       QByteArray("\x80 \x93x\x94 \x96 \x85 \x8A \x9C \x9F \x99")},
      {"missing: Greek, Cyrillic, CJK", QStringLiteral("Ωж漢"), QByteArray("???")},
      {"missing outside the basic plane: one mark per character",
       QString::fromUtf8("a\xF0\x9F\x98\x80"
                         "b"),
       QByteArray("a?b")},
      {"C1 controls the code page has no place for", QString(QChar(0x81)), QByteArray("?")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toWindows1252(c.text), c.bytes);
  }
  // Every byte the code page defines reads back as the character it was written from.
  for (int b = 0x20; b < 0x100; ++b) {
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D have no character in Windows-1252, so no round trip is
    // expected of them; 0x7F is the DEL control. The counter is an int because a byte could not
    // reach the end value 0x100.
    if (b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) continue;
    const QByteArray byte(1, static_cast<char>(b));
    EXPECT_EQ(toWindows1252(fromWindows1252(byte)), byte) << b;
  }
}

// Gives each test its own folder, query and dialog script, so no test sees a file or an answer
// left by another.
class MergeDataFileTest : public ::testing::Test {
 protected:
  // The three records cover different cases: characters the code page has above Latin-1,
  // characters it lacks (Δ and Ł), a TAB inside a value, and an empty note.
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath(QStringLiteral("CW_Data01_FrmPersonas.txt"));
    query_.add(1010, QStringLiteral("Ana María Núñez"), QStringLiteral("Pagó €20 – “urgente”"));
    query_.add(2020, QStringLiteral("José Δ Pérez"), QStringLiteral("con\ttabulador"));
    query_.add(3030, QStringLiteral("Łukasz Ñandú"), QString());
    // Starting on the last record makes the later checks tell something: a writer that did not go
    // back to the first would miss records, and finding record 1 afterwards shows the query was
    // moved.
    query_.data.last();
  }

  QTemporaryDir dir_;
  QString path_;
  MergeQuery query_;
  ui::ScopedScriptedDialogs dialogs_;
};

TEST_F(MergeDataFileTest, TheFileHoldsLabelsAndValuesInTheCodePageAndReadsBackEqual) {
  ASSERT_TRUE(writeMergeDataFile(query_.data, query_.chosen(), path_));
  EXPECT_TRUE(dialogs_->requests().empty()) << "a new file asks nothing";
  const QByteArray bytes = readAll(path_);
  // A TAB follows every value, the last one too, so each line ends in TAB, CR, LF.
  EXPECT_TRUE(bytes.startsWith("Identificaci\xF3n\tNombre\tObservaci\xF3n\t\r\n"));
  EXPECT_TRUE(bytes.contains("2020\tJos\xE9 ? P\xE9rez\tcon\ttabulador\t\r\n"))
      << "a TAB inside a value stays as it is";
  // The empty note leaves two TABs in a row before the line end. The literal is split after \xD1
  // because the a that follows is a hex digit and would join the escape.
  EXPECT_TRUE(
      bytes.endsWith("3030\t?ukasz \xD1"
                     "and\xFA\t\t\r\n"));

  const QJsonArray rows = readBack(path_);
  // The title and three records. This has to be an ASSERT, as the loop below indexes the four
  // expected rows by the number of rows read.
  ASSERT_EQ(rows.size(), 4);
  const QStringList expected[] = {
      {QStringLiteral("Identificación"), QStringLiteral("Nombre"), QStringLiteral("Observación")},
      {QStringLiteral("1010"), QStringLiteral("Ana María Núñez"), QStringLiteral("Pagó €20 – “urgente”")},
      // The value with a TAB reads as one column more: the file keeps it unquoted, as the word processor expects.
      {QStringLiteral("2020"), QStringLiteral("José ? Pérez"), QStringLiteral("con"), QStringLiteral("tabulador")},
      {QStringLiteral("3030"), QStringLiteral("?ukasz Ñandú"), QString()}};
  for (qsizetype r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    QStringList values;
    for (const auto& value : rows[r].toArray()) values << value.toString();
    // The closing TAB of a line does not count as one more value here. A null QString equals an
    // empty one, so the missing note compares equal to the empty string from the JSON.
    EXPECT_EQ(values, expected[r]);
  }
  EXPECT_EQ(query_.data.recNo(), 1) << "the query is left on its first record";
  EXPECT_FALSE(query_.data.controlsDisabled());
}

TEST_F(MergeDataFileTest, AnExistingFileIsReplacedOnlyOnYes) {
  const QByteArray before("versión anterior\r\nque el usuario guarda\r\n");
  writeAll(path_, before);
  dialogs_->answerButton(ui::Button::No);
  EXPECT_FALSE(writeMergeDataFile(query_.data, query_.chosen(), path_));
  // Exactly one question was asked; the ASSERT also guards the access to the first request below.
  ASSERT_EQ(dialogs_->requests().size(), 1u);
  const ui::DialogRequest& asked = dialogs_->requests()[0];
  EXPECT_EQ(asked.text, QString::fromUtf8(kOverwriteDataFileQuestion));
  EXPECT_EQ(asked.icon, ui::MessageIcon::Question);
  EXPECT_EQ(asked.buttons, (std::vector<ui::Button>{ui::Button::Yes, ui::Button::No}));
  EXPECT_EQ(asked.caption, ui::applicationTitle());
  EXPECT_EQ(readAll(path_), before) << "No keeps the file byte for byte";

  dialogs_->answerButton(ui::Button::Yes);
  EXPECT_TRUE(writeMergeDataFile(query_.data, query_.chosen(), path_));
  // Four lines mean the old content was replaced: appending to its two lines would have given six.
  EXPECT_EQ(readBack(path_).size(), 4);
}

TEST_F(MergeDataFileTest, StoppingKeepsTheLinesWrittenSoFarAndTheProgressSeesEveryRecord) {
  int started = -1;
  int done = 0;
  bool finished = false;
  QString item, message;
  MergeProgress progress;
  // The callbacks capture locals by reference, so the progress object may only be used while this
  // test's variables exist.
  progress.start = [&](int records, const QString& i, const QString& m) {
    started = records;
    item = i;
    message = m;
  };
  // The first call gives 1 < 2 and goes on, the second gives 2 < 2 and stops. The second record is
  // in the file all the same, so the callback runs after a record is written.
  progress.recordDone = [&] { return ++done < 2; };  // the user stops after the second record
  progress.finish = [&] { finished = true; };
  ASSERT_TRUE(writeMergeDataFile(query_.data, query_.chosen(), path_, progress));
  // The count announced is that of the records, without the title line.
  EXPECT_EQ(started, 3);
  EXPECT_EQ(item, QStringLiteral("Generando Registros..."));
  EXPECT_EQ(message, QStringLiteral("Combinación con Word"));
  // finish is called after a stop as well, so whatever start opened can be closed.
  EXPECT_TRUE(finished);
  const QJsonArray rows = readBack(path_);
  ASSERT_EQ(rows.size(), 3) << "the title and the two records written before the stop";
  EXPECT_EQ(rows[2].toArray()[0].toString(), QStringLiteral("2020"));
  EXPECT_EQ(query_.data.recNo(), 1);
}

// Only recordDone is set here; start and finish keep their defaults, which the writer has to
// accept. The exception must pass through the writer, but not before the file is saved, the query
// is back on its first record and its controls are enabled.
TEST_F(MergeDataFileTest, AFailureMidwaySavesWhatWasWrittenAndSaysWhy) {
  MergeProgress progress;
  int done = 0;
  progress.recordDone = [&done]() -> bool {
    if (++done == 2) throw Exception(QStringLiteral("disco lleno"));
    return true;
  };
  try {
    writeMergeDataFile(query_.data, query_.chosen(), path_, progress);
    FAIL() << "the failure did not reach the caller";
  } catch (const Exception& e) {
    // The message is a fixed text, two carriage returns and then the reason from the original
    // exception.
    EXPECT_EQ(e.message(), QString::fromUtf8(kDataFileError) + QStringLiteral("\r\rdisco lleno"));
  }
  EXPECT_EQ(readBack(path_).size(), 3) << "the title and both records written before the failure";
  EXPECT_EQ(query_.data.recNo(), 1);
  EXPECT_FALSE(query_.data.controlsDisabled());

  // The folder does not exist, so the file cannot be opened at all. The reason then depends on the
  // system, and only the fixed start and the presence of something after it are checked.
  const QString nowhere = dir_.filePath(QStringLiteral("no-existe/datos.txt"));
  try {
    writeMergeDataFile(query_.data, query_.chosen(), nowhere);
    FAIL() << "a file in a missing folder was reported as written";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(kDataFileError) + QStringLiteral("\r\r"))) << e.what();
    EXPECT_GT(e.message().size(), qsizetype(std::strlen(kDataFileError)) + 2) << "the reason follows";
  }
}

// The flag passed to offeredMergeFields says whether the user is an auditor. The stored list is
// matched without regard to case or outer blanks, so " cod_empl" finds COD_EMPL, and the result
// keeps the stored order, not that of the query.
TEST(MergeFieldsTest, TheOfferLeavesOutCasContAlwaysAndTheAuditColumnsForAllButAuditors) {
  MergeQuery query;
  auto names = [](const std::vector<const db::Field*>& fields) {
    QStringList all;
    for (const db::Field* f : fields) all << f->fieldName();
    return all;
  };
  EXPECT_EQ(names(offeredMergeFields(query.data, false)),
            (QStringList{QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("OBS_EMPL")}));
  // Seven of the eight columns come back, in the order they were defined; CAS_CONT stays out even
  // here.
  EXPECT_EQ(names(offeredMergeFields(query.data, true)),
            (QStringList{QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL"), QStringLiteral("OBS_EMPL"),
                         QStringLiteral("cod_empr "), QStringLiteral("ACT_USUA"), QStringLiteral("ACT_HORA"),
                         QStringLiteral("ACT_ESTA")}));
  // A stored field the query no longer has is left out of the file, title and values alike.
  EXPECT_EQ(names(storedMergeFields(
                query.data, {QStringLiteral("NOM_EMPL"), QStringLiteral("NO_EXISTE"), QStringLiteral(" cod_empl")})),
            (QStringList{QStringLiteral("NOM_EMPL"), QStringLiteral("COD_EMPL")}));
}

// Padding applies to the file names only: 4 gives CW_Data04 and CW_Plan04 but "Combinación Word
// 4". A number of three digits is written whole, not cut.
TEST(MergeFieldsTest, DefaultNamesCarryTheNumberInTwoDigitsAtLeast) {
  const struct {
    int number;
    const char* name;
    const char* data;
    const char* plan;
  } cases[] = {{4, "Combinación Word 4", "CW_Data04_FrmNmVorel.txt", "CW_Plan04_FrmNmVorel.docx"},
               {12, "Combinación Word 12", "CW_Data12_FrmNmVorel.txt", "CW_Plan12_FrmNmVorel.docx"},
               {100, "Combinación Word 100", "CW_Data100_FrmNmVorel.txt", "CW_Plan100_FrmNmVorel.docx"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(defaultMergeName(c.number), QString::fromUtf8(c.name));
    EXPECT_EQ(defaultDataFileName(c.number, QStringLiteral("FrmNmVorel")), QString::fromUtf8(c.data));
    EXPECT_EQ(defaultTemplateFileName(c.number, QStringLiteral("FrmNmVorel")), QString::fromUtf8(c.plan));
  }
  // The folder keeps its closing slash, so folder and name joined give the path again.
  EXPECT_EQ(splitPath(QStringLiteral("/home/ana/Escritorio/Zentio Combinacion Word/CW_Plan01_F.docx")).folder,
            QStringLiteral("/home/ana/Escritorio/Zentio Combinacion Word/"));
  EXPECT_EQ(splitPath(QStringLiteral("/home/ana/Escritorio/Zentio Combinacion Word/CW_Plan01_F.docx")).name,
            QStringLiteral("CW_Plan01_F.docx"));
}

// A headless LibreOffice of its own (a fresh profile in the test's folder), converting the document.
QString convert(const QTemporaryDir& dir, const QString& document, const QString& format) {
  const QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
  // An empty path tells the caller that no conversion took place.
  if (office.isEmpty()) return {};
  QProcess process;
  // With a shared profile, a LibreOffice already running could take over the request and this
  // process would end without converting. The separate profile prevents that.
  process.start(office, {QStringLiteral("-env:UserInstallation=") +
                             QUrl::fromLocalFile(dir.filePath(QStringLiteral("profile"))).toString(),
                         QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"),
                         format, QStringLiteral("--outdir"), dir.filePath(QStringLiteral("out")), document});
  EXPECT_TRUE(process.waitForFinished(180000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  // LibreOffice names its output after the source with the new extension:
  // CW_Plan01_FrmNmVorel.docx converted to pdf becomes out/CW_Plan01_FrmNmVorel.pdf.
  return dir.filePath(QStringLiteral("out/")) + QFileInfo(document).completeBaseName() + QLatin1Char('.') + format;
}

// The page layout of the converted document's first page style, in millimetres.
QJsonObject pageLayout(const QString& odt) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral(ZENTIO_MERGE_READERS "/read_odt_page.py"), odt});
  EXPECT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  // Output that cannot be parsed gives an empty object, whose sides read as 0 and fail the
  // comparison in the test.
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

TEST(DocxTemplateTest, LibreOfficeOpensTheTemplateAsALetterPageWithItsMargins) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString document = dir.filePath(QStringLiteral("CW_Plan01_FrmNmVorel.docx"));
  // Written before the check for soffice, so an exception from the writer fails the test even on a
  // machine without LibreOffice.
  writeEmptyDocx(document);
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
    GTEST_SKIP() << "LibreOffice (soffice) is not installed: ./zentio installs libreoffice-writer-nogui";
  }
  const QString pdf = convert(dir, document, QStringLiteral("pdf"));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {pdf});
  ASSERT_TRUE(info.waitForFinished(30000));
  const QString text = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << text.toStdString();
  // Letter is 8.5 by 11 inches, and at 72 points to the inch that is 612 by 792.
  EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Page size:\\s+612 x 792 pts \\(letter\\)"))))
      << text.toStdString();

  const QJsonObject page = pageLayout(convert(dir, document, QStringLiteral("odt")));
  const std::pair<const char*, double> expected[] = {{"width", 215.9}, {"height", 279.4}, {"left", 30},
                                                     {"right", 30},    {"top", 25},       {"bottom", 25}};
  for (const auto& [side, mm] : expected) {
    SCOPED_TRACE(side);
    // The tolerance takes up the rounding to whole twips: a margin of 30 mm is stored as 1701
    // twips, which is about 30.004 mm.
    EXPECT_NEAR(page[QString::fromLatin1(side)].toDouble(), mm, 0.05);
  }
}

// Besides the refusal itself, the old bytes must survive it, and a missing folder must raise the
// same exception type.
TEST(DocxTemplateTest, AnExistingDocumentIsNeverWrittenOver) {
  QTemporaryDir dir;
  const QString document = dir.filePath(QStringLiteral("mi carta.docx"));
  writeAll(document, "la carta del usuario");
  EXPECT_THROW(writeEmptyDocx(document), Exception);
  EXPECT_EQ(readAll(document), QByteArray("la carta del usuario"));
  EXPECT_THROW(writeEmptyDocx(dir.filePath(QStringLiteral("no-existe/carta.docx"))), Exception);
  // There are 1440 twips to an inch of 25.4 mm, and the result is rounded to the nearest: 30 mm is
  // 1700.79 and gives 1701, 25 mm is 1417.32 and gives 1417.
  EXPECT_EQ(twipsOfMm(30), 1701);
  EXPECT_EQ(twipsOfMm(25), 1417);
  EXPECT_EQ(twipsOfMm(215.9), 12240);
  EXPECT_EQ(twipsOfMm(279.4), 15840);
}

}  // namespace
}  // namespace zentio::merge
