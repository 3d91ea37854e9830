/*
 * Shows a modal list of shared libraries with the folder, version and date of each one the dynamic
 * loader can open. Refill runs on each show event and passes every name in packages to
 * readLoadedLibrary, which opens the library briefly, asks the loader for its path and takes the
 * version from the file name. The results go into an in-memory dataset that feeds the grid.
 * Libraries that cannot be opened or have no known folder are left out.
 */
#include "framework/tdlgdependinfo.h"

#include "db/field.h"
#include "dialogs/dialogs.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/suite_library.h"
#include "util/delphi_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <dlfcn.h>
#include <link.h>

namespace zentio::framework {

namespace {

struct ColumnDef {
  const char* name;
  const char* label;
  int size;
};

// Refill addresses the fields by these names, so a name changed here must change there too. The
// labels are decoded as UTF-8 because of the accent in "Versión".
constexpr ColumnDef kColumns[] = {
    {"LIB_NOMB", "Nombre", 255},
    {"LIB_FILE", "Ruta", 1024},
    {"LIB_VERS", "Versión", 80},
    {"LIB_FECH", "Fecha", 80},
};

// The file a handle was loaded from, as the dynamic loader recorded it.
QString loadedPath(void* handle) {
  link_map* map = nullptr;
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return {};
  // The name belongs to the loader's own record; decoding makes a copy that stays valid after
  // dlclose.
  return QFile::decodeName(map->l_name);
}

}  // namespace

std::optional<QString> libraryFileVersion(const QString& filePath) {
  static const QRegularExpression versioned(QStringLiteral("\\.so\\.(\\d+(?:\\.\\d+)*)$"));
  // Links are resolved first because the full version is often only in the real file's name:
  // libX.so.6 pointing to libX.so.6.5.3 gives "6.5.3". A path that does not exist resolves to
  // nothing, so the given name is examined, and a name ending in plain ".so" has no version.
  const QString real = QFileInfo(filePath).canonicalFilePath();
  const QRegularExpressionMatch match = versioned.match(QFileInfo(real.isEmpty() ? filePath : real).fileName());
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1);
}

std::optional<LoadedLibraryInfo> readLoadedLibrary(const QString& name) {
  // A suite library is looked for next to the module first, as the module loads it; the others on the path.
  const QString beside = QDir(ui::SuiteLibrary::moduleDirectory()).filePath(name);
  void* handle = nullptr;
  if (QFileInfo::exists(beside)) handle = dlopen(QFile::encodeName(beside).constData(), RTLD_LAZY | RTLD_LOCAL);
  // Also reached when the copy beside the module exists but fails to load. For a library already
  // in the process, dlopen returns the existing one and raises its reference count.
  if (!handle) handle = dlopen(QFile::encodeName(name).constData(), RTLD_LAZY | RTLD_LOCAL);
  if (!handle) return std::nullopt;

  LoadedLibraryInfo info;
  const QString path = loadedPath(handle);
  if (!path.isEmpty()) {
    info.folder = QFileInfo(path).absolutePath();
    // The root folder already ends in a slash; other absolute paths do not, and the file name is
    // appended directly below.
    if (!info.folder.endsWith(QLatin1Char('/'))) info.folder += QLatin1Char('/');
    // The date is read only with the version, so a file without one shows neither.
    if (const std::optional<QString> version = libraryFileVersion(info.folder + name)) {
      info.version = *version;
      const QFileInfo file(info.folder + name);
      info.date = util::dateTimeToStr(file.lastModified());
    }
  }
  // Releases just the reference taken above; info holds its own copies and does not need the
  // handle.
  dlclose(handle);
  return info;
}

QStringList TDlgDependInfo::defaultPackages() {
  return {QStringLiteral("libCNmVorel.so"),    QStringLiteral("libZQuError.so"), QStringLiteral("libZQuNota.so"),
          QStringLiteral("libQt6Core.so.6"),   QStringLiteral("libQt6Gui.so.6"), QStringLiteral("libQt6Widgets.so.6"),
          QStringLiteral("libQt6Network.so.6")};
}

TDlgDependInfo::TDlgDependInfo(QWidget* owner) : QDialog(owner, Qt::Tool) {
  setObjectName(QStringLiteral("DlgDependInfo"));
  setWindowTitle(QStringLiteral("Librerías Vinculadas"));
  setMinimumSize(629, 194);
  setSizeGripEnabled(true);

  for (const ColumnDef& column : kColumns)
    CdsLibrerias_.fieldDefs().push_back(db::FieldDef{QLatin1String(column.name), db::FieldType::String, column.size});
  // The definitions must be complete before the dataset is created, and the labels wait until
  // after it because they are set on the fields themselves.
  CdsLibrerias_.createDataSet();
  for (const ColumnDef& column : kColumns)
    CdsLibrerias_.fieldByName(QLatin1String(column.name)).setDisplayLabel(QString::fromUtf8(column.label));
  DtsLibrerias_.setDataSet(&CdsLibrerias_);

  auto* layout = new QVBoxLayout(this);
  DBGrid1_ = new ui::TZentioDBgrid(this);
  DBGrid1_->setObjectName(QStringLiteral("DBGrid1"));
  DBGrid1_->setDataSource(&DtsLibrerias_);
  DBGrid1_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  layout->addWidget(DBGrid1_);
}

TDlgDependInfo::~TDlgDependInfo() {
  // The grid is destroyed by the base class after the dataset and data source members, so it is
  // detached while they still exist.
  DBGrid1_->setDataSource(nullptr);
}

void TDlgDependInfo::Mostrar(QWidget* owner) {
  TDlgDependInfo dialog(owner);
  ui::dialogs().showModal(dialog);
}

void TDlgDependInfo::showEvent(QShowEvent* event) {
  Refill();
  if (QWidget* owner = parentWidget()) {
    const QPoint centre = owner->mapToGlobal(owner->rect().center());
    // Subtracting the dialog's own centre gives its top-left corner: with the owner's centre at
    // (500, 400) and a size of 629 by 194, the dialog moves to (186, 304).
    move(centre - rect().center());
  }
  QDialog::showEvent(event);
}

void TDlgDependInfo::Refill() {
  // Emptied first, so showing the dialog again does not list the libraries twice.
  CdsLibrerias_.emptyDataSet();
  for (const QString& name : packages) {
    const std::optional<LoadedLibraryInfo> info = readLoadedLibrary(name);
    if (!info || info->folder.isEmpty()) continue;
    // A row left unposted is dropped before the next one is appended.
    if (CdsLibrerias_.state() != db::DataSetState::Browse) CdsLibrerias_.cancel();
    CdsLibrerias_.append();
    CdsLibrerias_.fieldByName(QStringLiteral("LIB_NOMB")).setValue(name);
    CdsLibrerias_.fieldByName(QStringLiteral("LIB_FILE")).setValue(info->folder);
    CdsLibrerias_.fieldByName(QStringLiteral("LIB_VERS")).setValue(info->version);
    CdsLibrerias_.fieldByName(QStringLiteral("LIB_FECH")).setValue(info->date);
    CdsLibrerias_.post();
  }
  // Appending leaves the cursor on the last library, so the list is returned to its start.
  CdsLibrerias_.first();
}

}  // namespace zentio::framework
