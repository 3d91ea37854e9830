#pragma once

// "Librerías Vinculadas": which build of each shared library of the suite this workstation loads, with the
// folder it was loaded from, its version and its file date. Support staff read it to tell builds apart.

#include "db/client_dataset.h"
#include "db/data_source.h"

#include <QDialog>
#include <QStringList>

#include <optional>

namespace zentio::ui {
class TZentioDBgrid;
}

namespace zentio::framework {

// What the loader answers for one library name.
struct LoadedLibraryInfo {
  QString folder;   // with a trailing separator; empty when the loader gives no path
  QString version;  // empty when the file carries none
  QString date;     // empty when the version could not be read
};

// The version a shared library's file carries in its name: "6.4.2" for libQt6Core.so.6.4.2; nothing for a file
// without one ("libZQuError.so").
std::optional<QString> libraryFileVersion(const QString& filePath);

// Loads `name` (first next to this module, then on the library search path), reads what it is and unloads it.
// Nothing when it cannot be loaded.
std::optional<LoadedLibraryInfo> readLoadedLibrary(const QString& name);

class TDlgDependInfo : public QDialog {
 public:
  explicit TDlgDependInfo(QWidget* owner = nullptr);
  ~TDlgDependInfo() override;

  // The menu entry "Librerías Vinculadas": the dialog centred on its owner, shown modally through the dialogs
  // service.
  static void Mostrar(QWidget* owner);

  // The suite's shared runtime libraries, the module first.
  static QStringList defaultPackages();
  // The names listed, in order; the fixed list unless a test replaces it.
  QStringList packages = defaultPackages();

  // Empties the list and reads every package again; runs on every showing.
  void Refill();

  db::ClientDataSet& CdsLibrerias() { return CdsLibrerias_; }
  ui::TZentioDBgrid& DBGrid1() const { return *DBGrid1_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  db::ClientDataSet CdsLibrerias_{QStringLiteral("CdsLibrerias")};
  db::DataSource DtsLibrerias_;
  ui::TZentioDBgrid* DBGrid1_ = nullptr;
};

}  // namespace zentio::framework
