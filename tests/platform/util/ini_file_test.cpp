/*
 * Checks that IniFile reads, edits, merges and saves sections of key=value lines. The fixture
 * tests start from one sample text held in memory, while the tests on disk work in temporary
 * folders that are removed when each test ends. Lookups ignore case, but lists and written text
 * keep the order of the file. After a save a second object reads the path, so the comparison
 * covers what reached the disk and not what the first object still remembers.
 */
#include "util/ini_file.h"

#include "util/exceptions.h"

#include "platform/util/qt_print.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::util {
namespace {

// Holds one example of each shape the tests rely on: a key before the first section, a comment,
// blanks round name and value, a carriage return, an empty line, quotes and a line without '='.
// The doubled backslashes are C++ escapes, so the text itself has \\servidor\fotos. The expected
// lists below depend on the order of these lines.
const QString kSettings = QStringLiteral(
    "stray=before any section\n"
    "; the photo folder\n"
    "[RUTA]\n"
    "  Rufoto =  \\\\servidor\\fotos  \r\n"
    "\n"
    "[EXTE]\n"
    "Extoto=.png\n"
    "Quoted=\"a b\"\n"
    "just a line\n"
    "[MEDIDA]\n"
    "RutaLogo=C:\\logos\\empresa.jpg\n"
    "Ancho=0x1F\n"
    "Alto=abc\n"
    "Activo=1\n"
    "Factor=2.5\n");

// GoogleTest builds a new fixture for every test, so a test can write to ini without changing what
// the next one reads.
class IniFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ini.loadFromText(kSettings); }
  IniFile ini;
};

TEST_F(IniFileTest, ReadsWithoutRegardToCase) {
  // The sample line has blanks on both sides of '=' and ends in blanks and a carriage return; none
  // of them may remain in the name or the value.
  EXPECT_EQ(ini.readString(QStringLiteral("ruta"), QStringLiteral("RUFOTO")), QStringLiteral("\\\\servidor\\fotos"));
  EXPECT_EQ(ini.readString(QStringLiteral("Exte"), QStringLiteral("extoto")), QStringLiteral(".png"));
  // Quotes are part of the value and are not stripped.
  EXPECT_EQ(ini.readString(QStringLiteral("EXTE"), QStringLiteral("Quoted")), QStringLiteral("\"a b\""));
  EXPECT_EQ(ini.readString(QStringLiteral("EXTE"), QStringLiteral("Missing"), QStringLiteral("d")),
            QStringLiteral("d"));
  EXPECT_EQ(ini.readString(QStringLiteral("NOPE"), QStringLiteral("Extoto"), QStringLiteral("d")), QStringLiteral("d"));
  EXPECT_TRUE(ini.sectionExists(QStringLiteral("medida")));
  EXPECT_FALSE(ini.sectionExists(QStringLiteral("GRILLA")));
  EXPECT_TRUE(ini.valueExists(QStringLiteral("medida"), QStringLiteral("rutalogo")));
  // A line without '=' stays in the section but does not count as a value.
  EXPECT_FALSE(ini.valueExists(QStringLiteral("EXTE"), QStringLiteral("just a line")));
  // Keys before the first section belong to none.
  EXPECT_FALSE(ini.valueExists(QString(), QStringLiteral("stray")));
}

TEST_F(IniFileTest, ReadsTypedValuesOrTheDefault) {
  // Hexadecimal text is accepted: 0x1F is 1 × 16 + 15 = 31.
  EXPECT_EQ(ini.readInteger(QStringLiteral("MEDIDA"), QStringLiteral("Ancho"), 7), 31);
  EXPECT_EQ(ini.readInteger(QStringLiteral("MEDIDA"), QStringLiteral("Alto"), 7), 7);
  EXPECT_EQ(ini.readInteger(QStringLiteral("MEDIDA"), QStringLiteral("Missing"), -3), -3);
  EXPECT_TRUE(ini.readBool(QStringLiteral("MEDIDA"), QStringLiteral("Activo"), false));
  // "abc" is no number, so the default decides. Asking with true and then with false shows that
  // the answer really is the default and not a fixed one.
  EXPECT_TRUE(ini.readBool(QStringLiteral("MEDIDA"), QStringLiteral("Alto"), true));
  EXPECT_FALSE(ini.readBool(QStringLiteral("MEDIDA"), QStringLiteral("Alto"), false));
  EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("MEDIDA"), QStringLiteral("Factor"), 0), 2.5);
  EXPECT_DOUBLE_EQ(ini.readFloat(QStringLiteral("MEDIDA"), QStringLiteral("Alto"), 9.5), 9.5);
}

TEST_F(IniFileTest, ListsSectionsAndKeysInFileOrder) {
  EXPECT_EQ(ini.readSections(), QStringList({"RUTA", "EXTE", "MEDIDA"}));
  // The three listings treat the line without '=' differently: here it appears as an empty name,
  // readSectionValues returns it whole, and readSectionPairs leaves it out and so has two entries,
  // not three.
  EXPECT_EQ(ini.readSection(QStringLiteral("exte")), QStringList({"Extoto", "Quoted", ""}));
  EXPECT_EQ(ini.readSectionValues(QStringLiteral("EXTE")),
            QStringList({"Extoto=.png", "Quoted=\"a b\"", "just a line"}));
  const auto pairs = ini.readSectionPairs(QStringLiteral("EXTE"));
  // Stops the test before pairs[1] could be read out of range.
  ASSERT_EQ(pairs.size(), 2u);
  EXPECT_EQ(pairs[1].first, QStringLiteral("Quoted"));
  EXPECT_EQ(pairs[1].second, QStringLiteral("\"a b\""));
}

TEST_F(IniFileTest, WritesInPlaceAndAppendsNewKeys) {
  // The match ignores case, and the line stays in its place but takes the spelling of the caller:
  // Extoto=.png becomes EXTOTO=.jpg.
  ini.writeString(QStringLiteral("exte"), QStringLiteral("EXTOTO"), QStringLiteral(".jpg"));
  // A new key goes to the end of its own section, after the line without '=', and not to the end
  // of the file.
  ini.writeInteger(QStringLiteral("EXTE"), QStringLiteral("Calidad"), 90);
  // A section that does not exist yet is created after the others.
  ini.writeBool(QStringLiteral("GRILLA"), QStringLiteral("Activa"), true);
  ini.writeString(QStringLiteral("GRILLA"), QStringLiteral("Vacia"), QString());
  EXPECT_EQ(ini.readSectionValues(QStringLiteral("EXTE")),
            QStringList({"EXTOTO=.jpg", "Quoted=\"a b\"", "just a line", "Calidad=90"}));
  EXPECT_EQ(ini.readSections(), QStringList({"RUTA", "EXTE", "MEDIDA", "GRILLA"}));
  EXPECT_EQ(ini.readString(QStringLiteral("GRILLA"), QStringLiteral("Activa")), QStringLiteral("1"));
  // A key written with an empty value still exists; valueExists tells it apart from a missing key.
  EXPECT_TRUE(ini.valueExists(QStringLiteral("GRILLA"), QStringLiteral("Vacia")));
}

TEST_F(IniFileTest, DeletesKeysAndSections) {
  ini.deleteKey(QStringLiteral("exte"), QStringLiteral("extoto"));
  ini.eraseSection(QStringLiteral("ruta"));
  EXPECT_FALSE(ini.valueExists(QStringLiteral("EXTE"), QStringLiteral("Extoto")));
  EXPECT_TRUE(ini.valueExists(QStringLiteral("EXTE"), QStringLiteral("Quoted")));
  // Erasing a section removes its header too, so its name leaves the list.
  EXPECT_EQ(ini.readSections(), QStringList({"EXTE", "MEDIDA"}));
}

TEST_F(IniFileTest, TextRoundTripKeepsOrderAndLines) {
  const QString text = ini.toText();
  // The output starts at the first section, so the stray key and the comment above it are not
  // written. The blanks round '=' are gone as well, which means the text is a tidied form of the
  // input.
  EXPECT_TRUE(text.startsWith(QStringLiteral("[RUTA]\nRufoto=\\\\servidor\\fotos\n\n[EXTE]\nExtoto=.png\n")));
  IniFile again;
  again.loadFromText(text);
  // Reading the tidied text and writing it again must change nothing, or repeated saves would keep
  // altering the file.
  EXPECT_EQ(again.toText(), text);
  EXPECT_EQ(again.readSectionValues(QStringLiteral("EXTE")), ini.readSectionValues(QStringLiteral("EXTE")));
}

// The other file wins where both have a key, whatever the case: extoto=.bmp replaces .png. Keys it
// lacks, such as Quoted, keep their values, and its new sections follow in its own order, even one
// without keys.
TEST_F(IniFileTest, MergeWritesTheOtherKeysAndKeepsTheRest) {
  IniFile other;
  other.loadFromText(QStringLiteral("[exte]\nextoto=.bmp\nNueva=si\n[CORREO]\nSERVIDOR=smtp.local\n[VACIA]\n"));
  ini.merge(other);
  EXPECT_EQ(ini.readString(QStringLiteral("EXTE"), QStringLiteral("Extoto")), QStringLiteral(".bmp"));
  EXPECT_EQ(ini.readString(QStringLiteral("EXTE"), QStringLiteral("Quoted")), QStringLiteral("\"a b\""));
  EXPECT_EQ(ini.readString(QStringLiteral("EXTE"), QStringLiteral("Nueva")), QStringLiteral("si"));
  EXPECT_EQ(ini.readString(QStringLiteral("RUTA"), QStringLiteral("Rufoto")), QStringLiteral("\\\\servidor\\fotos"));
  EXPECT_EQ(ini.readSections(), QStringList({"RUTA", "EXTE", "MEDIDA", "CORREO", "VACIA"}));
}

TEST(IniFileOnDisk, SavesIntoNewFoldersAndReadsBack) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("Version/sub/textos.ini"));
  // The file does not exist yet; that gives an empty object and no error.
  IniFile missing(path);
  EXPECT_TRUE(missing.readSections().isEmpty());
  missing.writeString(QStringLiteral("GRILLA"), QStringLiteral("ColorFoco"), QStringLiteral("clAqua"));
  missing.writeString(QStringLiteral("Año"), QStringLiteral("Señal"), QStringLiteral("ñandú"));
  // Neither Version nor sub exists under the temporary folder, so saving has to create both.
  missing.save();
  const IniFile loaded(path);
  EXPECT_EQ(loaded.fileName(), path);
  EXPECT_EQ(loaded.readString(QStringLiteral("grilla"), QStringLiteral("colorfoco")), QStringLiteral("clAqua"));
  // Names are compared without regard to case beyond ASCII too: AÑO finds Año.
  EXPECT_EQ(loaded.readString(QStringLiteral("AÑO"), QStringLiteral("SEÑAL")), QStringLiteral("ñandú"));
}

TEST(IniFileOnDisk, ReadsEightBitFilesFromOldInstallations) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("help.ini"));
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // In Latin-1 the ó is a single byte, and followed by 'm' it is not valid UTF-8. The reader must
  // notice this and take the file as eight-bit text, or the letter would be lost.
  file.write(QStringLiteral("[AYUDAS]\nServidorWeb=\\\\sede\\Ayuda Nómina\n").toLatin1());
  // Closing writes out the buffered bytes; IniFile opens the same path next and might otherwise
  // find it empty.
  file.close();
  EXPECT_EQ(IniFile(path).readString(QStringLiteral("AYUDAS"), QStringLiteral("ServidorWeb")),
            QStringLiteral("\\\\sede\\Ayuda Nómina"));
}

TEST(IniFileOnDisk, AFileWithoutPathCannotBeSaved) {
  // An object made without a path can be edited in memory; only save needs somewhere to write.
  IniFile memory;
  memory.writeString(QStringLiteral("MEDIDA"), QStringLiteral("RutaLogo"), QStringLiteral("x"));
  EXPECT_THROW(memory.save(), Exception);
}

}  // namespace
}  // namespace zentio::util
