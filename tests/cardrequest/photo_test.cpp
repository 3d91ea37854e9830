// The person's photo: shown from any picture format, following the current request, cleared on cancel and
// close, its rows stamped; and in photo file mode written once per request into the shared photo folder, in the
// picture's own format.

#include "cardrequest_fixture.h"

#include "util/suite_paths.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace zentio::cardrequest::testing {
namespace {

using util::SuitePaths;

constexpr double kLuisa = 79115838.0;      // demo request 1, an employee with a photo
constexpr double kVisitor = 1022334455.0;  // the demo's external request, without a photo

// Every test starts with the requests open, so moving to a person is enough to bring that person's
// photo along.
class PhotoTest : public CardRequestTest {
 protected:
  void SetUp() override {
    CardRequestTest::SetUp();
    // A skip in the base SetUp returns only from the base, so it is checked again before the data
    // module is used.
    if (IsSkipped()) return;
    openRequests(dtm());
  }
  // Writes behind the data module's back, which therefore has to read again to see the change. The
  // picture travels as a bound blob. It is an UPDATE, so the person must already have a photo row:
  // for kVisitor it would change nothing.
  void storePhoto(double person, const QByteArray& bytes) {
    direct()->execute(QStringLiteral("UPDATE BI_FOEMP SET FOT_EMPL = :F WHERE COD_EMPR = 1 AND COD_EMPL = :E"),
                      {server::Param{QStringLiteral("F"), db::Variant(bytes), db::FieldType::Blob},
                       server::Param{QStringLiteral("E"), db::Variant(person), db::FieldType::Float}});
  }
};

TEST_P(PhotoTest, ThePhotoShowsFromAnyPictureFormatAndNothingFromBytesThatAreNone) {
  struct Case {
    const char* format;
    bool shows;
  };
  const Case cases[] = {{"bmp", true}, {"jpeg", true}, {"png", true}, {"ppm", true}, {nullptr, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format ? c.format : "not a picture");
    const QByteArray bytes = c.format ? encodedPicture(c.format, Qt::blue) : QByteArray("no es una imagen");
    storePhoto(kLuisa, bytes);
    // Leaving the request and coming back makes the photo row be read again. Staying on it would
    // keep showing the picture read before storePhoto.
    gotoRequest(dtm(), kVisitor);
    gotoRequest(dtm(), kLuisa);
    EXPECT_EQ(!form().foto.isEmpty(), c.shows);
    if (c.shows) {
      // No format is passed along with the stored bytes: it has to be recognised from the bytes
      // themselves.
      EXPECT_EQ(form().foto.format(), QByteArray(c.format));
      EXPECT_EQ(form().foto.image().size(), QSize(24, 32));
    }
  }
}

// Entry mode 0 belongs to an employee's request and 1 to an external one. Only the last mode
// recorded counts, as a move may set it more than once on the way.
TEST_P(PhotoTest, MovingToARequestSetsItsEntryModeAndShowsItsPhoto) {
  gotoRequest(dtm(), kLuisa);
  EXPECT_EQ(form().modes.back(), 0);
  EXPECT_FALSE(form().foto.isEmpty());
  gotoRequest(dtm(), kVisitor);
  EXPECT_EQ(form().modes.back(), 1);
  EXPECT_TRUE(form().foto.isEmpty());
}

TEST_P(PhotoTest, CancelAndCloseClearThePhoto) {
  gotoRequest(dtm(), kLuisa);
  dtm().QryNmVorel.edit();
  // Both data sets are in edit, so the cancel of the request has to take the pending photo edit
  // with it.
  dtm().QryBiFoemp.edit();
  ASSERT_FALSE(form().foto.isEmpty());
  dtm().QryNmVorel.cancel();
  EXPECT_EQ(dtm().QryBiFoemp.state(), db::DataSetState::Browse);
  EXPECT_TRUE(form().foto.isEmpty());

  // The cancel left the picture empty although the request is still current. Moving away and back
  // shows it again, otherwise the check after close() would pass without close() clearing
  // anything.
  gotoRequest(dtm(), kVisitor);
  gotoRequest(dtm(), kLuisa);
  ASSERT_FALSE(form().foto.isEmpty());
  dtm().QryNmVorel.close();
  EXPECT_FALSE(dtm().QryBiFoemp.active());
  EXPECT_TRUE(form().foto.isEmpty());
}

// The new photo row takes its key from the current request, company 1 and the visitor, without the
// test setting it. After the post there must be one row both on the server and in the data set:
// reading back may not leave a second copy.
TEST_P(PhotoTest, APhotoRowIsStampedAndReadBackFromTheServerOnceApplied) {
  gotoRequest(dtm(), kVisitor);
  ASSERT_TRUE(dtm().QryBiFoemp.isEmpty());
  dtm().QryBiFoemp.append();
  EXPECT_EQ(dtm().QryBiFoemp.fieldByName(QStringLiteral("ACT_USUA")).asString(), kUser);
  EXPECT_EQ(dtm().QryBiFoemp.fieldByName(QStringLiteral("ACT_ESTA")).asString(), QStringLiteral("A"));
  EXPECT_FALSE(dtm().QryBiFoemp.fieldByName(QStringLiteral("ACT_HORA")).isNull());
  EXPECT_EQ(dtm().QryBiFoemp.fieldByName(QStringLiteral("COD_EMPR")).asInteger(), 1);
  EXPECT_EQ(dtm().QryBiFoemp.fieldByName(QStringLiteral("COD_EMPL")).asFloat(), kVisitor);
  dtm().QryBiFoemp.fieldByName(QStringLiteral("FOT_EMPL")).setAsBytes(encodedPicture("png", Qt::green));
  dtm().QryBiFoemp.post();
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM BI_FOEMP WHERE COD_EMPL = 1022334455")).toInt(), 1);
  EXPECT_EQ(dtm().QryBiFoemp.recordCount(), 1);
  EXPECT_EQ(form().foto.format(), QByteArray("png"));

  // The change mark is set on entering edit, before any field is touched: "A" for a new row, "M"
  // for a changed one.
  dtm().QryBiFoemp.edit();
  EXPECT_EQ(dtm().QryBiFoemp.fieldByName(QStringLiteral("ACT_ESTA")).asString(), QStringLiteral("M"));
  dtm().QryBiFoemp.cancel();
}

// Adds photo file mode to the photo tests: the form says that the mode is on, the data module
// holds the folder and the extension.
class PhotoFileTest : public PhotoTest {
 protected:
  void SetUp() override {
    PhotoTest::SetUp();
    if (IsSkipped()) return;
    folder_ = SuitePaths::join(dir_.path(), QStringLiteral("fotos"));
    // The folder must exist beforehand, since a post into a missing one is refused and does not
    // create it.
    QDir().mkpath(folder_);
    form().fileMode = true;
    dtm().lStRutFotDian = folder_;
    // Differs on purpose from the bitmap the tests load, to tell the configured extension from the
    // picture's real format.
    dtm().lStExtfoto = QStringLiteral(".png");
  }
  // A new external request of that identification with a bitmap photo loaded.
  void newVisitor(double identification) {
    // Leaves the request in insert, not posted, so that each test can look at the path before
    // anything is written.
    dtm().QryNmVorel.append();
    field(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("X"));
    field(QStringLiteral("TIP_DOCU")).setAsString(QStringLiteral("C"));
    // Loaded after the append, because starting a request clears the photo shown.
    form().foto.loadFromBytes(bitmap_);
    // Set last: assigning the identification is what works out the path.
    field(QStringLiteral("COD_EMPL")).setValue(identification);
  }
  QString folder_;
  const QByteArray bitmap_ = encodedPicture("bmp", Qt::yellow);
};

TEST_P(PhotoFileTest, ARequestWithoutPathGetsOneAndItsPhotoIsWrittenThereOnce) {
  newVisitor(52);
  const QString file = SuitePaths::join(folder_, QStringLiteral("52.png"));
  EXPECT_EQ(field(QStringLiteral("RUT_FOFI")).asString(), file);
  // Giving the path only marks the photo as due. The file itself is written by the post.
  EXPECT_TRUE(dtm().gBoSavefoto);
  dtm().QryNmVorel.post();
  ASSERT_TRUE(QFile::exists(file));
  // Written as the picture is, a bitmap, whatever the extension says.
  QImageReader reader(file);
  // Without this the reader would also be guided by the ".png" suffix, and the test is about the
  // content.
  reader.setDecideFormatFromContent(true);
  EXPECT_EQ(reader.format(), QByteArray("bmp"));
  QFile written(file);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), bitmap_);
  EXPECT_EQ(scalar(QStringLiteral("SELECT RUT_FOFI FROM NM_VOREL WHERE COD_EMPL = 52")).toString(), file);

  // A second edit keeps the path and writes nothing.
  ASSERT_TRUE(QFile::remove(file));
  // The file was removed just before, so a second write would be noticed by its coming back. The
  // name is changed to give the post something to store.
  dtm().QryNmVorel.edit();
  EXPECT_FALSE(dtm().gBoSavefoto);
  field(QStringLiteral("NOM_EMPL")).setAsString(QStringLiteral("ELENA"));
  dtm().QryNmVorel.post();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_EQ(field(QStringLiteral("RUT_FOFI")).asString(), file);
}

// As writing waits for the post, the path for 52 is simply replaced by the one for 53 and no file
// is left under the first identification.
TEST_P(PhotoFileTest, ThePathFollowsTheIdentificationLastTypedInTheSameEdit) {
  newVisitor(52);
  field(QStringLiteral("COD_EMPL")).setValue(53.0);
  EXPECT_EQ(field(QStringLiteral("RUT_FOFI")).asString(), SuitePaths::join(folder_, QStringLiteral("53.png")));
  EXPECT_TRUE(dtm().gBoSavefoto);
  dtm().QryNmVorel.post();
  EXPECT_TRUE(QFile::exists(SuitePaths::join(folder_, QStringLiteral("53.png"))));
  EXPECT_FALSE(QFile::exists(SuitePaths::join(folder_, QStringLiteral("52.png"))));
}

TEST_P(PhotoFileTest, WithoutIdentificationThePathIsTheFolder) {
  dtm().QryNmVorel.append();
  // Clearing the field also works out the path: with no identification neither a name nor the
  // extension is added to the folder.
  field(QStringLiteral("COD_EMPL")).clear();
  EXPECT_EQ(field(QStringLiteral("RUT_FOFI")).asString(), folder_);
  dtm().QryNmVorel.cancel();
}

// The folder is looked at when posting, not when the path is worked out, so newVisitor still
// succeeds. The exception comes before the row is stored and leaves the request in insert, with
// its data kept.
TEST_P(PhotoFileTest, AMissingFolderStopsThePost) {
  const QString missing = SuitePaths::join(dir_.path(), QStringLiteral("no_existe"));
  dtm().lStRutFotDian = missing;
  newVisitor(52);
  try {
    dtm().QryNmVorel.post();
    FAIL() << "posted without the photo folder";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No existe la ruta ") + missing);
  }
  EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Insert);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPL = 52")).toInt(), 0);
}

TEST_P(PhotoFileTest, ALinkToAFolderIsAFolder) {
  const QString link = SuitePaths::join(dir_.path(), QStringLiteral("enlace"));
  // The link stands at the second path and points to the real folder. Looking for the file in the
  // real folder shows that the write went through the link.
  ASSERT_TRUE(QFile::link(folder_, link));
  dtm().lStRutFotDian = link;
  newVisitor(52);
  dtm().QryNmVorel.post();
  EXPECT_TRUE(QFile::exists(SuitePaths::join(folder_, QStringLiteral("52.png"))));
}

TEST_P(PhotoFileTest, WithoutPhotoFileModeNoPathIsGiven) {
  // Turned off before the request is started, because the path would otherwise be given as soon as
  // the identification is set.
  form().fileMode = false;
  newVisitor(52);
  EXPECT_TRUE(field(QStringLiteral("RUT_FOFI")).isNull());
  dtm().QryNmVorel.post();
  EXPECT_TRUE(QDir(folder_).isEmpty());
}

// Joined to the identification the path would be fotos/52/../../fuera.png, which resolves to
// fuera.png beside the folder and not inside it. The refusal comes on assigning the
// identification, which goes back to null, so newVisitor cannot be used here.
TEST_P(PhotoFileTest, AnExtensionThatLeavesTheFolderIsRefused) {
  dtm().lStExtfoto = QStringLiteral("/../../fuera.png");
  dtm().QryNmVorel.append();
  field(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("X"));
  EXPECT_THROW(field(QStringLiteral("COD_EMPL")).setValue(52.0), Exception);
  EXPECT_TRUE(field(QStringLiteral("COD_EMPL")).isNull());
  dtm().QryNmVorel.cancel();
}

CARDREQUEST_BOTH_ENGINES(PhotoTest);
// The derived fixture needs its own instantiation. It runs only the tests declared for
// PhotoFileTest, not those of its base again.
CARDREQUEST_BOTH_ENGINES(PhotoFileTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
