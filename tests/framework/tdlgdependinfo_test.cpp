// "Librerías Vinculadas" against the real loader: a library found lists its folder, version and date, one that is
// missing is left out, and one whose file carries no version is listed with empty version and date.

#include "framework/tdlgdependinfo.h"

#include "db/field.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/scripted_dialogs.h"
#include "ui/services/suite_library.h"
#include "util/delphi_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <dlfcn.h>
#include <link.h>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// The folder this process loaded QtCore from, as the loader reports it.
QString qtCoreFolder() {
  // RTLD_NOLOAD hands back a handle only when the library is already in the process, so this looks
  // it up without loading a second copy. A successful call still adds a reference, which the
  // dlclose below gives back.
  void* handle = dlopen("libQt6Core.so.6", RTLD_LAZY | RTLD_NOLOAD);
  link_map* map = nullptr;
  if (!handle || dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0) return {};
  // The link map belongs to the handle, so the path is copied into a QString before dlclose. The
  // slash is added because absolutePath() ends without one, while the dialog lists folders with
  // it.
  QString folder = QFileInfo(QFile::decodeName(map->l_name)).absolutePath() + QLatin1Char('/');
  dlclose(handle);
  return folder;
}

// Flattens each record to "name|folder|version|date", so a whole list compares in one step and an
// empty field shows as nothing between two bars. It walks the caller's dataset and leaves it at
// the end.
QStringList rows(db::ClientDataSet& list) {
  QStringList out;
  list.first();
  while (!list.eof()) {
    out << QStringLiteral("%1|%2|%3|%4")
               .arg(list.fieldByName(QStringLiteral("LIB_NOMB")).asString(),
                    list.fieldByName(QStringLiteral("LIB_FILE")).asString(),
                    list.fieldByName(QStringLiteral("LIB_VERS")).asString(),
                    list.fieldByName(QStringLiteral("LIB_FECH")).asString());
    list.next();
  }
  return out;
}

TEST(DependInfo, FileVersionComesFromTheLoadedFilesName) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  for (const char* name : {"libA.so.1.2.3", "libB.so", "libC.so.7"}) {
    // Opening for writing is enough to create each file, and all of them stay empty, so a version
    // can come only from the name.
    QFile file(dir.filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  // Each link carries a different version from its target: libA.so.1 must answer 1.2.3 and
  // libB.so.9 nothing, which shows that the link is followed before the name is read.
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("libA.so.1.2.3")), dir.filePath(QStringLiteral("libA.so.1"))));
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("libB.so")), dir.filePath(QStringLiteral("libB.so.9"))));
  struct Case {
    const char* file;
    std::optional<QString> version;
  };
  const Case cases[] = {{"libA.so.1", QStringLiteral("1.2.3")},
                        {"libA.so.1.2.3", QStringLiteral("1.2.3")},
                        {"libB.so.9", std::nullopt},  // a link to a file without a version
                        {"libB.so", std::nullopt},
                        {"libC.so.7", QStringLiteral("7")}};
  for (const Case& c : cases) EXPECT_EQ(libraryFileVersion(dir.filePath(QLatin1String(c.file))), c.version) << c.file;
}

TEST(DependInfo, RefillListsWhatLoadsAndLeavesOutWhatDoesNot) {
  const QString zquError = QDir(ui::SuiteLibrary::moduleDirectory()).filePath(QStringLiteral("libZQuError.so"));
  const bool haveZquError = QFile::exists(zquError);
  if (!haveZquError) std::cerr << "libZQuError.so is not built beside the tests: its row is not checked\n";

  TDlgDependInfo dialog;
  EXPECT_EQ(dialog.packages.size(), 7);
  EXPECT_EQ(dialog.packages.front(), QStringLiteral("libCNmVorel.so"));
  // Replaces the built-in list with one library the process has loaded, one that does not exist
  // and one that depends on the build. The missing one has no row in the expected list.
  dialog.packages = {QStringLiteral("libQt6Core.so.6"), QStringLiteral("libZNoExiste.so"),
                     QStringLiteral("libZQuError.so")};
  dialog.Refill();

  const QString folder = qtCoreFolder();
  ASSERT_FALSE(folder.isEmpty());
  const QString date = util::dateTimeToStr(QFileInfo(folder + QStringLiteral("libQt6Core.so.6")).lastModified());
  QStringList expected{QStringLiteral("libQt6Core.so.6|%1|%2|%3").arg(folder, QString::fromLatin1(qVersion()), date)};
  // Without a version the date stays empty too, although the file on disk has one: the row ends in
  // two bare bars.
  if (haveZquError) expected << QStringLiteral("libZQuError.so|%1/||").arg(QFileInfo(zquError).absolutePath());
  EXPECT_EQ(rows(dialog.CdsLibrerias()), expected);

  // Refilling starts from an empty list.
  dialog.Refill();
  EXPECT_EQ(rows(dialog.CdsLibrerias()).size(), expected.size());
}

TEST(DependInfo, ShowingTheDialogRefillsItsReadOnlyGrid) {
  ui::ScopedScriptedDialogs dialogs;
  TDlgDependInfo dialog;
  dialog.packages = {QStringLiteral("libQt6Core.so.6"), QStringLiteral("libQt6Gui.so.6")};
  // No row count can be -1, so the check below also fails if the modal handler never ran.
  int shownRows = -1;
  QStringList titles;
  // The handler is queued before showModal because it runs while the dialog is open; its reject()
  // is what ends the modal call.
  dialogs->answerModal([&](QDialog& shown) {
    auto* grid = shown.findChild<ui::TZentioDBgrid*>(QStringLiteral("DBGrid1"));
    shownRows = grid->model()->rowCount();
    for (int c = 0; c < grid->model()->columnCount(); ++c)
      titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    EXPECT_EQ(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    shown.reject();
  });
  ui::dialogs().showModal(dialog);
  // Refill is not called in this test, so the two rows come from showing the dialog.
  EXPECT_EQ(shownRows, 2);
  EXPECT_EQ(titles, (QStringList{QStringLiteral("Nombre"), QStringLiteral("Ruta"), QStringLiteral("Versión"),
                                 QStringLiteral("Fecha")}));
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Librerías Vinculadas"));
  EXPECT_EQ(dialog.minimumSize(), QSize(629, 194));
  EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::Tool));
}

}  // namespace
}  // namespace zentio::framework
