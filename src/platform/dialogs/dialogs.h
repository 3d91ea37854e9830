#pragma once

// Every message box, question, standard dialog and modal form of the system goes through this service, so that
// a test can answer it. The Qt implementation shows real dialogs; the scripted one answers from a queue and
// records what was asked. The interface needs nothing but Qt Core, so that code below the forms can ask; the Qt
// implementation (ui/qt_dialogs.h) is the default that the widget side installs.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QColor;
class QDialog;
class QPrinter;
class QWidget;

namespace zentio::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };

// Buttons and the modal results they give, numbered as the suite's modal results.
enum class Button {
  None = 0,
  Ok = 1,
  Cancel = 2,
  Abort = 3,
  Retry = 4,
  Ignore = 5,
  Yes = 6,
  No = 7,
  All = 8,
  NoToAll = 9,
  YesToAll = 10,
  Close = 11,
  Help = 12
};

struct MessageRequest {
  QString text;
  QString caption;  // empty: the application's title
  MessageIcon icon = MessageIcon::None;
  std::vector<Button> buttons{Button::Ok};
  Button defaultButton = Button::None;  // None: the first button
};

struct FileRequest {
  QString caption;
  QString directory;
  QString fileName;
  // The suite's filter form: "Description|*.ext;*.ext2|All files|*.*".
  QString filter;
  QString defaultExtension;
  bool multiple = false;        // open: several files
  bool overwritePrompt = true;  // save: ask before replacing
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;

  virtual Button message(const MessageRequest& request) = 0;
  // Chosen file(s); nothing when cancelled.
  virtual std::optional<QStringList> openFiles(const FileRequest& request) = 0;
  virtual std::optional<QString> saveFile(const FileRequest& request) = 0;
  virtual std::optional<QString> selectDirectory(const QString& caption, const QString& start) = 0;
  virtual std::optional<QColor> selectColor(const QColor& initial) = 0;
  // The printer set-up dialog on the given printer; false when cancelled.
  virtual bool printerSetup(QPrinter& printer) = 0;
  virtual std::optional<QString> inputBox(const QString& caption, const QString& prompt, const QString& value) = 0;
  // Shows one of the system's own modal forms and answers its modal result.
  virtual int showModal(QDialog& dialog) = 0;
  // The page set-up dialog ("Preparar página") on the given printer; false when cancelled.
  virtual bool pageSetup(QPrinter& printer) = 0;

  // Shortcuts over message().
  void information(const QString& text, const QString& caption = {});
  void warning(const QString& text, const QString& caption = {});
  void error(const QString& text, const QString& caption = {});
  // A Yes/No question with the question icon; true only for Yes.
  bool confirm(const QString& text, const QString& caption = {});
  std::optional<QString> openFile(const FileRequest& request);
};

// The button that Esc gives: Cancel, else No, else the only button; None when Esc cannot close the box.
Button escapeButton(const std::vector<Button>& buttons);
// The caption a box shows: the one given, or the application's title when empty.
QString messageCaption(const QString& caption);
// The application's title, which the application object keeps here.
QString applicationTitle();
void setApplicationTitle(const QString& title);

// The service in force: the one installed, else one made by the default factory (the widget side's Qt dialogs).
// Raises when there is neither, since nobody could answer.
Dialogs& dialogs();
// Installs a service and answers the one it replaced.
std::unique_ptr<Dialogs> setDialogs(std::unique_ptr<Dialogs> service);
// How the service is made when none is installed.
void setDefaultDialogs(std::function<std::unique_ptr<Dialogs>()> factory);

}  // namespace zentio::ui
