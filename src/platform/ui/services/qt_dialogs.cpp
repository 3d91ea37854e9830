/*
 * Turns the suite's dialog requests into Qt dialogs and what the user did back into plain answers,
 * with an empty optional for a cancelled choice. Each method of the service opens a modal scope
 * before it runs its dialog and reads the result afterwards. Message boxes take a longer way:
 * every push button is tagged with the suite button it stands for, and once the box has closed the
 * tag of the pressed one becomes the answer. The open and save dialogs share one preparation step,
 * which also translates the suite's filters.
 */
#include "ui/services/qt_dialogs.h"

#include "ui/services/application.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPushButton>

namespace zentio::ui {

namespace {

// The property that ties a box's push button to the suite's button it stands for.
constexpr char kButtonProperty[] = "zentioButton";

// Names of the suite's message-box buttons; tests and translation find the buttons by them.
QString buttonName(Button button) {
  switch (button) {
    case Button::Ok: return QStringLiteral("OK");
    case Button::Cancel: return QStringLiteral("Cancel");
    case Button::Abort: return QStringLiteral("Abort");
    case Button::Retry: return QStringLiteral("Retry");
    case Button::Ignore: return QStringLiteral("Ignore");
    case Button::Yes: return QStringLiteral("Yes");
    case Button::No: return QStringLiteral("No");
    case Button::All: return QStringLiteral("All");
    case Button::NoToAll: return QStringLiteral("NoToAll");
    case Button::YesToAll: return QStringLiteral("YesToAll");
    case Button::Close: return QStringLiteral("Close");
    case Button::Help: return QStringLiteral("Help");
    case Button::None: break;
  }
  return {};
}

QMessageBox::Icon qtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
  }
  return QMessageBox::NoIcon;
}

// Dialogs open over the window the user is working in.
QWidget* dialogParent() {
  // A modal widget comes first: a dialog opened from a modal form must belong to that form, since
  // the windows behind it take no input.
  if (auto* modal = QApplication::activeModalWidget()) return modal;
  if (auto* active = QApplication::activeWindow()) return active;
  return application().mainForm();
}

void prepareFileDialog(QFileDialog& dialog, const FileRequest& request) {
  dialog.setWindowTitle(request.caption);
  // Empty fields leave Qt's own choice in place. The directory is set before the file name, which
  // may come without a path.
  if (!request.directory.isEmpty()) dialog.setDirectory(request.directory);
  if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
  const QStringList filters = qtNameFilters(request.filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // The suite's descriptions already say what they list ("Imágenes (*.jpg)"); show them as written.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
  }
  QString suffix = request.defaultExtension;
  // ".txt" and "txt" both end as "txt", which Qt adds to a typed name that has no suffix.
  if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
  dialog.setDefaultSuffix(suffix);
}

}  // namespace

QString buttonCaption(Button button) {
  switch (button) {
    case Button::Ok: return QStringLiteral("Aceptar");
    case Button::Cancel: return QStringLiteral("Cancelar");
    case Button::Abort: return QStringLiteral("&Anular");
    case Button::Retry: return QStringLiteral("&Reintentar");
    case Button::Ignore: return QStringLiteral("&Omitir");
    case Button::Yes: return QStringLiteral("&Sí");
    case Button::No: return QStringLiteral("&No");
    case Button::All: return QStringLiteral("&Todos");
    case Button::NoToAll: return QStringLiteral("N&o a todos");
    case Button::YesToAll: return QStringLiteral("Sí a &todos");
    case Button::Close: return QStringLiteral("&Cerrar");
    case Button::Help: return QStringLiteral("Ay&uda");
    case Button::None: break;
  }
  return {};
}

std::unique_ptr<QMessageBox> buildMessageBox(const MessageRequest& request, QWidget* parent) {
  auto box = std::make_unique<QMessageBox>(parent);
  box->setWindowTitle(messageCaption(request.caption));
  box->setText(request.text);
  box->setIcon(qtIcon(request.icon));
  std::vector<Button> buttons = request.buttons;
  // A request without buttons becomes a box with Ok alone, which also keeps buttons.front() valid
  // below.
  if (buttons.empty()) buttons.push_back(Button::Ok);
  // Without a named default the first button listed gets it: Yes, No, Cancel with None gives Yes.
  const Button wantedDefault = request.defaultButton == Button::None ? buttons.front() : request.defaultButton;
  const Button escape = escapeButton(buttons);
  for (const Button button : buttons) {
    // One role for all: the button box keeps buttons of one role in the order they were added, so the box shows
    // them in the order the caller listed them, not in the platform's order.
    QPushButton* push = box->addButton(buttonCaption(button), QMessageBox::ActionRole);
    push->setObjectName(buttonName(button));
    push->setProperty(kButtonProperty, static_cast<int>(button));
    if (button == wantedDefault) box->setDefaultButton(push);
    if (button == escape) box->setEscapeButton(push);
  }
  return box;
}

Button answerOf(const QMessageBox& box) {
  if (const QAbstractButton* clicked = box.clickedButton()) {
    return static_cast<Button>(clicked->property(kButtonProperty).toInt());
  }
  // Reached when the box holds no clicked button; None is left for a box that has no Esc button
  // either.
  if (const QAbstractButton* escape = box.escapeButton()) {
    return static_cast<Button>(escape->property(kButtonProperty).toInt());
  }
  return Button::None;
}

QStringList qtNameFilters(const QString& suiteFilter) {
  QStringList result;
  const QStringList parts = suiteFilter.split(QLatin1Char('|'));
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    QStringList patterns;
    for (const QString& pattern : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      const QString trimmed = pattern.trimmed();
      // "*.*" is every file on the suite's system; here it would miss names without a dot.
      patterns << (trimmed == QLatin1String("*.*") ? QStringLiteral("*") : trimmed);
    }
    // A pair whose pattern half is empty is left out whole, wherever it stands in the list.
    if (patterns.isEmpty()) continue;
    // Both values go in with one arg call, so a "%2" inside a description stays plain text.
    result << QStringLiteral("%1 (%2)").arg(parts[i].trimmed(), patterns.join(QLatin1Char(' ')));
  }
  return result;
}

Button QtDialogs::message(const MessageRequest& request) {
  // Declared before the box, so the modal scope ends after the box is destroyed.
  ModalScope modal;
  auto box = buildMessageBox(request, dialogParent());
  box->exec();
  return answerOf(*box);
}

std::optional<QStringList> QtDialogs::openFiles(const FileRequest& request) {
  ModalScope modal;
  QFileDialog dialog(dialogParent());
  prepareFileDialog(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  // An accepted dialog without a selection counts as cancelled, so a caller that gets a list finds
  // at least one file in it.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles();
}

std::optional<QString> QtDialogs::saveFile(const FileRequest& request) {
  ModalScope modal;
  QFileDialog dialog(dialogParent());
  prepareFileDialog(dialog, request);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // Qt's option is the negative of the request's flag, hence the inversion.
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.overwritePrompt);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().front();
}

std::optional<QString> QtDialogs::selectDirectory(const QString& caption, const QString& start) {
  ModalScope modal;
  const QString chosen = QFileDialog::getExistingDirectory(dialogParent(), caption, start);
  // Qt reports a cancelled folder choice as an empty string.
  if (chosen.isEmpty()) return std::nullopt;
  return chosen;
}

std::optional<QColor> QtDialogs::selectColor(const QColor& initial) {
  ModalScope modal;
  const QColor chosen = QColorDialog::getColor(initial, dialogParent());
  // A cancelled colour choice comes back as an invalid colour.
  if (!chosen.isValid()) return std::nullopt;
  return chosen;
}

bool QtDialogs::printerSetup(QPrinter& printer) {
  ModalScope modal;
  // Accepting stores the choices in the caller's printer; nothing is printed here.
  QPrintDialog dialog(&printer, dialogParent());
  return dialog.exec() == QDialog::Accepted;
}

bool QtDialogs::pageSetup(QPrinter& printer) {
  ModalScope modal;
  QPageSetupDialog dialog(&printer, dialogParent());
  return dialog.exec() == QDialog::Accepted;
}

std::optional<QString> QtDialogs::inputBox(const QString& caption, const QString& prompt, const QString& value) {
  ModalScope modal;
  bool accepted = false;
  const QString text = QInputDialog::getText(dialogParent(), caption, prompt, QLineEdit::Normal, value, &accepted);
  // The flag, not the text, tells a cancel from an accepted empty input.
  if (!accepted) return std::nullopt;
  return text;
}

int QtDialogs::showModal(QDialog& dialog) {
  ModalScope modal;
  // The form that owns the dialog is disabled while a modal dialog is open; the dialog itself takes the input.
  dialog.setEnabled(true);
  // The dialog's own result code passes through unchanged.
  return dialog.exec();
}

}  // namespace zentio::ui
