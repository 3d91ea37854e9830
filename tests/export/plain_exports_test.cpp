// The text and XML exports of the master form's "Exportar" menu, and the XML data packet loaded back into a
// client dataset with every value equal.

#include "export/plain_exports.h"

#include "db/data_packet_xml.h"
#include "local_records.h"
#include "util/exceptions.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::exporting {
namespace {

using db::FieldType;
using db::Variant;

// Runs the text and XML exports against a temporary directory and checks the bytes that reach the
// disk. The fixture plays the user and the audit log: prompts_ answers the file question with
// target_ and keeps the question in asked_, while log_ keeps the record in logged_. A test fills
// data_, calls an export, then compares asked_, logged_ and written(). The XML test also takes the
// way back, from the file into a second dataset, and compares both packets value by value. The
// last test hands text straight to the packet parser and needs no file.
class PlainExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    prompts_.saveFile = [this](const SaveFileQuestion& question) -> std::optional<QString> {
      asked_.push_back(question);
      return target_;
    };
    log_ = [this](const ExportRecord& record) { logged_.push_back(record); };
  }
  // A file that can't be opened reads as empty, so an export that wrote nothing fails the byte
  // comparison instead of stopping here.
  QByteArray written() const {
    QFile file(target_);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  // Built from dir_, so it has to stay declared after it: members are initialised in declaration
  // order.
  QString target_ = dir_.filePath(QStringLiteral("salida"));
  db::ClientDataSet data_{QStringLiteral("QryNmVorel")};
  ExportPrompts prompts_;
  ExportLog log_;
  std::vector<SaveFileQuestion> asked_;
  std::vector<ExportRecord> logged_;
};

TEST_F(PlainExportsTest, TheTextExportWritesTabsAndKeepsTheAuditFieldsForAuditors) {
  testing::fillDataSet(data_,
                       {{QStringLiteral("COD_EMPR"), FieldType::SmallInt},
                        {QStringLiteral("NOM_EMPL"), FieldType::String, 60},
                        {QStringLiteral("APE_EMPL"), FieldType::String, 60},
                        {QStringLiteral("ACT_USUA"), FieldType::String, 30}},
                       {{Variant(std::int16_t{1}), Variant("Ana"), Variant::null(), Variant("CNOMINA")},
                        {Variant(std::int16_t{2}), Variant("Luis"), Variant("Gómez"), Variant("CNOMINA")}});
  // With the cursor on the second record, the recNo() check below shows that the export puts it
  // back after walking the rows.
  data_.next();
  exportText(data_, false, prompts_, log_, 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].defaultExtension, QStringLiteral("txt"));
  // The null APE_EMPL of the first row writes nothing after its tab, and the ó of Gómez takes the
  // two UTF-8 bytes C3 B3. ACT_USUA is left out because the second argument is false.
  EXPECT_EQ(written(), QByteArray("1\tAna\t\n2\tLuis\tG\xc3\xb3mez\n"));
  EXPECT_EQ(data_.recNo(), 2);  // back where it was
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].kind, QStringLiteral("TEXTO"));
  EXPECT_EQ(logged_[0].fields, (QStringList{"COD_EMPR", "NOM_EMPL", "APE_EMPL"}));
  EXPECT_EQ(logged_[0].company, 1);

  // The same target is written again, and the exact match shows that the first text is replaced,
  // not appended to.
  exportText(data_, true, prompts_, log_, 1);
  EXPECT_EQ(written(), QByteArray("1\tAna\t\tCNOMINA\n2\tLuis\tG\xc3\xb3mez\tCNOMINA\n"));
  // A field left empty in the middle gives two tabs in a row.
  EXPECT_TRUE(written().contains("Ana\t\tCNOMINA"));
}

TEST_F(PlainExportsTest, TheXmlPacketLoadsBackWithEveryValueEqual) {
  QString longMemo = QStringLiteral("línea uno\nlínea \"dos\" <&>\t");
  // The values sit where a conversion would show: 9007199254740993 is 2^53 + 1, which a double
  // can't hold, 0.1 has no exact binary form, and the blob carries a zero byte, hence its explicit
  // length 3. The time field holds a full date and time on 1899-12-30, day zero of Delphi dates.
  // The second row sets an empty text beside nulls.
  testing::fillDataSet(
      data_,
      {{QStringLiteral("COD_EMPR"), FieldType::SmallInt, 0, true, true},
       {QStringLiteral("NRO_CARN"), FieldType::Integer},
       {QStringLiteral("NUM_LARG"), FieldType::LargeInt},
       {QStringLiteral("NOM_EMPL"), FieldType::String, 60},
       {QStringLiteral("VAL_SOLI"), FieldType::Float},
       {QStringLiteral("VAL_CURR"), FieldType::Currency},
       {QStringLiteral("IND_IMPR"), FieldType::Boolean},
       {QStringLiteral("FEC_SOLI"), FieldType::Date},
       {QStringLiteral("HOR_SOLI"), FieldType::Time},
       {QStringLiteral("ACT_HORA"), FieldType::DateTime},
       {QStringLiteral("OBS_SOLI"), FieldType::Memo},
       {QStringLiteral("FOT_EMPL"), FieldType::Blob}},
      {{Variant(std::int16_t{-3}), Variant(std::int32_t{2147483647}), Variant(std::int64_t{9007199254740993}),
        Variant("Ñandú \"x\" & <y>"), Variant(0.1), Variant(db::Currency{-12345}), Variant(true),
        Variant(QDate(2024, 2, 29)), Variant(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 58, 7))),
        Variant(QDateTime(QDate(2024, 5, 1), QTime(14, 30, 0, 123))), Variant(longMemo),
        Variant(QByteArray("\0\x01\xff", 3))},
       {Variant(std::int16_t{1}), Variant::null(), Variant::null(), Variant(""), Variant::null(), Variant::null(),
        Variant(false), Variant::null(), Variant::null(), Variant::null(), Variant::null(), Variant::null()}});
  exportXml(data_, prompts_, log_, 1);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].defaultExtension, QStringLiteral("xml"));
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].kind, QStringLiteral("XML"));
  EXPECT_EQ(logged_[0].rows, 2);
  EXPECT_TRUE(written().contains("standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"));

  db::ClientDataSet loaded(QStringLiteral("Cargado"));
  db::loadFromXmlFile(loaded, target_);
  // Stops the test on a different count, as the loop below indexes both lists with the same c.
  ASSERT_EQ(loaded.fieldDefs().size(), data_.fieldDefs().size());
  for (std::size_t c = 0; c < data_.fieldDefs().size(); ++c) {
    SCOPED_TRACE(data_.fieldDefs()[c].name.toStdString());
    EXPECT_EQ(loaded.fieldDefs()[c].name, data_.fieldDefs()[c].name);
    EXPECT_EQ(loaded.fieldDefs()[c].type, data_.fieldDefs()[c].type);
    EXPECT_EQ(loaded.fieldDefs()[c].size, data_.fieldDefs()[c].size);
    EXPECT_EQ(loaded.fieldDefs()[c].required, data_.fieldDefs()[c].required);
    EXPECT_EQ(loaded.fieldDefs()[c].inKey, data_.fieldDefs()[c].inKey);
  }
  const db::DataPacket before = data_.packet();
  const db::DataPacket after = loaded.packet();
  ASSERT_EQ(after.rows.size(), before.rows.size());
  for (std::size_t r = 0; r < before.rows.size(); ++r) {
    for (std::size_t c = 0; c < before.fields.size(); ++c) {
      SCOPED_TRACE(before.fields[c].name.toStdString() + " row " + std::to_string(r));
      const Variant& a = before.rows[r][c];
      const Variant& b = after.rows[r][c];
      // An empty text is a value, not a null.
      EXPECT_EQ(a.isNull(), b.isNull());
      if (!a.isNull()) {
        EXPECT_TRUE(a.sameValue(b)) << a.toDisplayString().toStdString() << " / " << b.toDisplayString().toStdString();
      }
    }
  }
}

TEST_F(PlainExportsTest, ATextThatIsNoDataPacketIsRefused) {
  // Three refusals: no text at all, XML with another root, and a well-formed packet whose i4 field
  // holds x, which is no integer.
  for (const char* text : {"", "<otro/>",
                           "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"
                           "</FIELDS></METADATA><ROWDATA><ROW A=\"x\"/></ROWDATA></DATAPACKET>"}) {
    SCOPED_TRACE(text);
    EXPECT_THROW(db::dataPacketFromXml(QByteArray(text)), Exception);
  }
}

}  // namespace
}  // namespace zentio::exporting
