// The print button end to end: the notes form's printNote loads the real libZQuNota.so standing next to this
// binary, which reads the notes back through the form's provider and writes them as PDF; pdftotext reads the
// PDF's text, so what is asserted is what a printed page would show.

#include "notes_fixture.h"

#include "notes/note_printer.h"
#include "notes/notes_data.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace zentio::notes::testing {
namespace {

// Used both for saving notes and for listing them; it also appears in the printed heading.
const QString kForm = QStringLiteral("FrmNmVorel");

// Two users, each with a connection of their own to the same server, and a PDF path in the test's
// temporary folder. The tests save notes through addNote, print them with printNote and read the
// result with printedText.
class NotePrinterTest : public NotesServerTest {
 protected:
  void SetUp() override {
    NotesServerTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the server is used.
    if (IsSkipped()) return;
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
      GTEST_SKIP() << "pdftotext (Debian package poppler-utils) is needed to read the printed notes";
    }
    // The users must exist before login can open their connections.
    makeUser(QStringLiteral("ANA"), QStringLiteral("Ana Pérez"), QStringLiteral("ana@zentio.test"), QString());
    makeUser(QStringLiteral("LUIS"), QStringLiteral("Luis Gómez"), QStringLiteral("luis@zentio.test"), QString());
    ana_ = login(QStringLiteral("ANA"));
    luis_ = login(QStringLiteral("LUIS"));
    pdf_ = dir_.filePath(QStringLiteral("nota.pdf"));
    // printNote takes only the NotesData, so the output path reaches the printer through the
    // environment. The variable belongs to the whole process, hence the unset in TearDown.
    qputenv("ZENTIO_ZQUNOTA_PDF", pdf_.toUtf8());
  }
  void TearDown() override {
    qunsetenv("ZENTIO_ZQUNOTA_PDF");
    NotesServerTest::TearDown();
  }

  // A note of the user on the form, saved as the form saves it, with its files attached.
  void addNote(data::SDCOMConnection& c, const QString& user, const QString& subject, const QString& kind,
               const QString& line, const QString& text, const QStringList& files) {
    // A NotesData of its own keeps this listing apart from the one the test prints. The empty
    // field name and value make it a note of the whole form.
    NotesData d;
    d.setConnection(&c);
    d.FUsuario = user;
    d.FNombreForma = kForm;
    d.openNotes(user, kForm, {}, {});
    d.QryGnNotas.append();
    d.QryGnNotas.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(subject);
    d.QryGnNotas.fieldByName(QStringLiteral("TIP_ALER")).setAsString(kind);
    d.QryGnNotas.fieldByName(QStringLiteral("DES_NOT1")).setAsString(line);
    d.QryGnNotas.fieldByName(QStringLiteral("LIT_NOTA")).setAsString(text);
    d.QryGnNotas.post();
    // The note is posted and its details reloaded before files are added; each file is then
    // appended and saved by itself.
    d.reloadDetails();
    for (const QString& path : files) {
      d.QryGnNfile.append();
      d.QryGnNfile.fieldByName(QStringLiteral("RUT_FILE")).setAsString(path);
      d.saveFile();
    }
  }

  // The "-" sends the text to standard output instead of a file. The checks here do not stop the
  // test, so a failed run still returns whatever text there was.
  QString printedText() {
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf_, QStringLiteral("-")});
    EXPECT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_EQ(pdftotext.exitCode(), 0) << pdftotext.readAllStandardError().toStdString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
  }

  std::unique_ptr<data::SDCOMConnection> ana_, luis_;
  QString pdf_;
};

// Three notes cover the listing rule: Ana's own "U" note and Luis's "G" note must print for Ana,
// while Luis's "U" note must not.
TEST_P(NotePrinterTest, ThePrintButtonWritesTheListedNotesWithTheirTextsAndFiles) {
  // Accents and square brackets have to come through unchanged. The two paths are only compared as
  // text; the test creates no such files.
  addNote(*ana_, QStringLiteral("ANA"), QStringLiteral("Renovar carné"), QStringLiteral("U"),
          QStringLiteral("Pedir foto nueva"), QStringLiteral("La foto [actual] está vencida"),
          {QStringLiteral("/srv/fotos/ana.png"), QStringLiteral("/srv/formatos/solicitud.odt")});
  addNote(*luis_, QStringLiteral("LUIS"), QStringLiteral("Aviso general"), QStringLiteral("G"),
          QStringLiteral("Para todos"), QString(), {});
  addNote(*luis_, QStringLiteral("LUIS"), QStringLiteral("Privada de Luis"), QStringLiteral("U"),
          QStringLiteral("Solo Luis"), QString(), {});

  // Opened after all notes are saved, so the list has to come from the server and not from the
  // helper's datasets.
  NotesData d;
  d.setConnection(ana_.get());
  d.FUsuario = QStringLiteral("ANA");
  d.FNombreForma = kForm;
  d.openNotes(QStringLiteral("ANA"), kForm, {}, {});
  // Without a successful print there is no PDF to read, so this stops the test.
  ASSERT_TRUE(printNote(d)) << "libZQuNota.so should stand next to the test binary";
  ASSERT_TRUE(QFile::exists(pdf_));

  const QString text = printedText();
  for (const QString& expected :
       {QStringLiteral("Notas de FrmNmVorel"), QStringLiteral("Renovar carné"), QStringLiteral("Pedir foto nueva"),
        QStringLiteral("La foto [actual] está vencida"), QStringLiteral("/srv/fotos/ana.png"),
        QStringLiteral("/srv/formatos/solicitud.odt"), QStringLiteral("Aviso general"), QStringLiteral("Para todos")}) {
    EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << " missing from:\n" << text.toStdString();
  }
  // The same notes the form lists: another user's personal note is not printed.
  EXPECT_FALSE(text.contains(QStringLiteral("Privada de Luis"))) << text.toStdString();
  // Subject and line are checked separately, so a leak of either one is caught.
  EXPECT_FALSE(text.contains(QStringLiteral("Solo Luis"))) << text.toStdString();
}

// One note is tied to COD_EMPL 1001 and one to the whole form; a listing opened for 1001 must
// print the first alone.
TEST_P(NotePrinterTest, NotesTiedToAFieldValuePrintOnlyThatValuesNotes) {
  NotesData d;
  d.setConnection(ana_.get());
  d.FUsuario = QStringLiteral("ANA");
  d.FNombreForma = kForm;
  d.FNombreCampo = QStringLiteral("COD_EMPL");
  d.FTemaCampo = QStringLiteral("1001");
  d.openNotes(QStringLiteral("ANA"), kForm, d.FNombreCampo, d.FTemaCampo);
  // Only the subject is set: the tie to 1001 has to come from the field name and value given to d
  // above.
  d.QryGnNotas.append();
  d.QryGnNotas.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(QStringLiteral("Del empleado 1001"));
  d.QryGnNotas.post();
  addNote(*ana_, QStringLiteral("ANA"), QStringLiteral("De toda la forma"), QStringLiteral("U"), QString(), QString(),
          {});

  // Reopened because the form-wide note was added after the first open; a listing that ignored the
  // field value would now pick it up.
  d.openNotes(QStringLiteral("ANA"), kForm, d.FNombreCampo, d.FTemaCampo);
  ASSERT_TRUE(printNote(d));
  const QString text = printedText();
  // The heading joins the form, the field name and its value.
  EXPECT_TRUE(text.contains(QStringLiteral("Notas de FrmNmVorel - COD_EMPL: 1001"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Del empleado 1001"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("De toda la forma"))) << text.toStdString();
}

// Each test runs once per engine, and the engine's name becomes the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Engines, NotePrinterTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::notes::testing
