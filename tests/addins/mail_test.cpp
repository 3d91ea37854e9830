// The mail library through "&Correo": the screen's requests attached as a spreadsheet to a message sent to a real
// SMTP server on loopback, read back as a mail reader would and the sheet with python3's zipfile; the export is
// recorded first, and an address that is none sends nothing.

#include "addin_fixture.h"

#include "methods/export_log.h"
#include "notes/smtp_sink.h"
#include "ui/services/application.h"
#include "util/suite_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>

namespace zentio::addins::testing {
namespace {

using notes::testing::ReceivedMail;
using notes::testing::SmtpSink;

// The first sheet of a workbook as python3's zipfile and the sheet XML read it.
QJsonObject readXlsx(const QString& path) {
  // A script that fails or takes longer than 60 seconds records a failure with its error output
  // and gives an empty object. The caller then stops when it finds no header cell.
  QProcess reader;
  reader.start(QStringLiteral("python3"), {QStringLiteral(ZENTIO_EXPORT_READERS "/read_xlsx.py"), path});
  if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
    ADD_FAILURE() << reader.readAllStandardError().toStdString();
    return {};
  }
  return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

// Gives each test its own SMTP server and points the suite's mail settings at it, so messages sent
// through the real code path can be read back from memory.
class MailTest : public AddinTest {
 protected:
  void SetUp() override {
    AddinTest::SetUp();
    // A skip or fatal failure in the base SetUp returns from that method alone, so it has to be
    // checked here before anything uses the fixture.
    if (IsSkipped() || HasFatalFailure()) return;
    QString why;
    // Started before the settings are written, because they need the port the server listens on.
    if (!sink_.start({}, &why)) GTEST_SKIP() << why.toStdString();
    const QString ini = util::SuitePaths::textosIni();
    QDir().mkpath(QFileInfo(ini).path());
    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QStringLiteral("[CORREO]\nSERVIDOR=127.0.0.1\nPORT=%1\nUSEAEXCHANGE=S\n").arg(sink_.port()).toUtf8());
    // Closing flushes the settings to disk before the library reads them.
    file.close();
    // Gives the session's user a mailbox. It serves both as the sender and as the entry looked for
    // in the list of users.
    execute(QStringLiteral(
        "UPDATE GN_USUAR SET USU_MBOX = 'nomina@zentio.test', PAS_MBOX = NULL WHERE COD_USUA = 'CNOMINA'"));
  }
  SmtpSink sink_;
};

TEST_P(MailTest, TheRequestsGoAsASpreadsheetToTheChosenRecipientsAndTheExportIsRecorded) {
  dialogs_->answerModal([this](QDialog& form) {
    EXPECT_EQ(form.objectName(), QStringLiteral("FrmCorreo"));
    auto* users = control<QListWidget>(form, "LstUsuarios");
    // Found by its address and not by row, so other users in the list do not matter.
    QListWidgetItem* own = nullptr;
    for (int i = 0; i < users->count(); ++i) {
      if (users->item(i)->text().contains(QStringLiteral("nomina@zentio.test"))) own = users->item(i);
    }
    ASSERT_NE(own, nullptr) << "the users with a mailbox are offered";
    own->setSelected(true);
    // Two addresses in one field, with a blank after the semicolon that must not reach the
    // envelope.
    control<QLineEdit>(form, "EdtPara")->setText(QStringLiteral("ana@zentio.test; luis@zentio.test"));
    // The accented letter makes the subject pass through header encoding and back.
    control<QLineEdit>(form, "EdtAsunto")->setText(QStringLiteral("Solicitudes de carné"));
    control<QPlainTextEdit>(form, "MemMensaje")->setPlainText(QStringLiteral("Adjunto las solicitudes."));
    dialogs_->answerButton(ui::Button::Ok);
    control<QPushButton>(form, "BtnEnviar")->click();
  });
  form_->Correo2->trigger();
  EXPECT_EQ(dialogs_->pendingAnswers(), 0u) << shownErrors().toStdString();

  const std::vector<ReceivedMail> mails = sink_.messages();
  ASSERT_EQ(mails.size(), 1u) << dialogs_->requests().back().text.toStdString();
  const ReceivedMail& mail = mails.front();
  EXPECT_EQ(mail.envelopeFrom, QStringLiteral("nomina@zentio.test"));
  // The typed addresses come first and the user picked from the list last: 2 + 1 = 3 recipients.
  EXPECT_EQ(mail.envelopeTo, (QStringList{"ana@zentio.test", "luis@zentio.test", "nomina@zentio.test"}));
  EXPECT_EQ(mail.subject, QStringLiteral("Solicitudes de carné"));
  EXPECT_TRUE(mail.body.contains(QStringLiteral("Adjunto las solicitudes.")));
  ASSERT_EQ(mail.attachments.size(), 1u);
  EXPECT_EQ(mail.attachments[0].fileName, QStringLiteral("ZNmVorel.xlsx"));

  // Saved to a file because the reader script takes a path.
  const QString sheet = dir_.filePath(QStringLiteral("adjunto.xlsx"));
  QFile out(sheet);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(mail.attachments[0].content);
  out.close();
  const QJsonObject book = readXlsx(sheet);
  // The header row and one row per request of the screen, the employees in the screen's order.
  const QJsonObject cells = book.value(QLatin1String("cells")).toObject();
  QString column;
  for (auto it = cells.begin(); it != cells.end(); ++it) {
    const QString at = it.key();
    // Picks the cells of row 1 by their address. "C1" passes because a letter precedes the 1;
    // "C11" ends in 1 too, but the character before it is a digit.
    if (at.endsWith(QLatin1Char('1')) && !at.at(at.size() - 2).isDigit() &&
        it.value().toObject().value(QLatin1String("v")).toString() == QLatin1String("COD_EMPL")) {
      // Dropping the row number leaves the column letters, "C1" giving "C", to which the loop
      // below appends each row number.
      column = at.chopped(1);
    }
  }
  ASSERT_FALSE(column.isEmpty()) << "the header names the employee column";
  // Row 1 is the header, so the data starts at 2. The sheet row and the dataset advance together,
  // which checks the order as well as the values.
  int row = 2;
  for (main_.first(); !main_.eof(); main_.next(), ++row) {
    const QJsonValue cell = cells.value(column + QString::number(row));
    EXPECT_EQ(cell.toObject().value(QLatin1String("v")).toDouble(),
              main_.fieldByName(QStringLiteral("COD_EMPL")).asFloat())
        << row;
  }
  // After the loop the counter stands one past the data: with 3 requests, rows 2 to 4 were
  // compared and row 5 must not exist.
  EXPECT_TRUE(cells.value(column + QString::number(row)).isUndefined()) << "no row beyond the requests";

  // The log is read straight from the server's database, independently of the screen.
  auto connection = server_->database().acquire();
  const std::vector<server::ExportLogEntry> log = server::readExportLog(*connection, {}, {});
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].kind, QStringLiteral("CORREO"));
  // The logged count must match the screen's dataset, so the header is not counted.
  EXPECT_EQ(log[0].rows, main_.recordCount());
}

TEST_P(MailTest, AnAddressThatIsNoneOrNoRecipientSendsNothing) {
  // The first address contains a line break that would start a separate Bcc line if it were copied
  // into the message headers. It must be refused whole and quoted unchanged in the message. The
  // last case leaves both the field and the list empty.
  const struct {
    const char* typed;
    const char* message;
  } cases[] = {
      {"ana@zentio.test\r\nBcc: otro@zentio.test",
       "La dirección \"ana@zentio.test\r\nBcc: otro@zentio.test\" no es válida."},
      {"ana", "La dirección \"ana\" no es válida."},
      {"", "Escriba o elija al menos un destinatario."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Forgets the previous round, so the request indexes below start from 0 again.
    dialogs_->clear();
    dialogs_->answerModal([this, &c](QDialog& form) {
      control<QLineEdit>(form, "EdtPara")->setText(QString::fromUtf8(c.typed));
      dialogs_->answerButton(ui::Button::Ok);
      control<QPushButton>(form, "BtnEnviar")->click();
      // The error leaves the form open, so it has to be cancelled for the trigger to return.
      control<QPushButton>(form, "BtnCancelar")->click();
    });
    form_->Correo2->trigger();
    // Request 0 is the form itself and request 1 the error box. Any further box would show up as a
    // third.
    ASSERT_EQ(dialogs_->requests().size(), 2u) << shownErrors().toStdString();
    EXPECT_EQ(dialogs_->requests()[1].text, QString::fromUtf8(c.message));
    EXPECT_EQ(dialogs_->requests()[1].icon, ui::MessageIcon::Error);
  }
  // A user without a mailbox of their own has nothing to send from.
  execute(QStringLiteral("UPDATE GN_USUAR SET USU_MBOX = NULL WHERE COD_USUA = 'CNOMINA'"));
  dialogs_->clear();
  // The address is valid this time, so the refusal can only come from the missing mailbox of the
  // sender.
  dialogs_->answerModal([this](QDialog& form) {
    control<QLineEdit>(form, "EdtPara")->setText(QStringLiteral("ana@zentio.test"));
    dialogs_->answerButton(ui::Button::Ok);
    control<QPushButton>(form, "BtnEnviar")->click();
    control<QPushButton>(form, "BtnCancelar")->click();
  });
  form_->Correo2->trigger();
  ASSERT_EQ(dialogs_->requests().size(), 2u) << shownErrors().toStdString();
  EXPECT_EQ(dialogs_->requests()[1].text, QStringLiteral("El usuario CNOMINA no tiene un buzón de correo."));

  EXPECT_TRUE(sink_.messages().empty());
  auto connection = server_->database().acquire();
  // Refused messages leave no trace in the export log either: an export is recorded only once the
  // message has passed these checks.
  EXPECT_TRUE(server::readExportLog(*connection, {}, {}).empty());
}

ZENTIO_ADDIN_ENGINES(MailTest);

}  // namespace
}  // namespace zentio::addins::testing
