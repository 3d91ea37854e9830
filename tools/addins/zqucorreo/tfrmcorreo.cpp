/*
 * Shows a dialog that mails the selected records as an Excel attachment. The constructor builds
 * the controls and then fills the list of users who have a usable mailbox. The send button runs
 * send(), which gathers the recipients, reads the sender's mailbox, records the export, writes the
 * workbook to a temporary folder and passes the message to the SMTP client. Failures travel as
 * exceptions up to the button's handler, which shows them and leaves the dialog open, so the user
 * can correct the input and try again.
 */
#include "tfrmcorreo.h"

#include "addin_call.h"

#include "data/appserverdispatch.h"
#include "db/client_dataset.h"
#include "db/field.h"
#include "dialogs/dialogs.h"
#include "export/export_log.h"
#include "export/tscexcelexport.h"
#include "notes/core/mail_errors.h"
#include "notes/core/mail_settings.h"
#include "notes/core/note_statements.h"
#include "notes/core/smtp_client.h"
#include "util/exceptions.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QVBoxLayout>

namespace zentio::addins {

namespace {

const QString kCaption = QStringLiteral("ZentiO - Correo Electrónico");

// A plain address: no blanks, no line breaks (nothing that could add a header), one "@" with text on both sides.
bool isMailAddress(const QString& address) {
  static const QRegularExpression plain(QStringLiteral("^[^@\\s<>,;\"]+@[^@\\s<>,;\"]+\\.[^@\\s<>,;\"]+$"));
  return plain.match(address).hasMatch();
}

QString text(const db::DataSet& dataSet, const char* name) {
  // A column missing from the result reads as an empty string, the same as a blank one, so callers
  // test for emptiness alone.
  const db::Field* f = dataSet.findField(QString::fromLatin1(name));
  return f ? f->asString().trimmed() : QString();
}

void addUnique(QStringList& list, const QString& address) {
  if (!list.contains(address, Qt::CaseInsensitive)) list << address;
}

}  // namespace

TFrmCorreo::TFrmCorreo(QWidget* parent, data::AppServerDispatch& server, db::Provider& provider,
                       MailSelection selection)
    : QDialog(parent), server_(server), provider_(provider), selection_(std::move(selection)) {
  setObjectName(QStringLiteral("FrmCorreo"));
  setWindowTitle(kCaption);
  // The controls come first, because listUsers() adds its items to LstUsuarios. It also queries
  // the server, so an error there leaves the constructor and no dialog is created.
  buildControls();
  listUsers();
}

TFrmCorreo::~TFrmCorreo() = default;

void TFrmCorreo::buildControls() {
  EdtPara = new QLineEdit(this);
  EdtPara->setObjectName(QStringLiteral("EdtPara"));
  EdtPara->setPlaceholderText(QStringLiteral("direcciones separadas por punto y coma"));
  LstUsuarios = new QListWidget(this);
  LstUsuarios->setObjectName(QStringLiteral("LstUsuarios"));
  LstUsuarios->setSelectionMode(QAbstractItemView::ExtendedSelection);
  EdtAsunto = new QLineEdit(this);
  EdtAsunto->setObjectName(QStringLiteral("EdtAsunto"));
  // The subject starts as the selection's title, or the program name when there is none; the user
  // can edit it.
  EdtAsunto->setText(selection_.title.isEmpty() ? selection_.program : selection_.title);
  MemMensaje = new QPlainTextEdit(this);
  MemMensaje->setObjectName(QStringLiteral("MemMensaje"));
  MemMensaje->setTabChangesFocus(true);
  LblAdjunto = new QLabel(this);
  LblAdjunto->setObjectName(QStringLiteral("LblAdjunto"));
  // A selection without a data set shows 0 records here; send() is what refuses it.
  const qint64 rows = selection_.records ? selection_.records->recordCount() : 0;
  LblAdjunto->setText(QStringLiteral("Adjunto: %1 (%2 registros)").arg(attachmentName()).arg(rows));

  auto* form = new QFormLayout;
  const auto row = [form, this](const QString& caption, QWidget* control) {
    auto* label = new QLabel(caption, this);
    // The buddy makes the caption's mnemonic work: Alt+P on "&Para :" moves the focus to EdtPara.
    label->setBuddy(control);
    form->addRow(label, control);
  };
  row(QStringLiteral("&Para :"), EdtPara);
  row(QStringLiteral("&Usuarios :"), LstUsuarios);
  row(QStringLiteral("&Asunto :"), EdtAsunto);
  row(QStringLiteral("&Mensaje :"), MemMensaje);

  BtnEnviar = new QPushButton(QStringLiteral("&Enviar"), this);
  BtnEnviar->setObjectName(QStringLiteral("BtnEnviar"));
  BtnEnviar->setDefault(true);
  BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
  BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(LblAdjunto, 1);
  buttons->addWidget(BtnEnviar);
  buttons->addWidget(BtnCancelar);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnEnviar, &QPushButton::clicked, this, [this] {
    // Exceptions must not escape into Qt's event loop, so each kind stops here. EAbort ends the
    // attempt silently; the others are shown. Exception is caught apart because its message() is
    // already a QString, whereas what() has to be decoded from UTF-8.
    try {
      send();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
      ui::dialogs().message({e.message(), kCaption, ui::MessageIcon::Error, {ui::Button::Ok}});
    } catch (const std::exception& e) {
      ui::dialogs().message({QString::fromUtf8(e.what()), kCaption, ui::MessageIcon::Error, {ui::Button::Ok}});
    }
  });
}

void TFrmCorreo::listUsers() {
  db::ClientDataSet users(QStringLiteral("QryUsuarios"));
  users.setProviderName(QStringLiteral("DtsPTemporal"));
  users.setRemoteServer(&provider_);
  users.setCommandText(QStringLiteral(
      " SELECT COD_USUA, NOM_USUA, USU_MBOX  FROM GN_USUAR  WHERE USU_MBOX IS NOT NULL  ORDER BY NOM_USUA "));
  users.open();
  for (users.first(); !users.eof(); users.next()) {
    const QString address = text(users, "USU_MBOX");
    // Mailboxes that fail the check are left out here, since recipients() takes the addresses of
    // the list without checking them again.
    if (!isMailAddress(address)) continue;
    auto* item = new QListWidgetItem(QStringLiteral("%1 <%2>").arg(text(users, "NOM_USUA"), address), LstUsuarios);
    // The visible text holds the name as well, so the bare address is stored with the item for
    // recipients() to read.
    item->setData(Qt::UserRole, address);
  }
}

QString TFrmCorreo::attachmentName() const {
  QString name = selection_.program.trimmed();
  // Each character outside the set becomes an underscore: "Ventas 2024/05" gives
  // Ventas_2024_05.xlsx. Path separators go the same way, so the file stays directly inside the
  // temporary folder. A blank program name gives Datos.xlsx.
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")), QStringLiteral("_"));
  return (name.isEmpty() ? QStringLiteral("Datos") : name) + QStringLiteral(".xlsx");
}

QStringList TFrmCorreo::recipients() const {
  QStringList addresses;
  for (QString typed : EdtPara->text().split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts)) {
    typed = typed.trimmed();
    if (typed.isEmpty()) continue;
    if (!isMailAddress(typed)) throw Exception(QStringLiteral("La dirección \"%1\" no es válida.").arg(typed));
    addUnique(addresses, typed);
  }
  for (const QListWidgetItem* item : LstUsuarios->selectedItems()) {
    addUnique(addresses, item->data(Qt::UserRole).toString());
  }
  return addresses;
}

void TFrmCorreo::send() {
  // The input is checked before anything is asked of the server, so a missing recipient or an
  // empty selection leaves no export record behind.
  const QStringList to = recipients();
  if (to.isEmpty()) throw Exception(QStringLiteral("Escriba o elija al menos un destinatario."));
  db::DataSet* records = selection_.records;
  // The order matters: the pointer is tested before it is used, and the data set must be open
  // before it is asked whether it is empty.
  if (!records || !records->active() || records->isEmpty()) {
    throw Exception(QStringLiteral("No ha seleccionado registros para Exportar."));
  }

  // The sender is the user's own mailbox, as for the notes; its password is opened by the server only.
  db::ClientDataSet sender(QStringLiteral("QryRemitente"));
  sender.setProviderName(QStringLiteral("DtsPTemporal"));
  sender.setRemoteServer(&provider_);
  sender.setCommandText(notes::statements::sender());
  sender.paramByName(QStringLiteral("P_COD_USUA")).setAsString(selection_.user);
  sender.open();
  notes::MailAccount account{text(sender, "USU_MBOX"), {}};
  const QString senderName = text(sender, "NOM_USUA");
  // Notes just whether a password is stored. The column's content is not used as the password; the
  // plain one comes from LeerClaveBuzon below.
  const bool sealed = !text(sender, "PAS_MBOX").isEmpty();
  sender.close();
  if (!isMailAddress(account.address)) {
    throw Exception(QStringLiteral("El usuario %1 no tiene un buzón de correo.").arg(selection_.user));
  }
  if (sealed) {
    // The second argument is the slot in which the call leaves the password. When none is stored
    // the call is skipped and account.password stays empty.
    std::vector<db::Variant> args{db::Variant(selection_.user), db::Variant(QString())};
    server_.call(QStringLiteral("LeerClaveBuzon"), args);
    account.password = args[1].toDisplayString();
  }

  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The destructor restores the cursor on each way out, including the exceptions thrown below,
  // which would otherwise leave the wait cursor on the application.
  struct RestoreCursor {
    ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
  } restore;
  // The attachment is an export like any other: recorded first, and not made when the log refuses it.
  exporting::recordOnServer(
      server_, {QString::fromLatin1("CORREO"), selection_.fields, records->recordCount(), selection_.company});
  // The folder and the workbook in it are deleted when send() returns or throws, so the message
  // has to be sent within this scope. It is declared before the writer, which is therefore
  // destroyed first.
  QTemporaryDir dir;
  if (!dir.isValid()) throw Exception(QStringLiteral("No se pudo crear la carpeta temporal del adjunto."));
  exporting::TscExcelExport writer;
  writer.Dataset = records;
  writer.Campos = selection_.fields;
  writer.FileName = dir.filePath(attachmentName());
  writer.WorkSheetTitle = selection_.program;
  writer.Company = selection_.company;
  writer.Log = [](const exporting::ExportRecord&) {};  // recorded above as the mail's attachment
  writer.ExportDataSet();

  notes::MailMessage message;
  message.fromAddress = account.address;
  message.fromName = senderName;
  message.recipients = to;
  message.subject = EdtAsunto->text().trimmed();
  message.body = MemMensaje->toPlainText();
  message.attachments << writer.FileName;
  // A mail error is rethrown as an Exception that keeps its class name and message, so the
  // button's handler shows it with the Spanish introduction.
  try {
    notes::SmtpClient(notes::MailSettings::load()).send(account, message);
  } catch (const notes::EMailSendError& e) {
    throw Exception(QStringLiteral("Error enviando correo electrónico. \r\n") + notes::EMailSendError::className() +
                    QStringLiteral(": ") + e.message());
  }
  ui::dialogs().information(QStringLiteral("El correo fue enviado a %1.").arg(to.join(QStringLiteral("; "))), kCaption);
  // Reached after a successful send alone; any exception above skips it and the dialog stays open
  // with what the user typed.
  accept();
}

}  // namespace zentio::addins
