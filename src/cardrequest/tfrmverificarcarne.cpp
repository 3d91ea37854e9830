/*
 * Checks a card code with the server and shows the verdict in words. A code reaches edtCodigo by
 * typing, pasting, a scanner or the first QR code of an opened file, and all these routes end in
 * BtnVerificarClick. That method sends the text through the connection, and verificationText turns
 * the returned state and details into the sentence lblResultado shows. The dialog keeps no verdict
 * besides that label, and it holds the connection by reference, so the connection must outlive it.
 */
#include "cardrequest/tfrmverificarcarne.h"

#include "cardrequest/codes/card_qr.h"

#include "data/sdcomconnection.h"
#include "dialogs/dialogs.h"
#include "ui/services/application.h"
#include "util/exceptions.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace zentio::cardrequest {

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression.
template <typename T>
T* named(T* widget, const char* name) {
  widget->setObjectName(QString::fromLatin1(name));
  return widget;
}

// A hand scanner ends the code with Enter: Enter checks, Shift+Enter would only add a line nobody needs.
class CodeEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  std::function<void()> OnEnter;

 protected:
  // Modifiers are not looked at, so Shift+Enter checks as well, and Key_Enter covers the keypad.
  // While OnEnter is unset, Enter falls through to the base class and adds a line.
  void keyPressEvent(QKeyEvent* event) override {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && OnEnter) {
      OnEnter();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

}  // namespace

// An issue date such as 2024-03-05 is shown as 05/03/2024. Text that does not parse gives an
// invalid QDate, which formats as an empty string, so the sentence still appears without a date.
QString verificationText(const QString& state, const QString& name, const QString& company, const QString& issued) {
  const QString date = QDate::fromString(issued, QStringLiteral("yyyy-MM-dd")).toString(QStringLiteral("dd/MM/yyyy"));
  if (state == QLatin1String("VALIDO")) {
    // The three values go into one arg call, so a "%2" inside a name is not taken for a
    // placeholder.
    return QStringLiteral("Carné válido.\nTitular: %1\nEmpresa: %2\nExpedido: %3").arg(name, company, date);
  }
  if (state == QLatin1String("REVOCADO")) {
    return QStringLiteral("Carné revocado: la solicitud fue borrada o el carné se numeró de nuevo (expedido el %1).")
        .arg(date);
  }
  if (state == QLatin1String("DESCONOCIDO")) {
    return QStringLiteral("Carné desconocido: el código está bien firmado pero el servidor no tiene registro de él.");
  }
  // States are compared exactly, case included; whatever matched none of the three above gets this
  // text.
  return QStringLiteral("Código falsificado: no es un código de carné firmado por este servidor.");
}

TFrmVerificarCarne::TFrmVerificarCarne(data::SDCOMConnection& connection, QWidget* parent)
    : QDialog(parent), connection_(connection) {
  setObjectName(QStringLiteral("FrmVerificarCarne"));
  setWindowTitle(QString::fromUtf8(kCaption));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QStringLiteral("Código leído del carné (péguelo, léalo con el lector o abra una "
                                              "imagen o PDF del carné):"),
                               this));
  auto* edit = named(new CodeEdit(this), "edtCodigo");
  // OnEnter exists only on CodeEdit, so it is set through the local pointer before the widget is
  // stored as a plain QPlainTextEdit.
  edit->OnEnter = [this] { ui::guarded([this] { BtnVerificarClick(); }); };
  edtCodigo = edit;
  edtCodigo->setTabChangesFocus(true);
  edtCodigo->setMinimumWidth(420);
  edtCodigo->setFixedHeight(70);
  layout->addWidget(edtCodigo);
  lblResultado = named(new QLabel(this), "lblResultado");
  lblResultado->setWordWrap(true);
  lblResultado->setMinimumHeight(60);
  layout->addWidget(lblResultado);
  auto* buttons = new QHBoxLayout;
  BtnVerificar = named(new QPushButton(QStringLiteral("&Verificar"), this), "BtnVerificar");
  BtnAbrirImagen = named(new QPushButton(QStringLiteral("&Abrir Imagen..."), this), "BtnAbrirImagen");
  BtnCerrar = named(new QPushButton(QStringLiteral("&Cerrar"), this), "BtnCerrar");
  buttons->addWidget(BtnVerificar);
  buttons->addWidget(BtnAbrirImagen);
  buttons->addStretch();
  buttons->addWidget(BtnCerrar);
  layout->addLayout(buttons);
  connect(BtnVerificar, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnVerificarClick(); }); });
  connect(BtnAbrirImagen, &QPushButton::clicked, this, [this] { ui::guarded([this] { BtnAbrirImagenClick(); }); });
  connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
}

QString TFrmVerificarCarne::BtnVerificarClick() {
  const QString code = edtCodigo->toPlainText().trimmed();
  if (code.isEmpty()) {
    lblResultado->setText(QStringLiteral("Escriba o lea el código del carné."));
    return lblResultado->text();
  }
  // The second element is the slot the answer comes back in, so the vector has to stay alive while
  // answer is read.
  std::vector<db::Variant> args{db::Variant(code), db::Variant()};
  const QString state = connection_.call(QStringLiteral("VerificarCarne"), args).toDisplayString();
  const db::Variant& answer = args[1];
  // Counts from the array's lower bound and gives an empty string past its end or when there is no
  // array. With bounds 0 to 2, at(2) reads the company and at(3) yields an empty date.
  auto at = [&answer](int i) {
    const int position = answer.isArray() ? answer.lowBound() + i : -1;
    return answer.isArray() && position <= answer.highBound() ? answer.at(position).toDisplayString() : QString();
  };
  lblResultado->setText(verificationText(state, at(1), at(2), at(3)));
  return lblResultado->text();
}

void TFrmVerificarCarne::BtnAbrirImagenClick() {
  ui::FileRequest request;
  request.caption = QStringLiteral("Imagen o PDF del carné");
  request.filter = QStringLiteral("Imágenes y PDF|*.png;*.jpg;*.jpeg;*.bmp;*.pdf|Todos los archivos|*.*");
  const std::optional<QStringList> files = ui::dialogs().openFiles(request);
  if (!files || files->isEmpty()) return;
  const QStringList codes = decodeQrFile(files->front());
  if (codes.isEmpty()) {
    // Clears the earlier code so that it does not stand beside a message about another file.
    edtCodigo->clear();
    lblResultado->setText(QStringLiteral("No se encontró ningún código QR en el archivo."));
    return;
  }
  edtCodigo->setPlainText(codes.front());
  // Filling the box does not start a check, since only key presses and the button do.
  BtnVerificarClick();
}

}  // namespace zentio::cardrequest
