/*
 * Exercises the functions reached through the single remote method Generic: company settings, logo
 * validation and file download. SetUp loads the demo data and logs in, since remote methods are
 * refused without a login. A request is an array with the function name first, and the result is a
 * status plus an answer array. Failures are reported in that pair, with a non-zero status and a
 * message in element 0. File paths are resolved against the test's data folder.
 */
#include "suite_fixture.h"

#include "util/ini_file.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

namespace zentio::server::testing {
namespace {

using db::Variant;

class RemoteFunctionsTest : public SuiteTest {
 protected:
  void SetUp() override {
    SuiteTest::SetUp();
    if (IsSkipped()) return;
    loadDemo();
    login(QStringLiteral("CNOMINA"), demoPassword());
  }

  // On success element 0 is empty and the data, if any, is in element 1. An answer that is not an
  // array yields an empty error text, so check the status as well.
  struct Answer {
    int status;
    Variant answer;
    QString error() const { return answer.isArray() ? answer.at(0).toString() : QString(); }
  };

  Answer generic(std::vector<Variant> request) {
    // The second argument is the output slot. It is read only after the call has returned, because
    // the call fills it in place.
    std::vector<Variant> args = {Variant::arrayOf(std::move(request)), Variant()};
    const Variant status = call(QStringLiteral("Generic"), args);
    return {status.toInt(), args[1]};
  }

  // The format is given apart from the name, so a file can hold PNG data under a .bmp name. EXPECT
  // is used because the ASSERT macros work only in functions that return void.
  QString writeImage(const QString& name, int width, int height, const char* format) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QString path = QDir(dataDir()).filePath(name);
    EXPECT_TRUE(image.save(path, format));
    return path;
  }
};

TEST_P(RemoteFunctionsTest, SavingTheLogoPathKeepsThePhotoFolderSections) {
  const Answer before =
      generic({Variant(QStringLiteral("LeerArchivoIni")), Variant(static_cast<std::int16_t>(1)), Variant(true)});
  ASSERT_EQ(before.status, 0) << before.error().toStdString();
  util::IniFile stored;
  stored.loadFromText(before.answer.at(1).toString());
  const QString folder = stored.readString(QStringLiteral("RUTA"), QStringLiteral("Rufoto"));
  // If the folder were empty at the start, the comparison at the end would hold for two empty
  // strings and prove nothing.
  ASSERT_FALSE(folder.isEmpty());

  // What the card printing sends: a new settings text holding only its own section.
  util::IniFile medida;
  medida.writeString(QStringLiteral("MEDIDA"), QStringLiteral("RutaLogo"), QStringLiteral("logos/nuevo.bmp"));
  // Saving must merge this text into the stored one. Replacing it would lose the RUTA and EXTE
  // sections, which are checked below.
  const Answer saved = generic(
      {Variant(QStringLiteral("GuardarArchivoIni")), Variant(medida.toText()), Variant(static_cast<std::int16_t>(1))});
  ASSERT_EQ(saved.status, 0) << saved.error().toStdString();

  const Answer after =
      generic({Variant(QStringLiteral("LeerArchivoIni")), Variant(static_cast<std::int16_t>(1)), Variant(true)});
  util::IniFile merged;
  merged.loadFromText(after.answer.at(1).toString());
  EXPECT_EQ(merged.readString(QStringLiteral("RUTA"), QStringLiteral("Rufoto")), folder);
  EXPECT_EQ(merged.readString(QStringLiteral("EXTE"), QStringLiteral("Extoto")), ".bmp");
  EXPECT_EQ(merged.readString(QStringLiteral("MEDIDA"), QStringLiteral("RutaLogo")), "logos/nuevo.bmp");

  // The other company's text is its own.
  const Answer other =
      generic({Variant(QStringLiteral("LeerArchivoIni")), Variant(static_cast<std::int16_t>(2)), Variant(true)});
  EXPECT_TRUE(other.answer.at(1).toString().contains(QStringLiteral("logo_2.bmp")));
}

TEST_P(RemoteFunctionsTest, SettingsOfACompanyNotTheUsersAreRefused) {
  const Answer answer =
      generic({Variant(QStringLiteral("LeerArchivoIni")), Variant(static_cast<std::int16_t>(7)), Variant(true)});
  EXPECT_NE(answer.status, 0);
  EXPECT_FALSE(answer.error().isEmpty());
}

TEST_P(RemoteFunctionsTest, LogoValidationAcceptsSmallJpegAndBmpOnly) {
  struct Case {
    const char* what;
    QString path;
    bool accepted;
  };
  // A text file with a picture's extension, to show that the content decides and not the name.
  QFile text(QDir(dataDir()).filePath(QStringLiteral("falso.bmp")));
  ASSERT_TRUE(text.open(QIODevice::WriteOnly));
  text.write("not a picture");
  text.close();
  // The limits are 386 by 77 pixels, inclusive: 386 x 77 passes, while 387 x 77 and 386 x 78 are
  // each one pixel over. The type is judged by content, so PNG data is refused under either
  // extension.
  const Case cases[] = {
      {"demo logo", QStringLiteral("logos/logo_1.bmp"), true},
      {"largest BMP", writeImage(QStringLiteral("max.bmp"), 386, 77, "BMP"), true},
      {"JPEG", writeImage(QStringLiteral("logo.jpg"), 200, 50, "JPEG"), true},
      {"too wide", writeImage(QStringLiteral("wide.bmp"), 387, 77, "BMP"), false},
      {"too tall", writeImage(QStringLiteral("tall.jpg"), 386, 78, "JPEG"), false},
      {"PNG", writeImage(QStringLiteral("logo.png"), 100, 40, "PNG"), false},
      {"PNG named .bmp", writeImage(QStringLiteral("png.bmp"), 100, 40, "PNG"), false},
      {"text named .bmp", text.fileName(), false},
      {"missing", QStringLiteral("logos/none.bmp"), false},
      {"outside", QStringLiteral("../outside.bmp"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Answer answer = generic({Variant(QStringLiteral("ValidarImagen")), Variant(c.path)});
    // Status and message must agree: status 0 goes with an empty message, and a refusal always
    // carries a text.
    EXPECT_EQ(answer.status == 0, c.accepted) << answer.error().toStdString();
    EXPECT_EQ(answer.error().isEmpty(), c.accepted);
  }
  // Uses the wide.bmp written for the table above, this time by its relative name. The message has
  // to state the size that was found.
  const Answer wide = generic({Variant(QStringLiteral("ValidarImagen")), Variant(QStringLiteral("wide.bmp"))});
  EXPECT_TRUE(wide.error().contains(QStringLiteral("387 x 77"))) << wide.error().toStdString();
}

TEST_P(RemoteFunctionsTest, FilesComeOnlyFromInsideTheDataFolder) {
  QFile logo(QDir(dataDir()).filePath(QStringLiteral("logos/logo_1.bmp")));
  ASSERT_TRUE(logo.open(QIODevice::ReadOnly));
  const QByteArray bytes = logo.readAll();
  // Three spellings of one file: relative, with backslashes, and as a full path that lies inside
  // the data folder.
  for (const QString& path : {QStringLiteral("logos/logo_1.bmp"), QStringLiteral("logos\\logo_1.bmp"),
                              QDir(dataDir()).filePath(QStringLiteral("logos/logo_1.bmp"))}) {
    const Answer answer = generic({Variant(QStringLiteral("GetFile")), Variant(path)});
    ASSERT_EQ(answer.status, 0) << answer.error().toStdString();
    EXPECT_EQ(answer.answer.at(1).toBytes(), bytes);
  }

  // This file really exists one level above the data folder, so a refusal cannot be explained by a
  // missing file.
  const QString secret = QDir(dataDir()).filePath(QStringLiteral("../secreto.txt"));
  QFile outside(secret);
  ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
  outside.write("fuera");
  outside.close();
  // The link's own path lies inside the data folder but its target does not, so checking the path
  // text alone would let it through.
  ASSERT_TRUE(QFile::link(secret, QDir(dataDir()).filePath(QStringLiteral("enlace.txt"))));
  // Covers climbing out directly and through an existing subfolder, absolute paths outside, the
  // link, a folder instead of a file, and an empty path.
  for (const QString& path : {QStringLiteral("../secreto.txt"), QStringLiteral("logos/../../secreto.txt"),
                              QFileInfo(secret).absoluteFilePath(), QStringLiteral("/etc/passwd"),
                              QStringLiteral("enlace.txt"), QStringLiteral("logos"), QString()}) {
    SCOPED_TRACE(path.toStdString());
    const Answer answer = generic({Variant(QStringLiteral("GetFile")), Variant(path)});
    EXPECT_NE(answer.status, 0);
    EXPECT_FALSE(answer.error().isEmpty());
    EXPECT_EQ(answer.answer.highBound(), 0);  // no bytes
  }
}

// An unknown name must not raise an exception; the answer's message repeats the name that was
// asked for.
TEST_P(RemoteFunctionsTest, UnknownFunctionIsAnErrorAnswer) {
  const Answer answer = generic({Variant(QStringLiteral("BorrarTodo"))});
  EXPECT_NE(answer.status, 0);
  EXPECT_TRUE(answer.error().contains(QStringLiteral("BorrarTodo")));
}

ZENTIO_BOTH_ENGINES(RemoteFunctionsTest);

}  // namespace
}  // namespace zentio::server::testing
