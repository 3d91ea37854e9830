// The notes form offscreen against the real server and a real SMTP server: a note with an alert and two files
// saved through the form is mailed with its subject, body and attachments; with "Correo" unticked nothing is
// sent, and the note stays saved whatever the mail does.

#include "notes_fixture.h"
#include "smtp_sink.h"

#include "notes/notes_entry_points.h"
#include "notes/tfrmnotas.h"
#include "ui/grid/tznavegador.h"
#include "ui/services/scripted_dialogs.h"

#include <QDialog>
#include <QFile>

namespace zentio::notes::testing {
namespace {

// Opens the notes form through PGenerarNotas twice against the in-process server, with a scripted
// handler standing in for the user, and then reads what the SMTP sink took in. In each pass the
// handler saves an alert note, adds two files to it, sets the mail field in a second edit and
// closes the form. The sink and the database live across both passes, so the checks after the loop
// see the sum: two notes saved, one mail received.
const QString kForm = QStringLiteral("FrmNmVorel");

// Gives this file its own suite name, because parameters are instantiated per suite and the shared
// fixture has none of its own here.
class NotesFormTest : public NotesServerTest {};

TEST_P(NotesFormTest, ANoteWithAnAlertAndTwoFilesIsMailedOnlyWhenCorreoIsTicked) {
  SmtpSink sink;
  QString why;
  // The login the sink accepts has to match the mailbox and password given to makeUser for ANA
  // below; a mail that arrives therefore also proves the stored password was read back.
  ASSERT_TRUE(sink.start({SmtpSink::Mode::StartTls, QStringLiteral("ana@zentio.test:buzon-ana"), false}, &why))
      << why.toStdString();
  // The port is known only once the sink has started, so the settings are written after it. CAFILE
  // names the sink's own certificate, which no system store would vouch for.
  writeMailSettings(QStringLiteral("SERVIDOR=127.0.0.1\nPORT=%1\nUSETLS=S\nCAFILE=%2\n")
                        .arg(sink.port())
                        .arg(sink.certificate().certFile));
  makeUser(QStringLiteral("ANA"), QStringLiteral("Ana Pérez"), QStringLiteral("ana@zentio.test"),
           QStringLiteral("buzon-ana"));
  makeUser(QStringLiteral("LUIS"), QStringLiteral("Luis Gómez"), QStringLiteral("luis@zentio.test"), QString());
  auto ana = login(QStringLiteral("ANA"));
  {
    // The braces close both files at their end, which flushes them to disk before the form reads
    // them.
    QFile a(dir_.filePath(QStringLiteral("acta.txt")));
    a.open(QIODevice::WriteOnly);
    a.write("acta");
    QFile b(dir_.filePath(QStringLiteral("foto.png")));
    b.open(QIODevice::WriteOnly);
    b.write("png!");
  }

  // The unticked pass goes first, yet its note stays in the table; that is why two rows but a
  // single mail are expected at the end.
  for (const bool correo : {false, true}) {
    SCOPED_TRACE(correo ? "Correo" : "sin Correo");
    ui::ScopedScriptedDialogs dialogs;
    // The handler is only stored here and runs once PGenerarNotas shows the form. An ASSERT inside
    // it leaves the handler, not the test.
    dialogs->answerModal([&](QDialog& dialog) {
      auto& form = static_cast<TFrmNotas&>(dialog);
      NotesData& d = form.data();
      auto* nav = dialog.findChild<ui::TZNavegador*>(QStringLiteral("NavNotas"));
      ASSERT_NE(nav, nullptr);
      nav->btnClick(ui::NavigateBtn::nbInsert);
      db::DataSet& n = d.QryGnNotas;
      n.fieldByName(QStringLiteral("TEM_NOTA")).setAsString(QStringLiteral("Revisar carné"));
      n.fieldByName(QStringLiteral("USU_ALTE")).setAsString(QStringLiteral("LUIS"));
      n.fieldByName(QStringLiteral("ALE_NOTA")).setAsString(QStringLiteral("S"));
      n.fieldByName(QStringLiteral("FEC_ALER")).setAsDateTime(QDateTime(QDate(2027, 3, 15), QTime(0, 0)));
      n.fieldByName(QStringLiteral("DES_NOT1")).setAsString(QStringLiteral("Foto vencida"));
      n.fieldByName(QStringLiteral("LIT_NOTA")).setAsString(QStringLiteral("Pedir foto nueva"));
      nav->btnClick(ui::NavigateBtn::nbPost);
      // File rows belong to a saved note, so the note is posted and its details reloaded before
      // the first file is inserted.
      d.reloadDetails();
      auto* files = dialog.findChild<ui::TZNavegador*>(QStringLiteral("NavArchivos"));
      ASSERT_NE(files, nullptr);
      for (const char* name : {"acta.txt", "foto.png"}) {
        files->btnClick(ui::NavigateBtn::nbInsert);
        d.QryGnNfile.fieldByName(QStringLiteral("RUT_FILE")).setAsString(dir_.filePath(QString::fromLatin1(name)));
        d.QryGnNfile.fieldByName(QStringLiteral("DES_FILE")).setAsString(QStringLiteral("Archivo %1").arg(name));
        files->btnClick(ui::NavigateBtn::nbPost);
      }
      EXPECT_EQ(d.QryGnNfile.recordCount(), 2);
      // Both files are already rows when the mail field is set, so the mail has them to attach.
      nav->btnClick(ui::NavigateBtn::nbEdit);
      n.fieldByName(QStringLiteral("COR_ALER")).setAsString(correo ? QStringLiteral("S") : QStringLiteral("N"));
      nav->btnClick(ui::NavigateBtn::nbPost);
      // The last edit was posted, so closing has nothing to ask about.
      dialog.reject();
    });
    PGenerarNotas(nullptr, ana.get(), QStringLiteral("ANA"), kForm, QStringLiteral("Generación de Carné QLM"), {}, {},
                  {});
    // The form itself should be the sole request; a message box, for instance about a failed mail,
    // would fail here and print its text.
    for (const ui::DialogRequest& r : dialogs->requests()) {
      EXPECT_EQ(r.kind, ui::RequestKind::ShowModal) << r.text.toStdString();
    }
  }
  EXPECT_EQ(count(QStringLiteral("SELECT RMT_NOTA FROM GN_NOTAS")), 2);
  const std::vector<ReceivedMail> mails = sink.messages();
  ASSERT_EQ(mails.size(), 1u);
  const ReceivedMail& m = mails.front();
  EXPECT_EQ(m.subject, QStringLiteral("Revisar carné"));
  EXPECT_EQ(m.from, QStringLiteral("Ana Pérez <ana@zentio.test>"));
  EXPECT_EQ(m.envelopeTo, QStringList{QStringLiteral("luis@zentio.test")});
  EXPECT_EQ(m.login, QStringLiteral("ana@zentio.test"));
  EXPECT_TRUE(m.tls);
  QString body = m.body;
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  if (body.endsWith(u'\n')) body.chop(1);
  // "Media" is never typed by the test: the alert switch fills in a default priority. The date
  // 2027-03-15 comes out as 15/03/2027, and each file adds its name and then its description.
  EXPECT_EQ(body, QStringLiteral("\nFecha: 15/03/2027\nPrioridad: Media\n\n1: Foto vencida\nTexto: \nPedir foto nueva"
                                 "\n\nArchivo: acta.txt\nArchivo acta.txt\n\nArchivo: foto.png\nArchivo foto.png"))
      << body.toStdString();
  ASSERT_EQ(m.attachments.size(), 2u);
  EXPECT_EQ(m.attachments[0].fileName, QStringLiteral("acta.txt"));
  EXPECT_EQ(m.attachments[0].content, QByteArray("acta"));
  EXPECT_EQ(m.attachments[1].fileName, QStringLiteral("foto.png"));
  EXPECT_EQ(m.attachments[1].content, QByteArray("png!"));
}

INSTANTIATE_TEST_SUITE_P(Engines, NotesFormTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::notes::testing
