// Which fields the export dialogs offer to each user type, and which the text export writes.

#include "export/export_fields.h"

#include "local_records.h"

#include <gtest/gtest.h>

namespace zentio::exporting {
namespace {

using db::FieldType;

// Builds a record-less local dataset whose columns each stand for one case of the field rules:
// plain stored fields, a blob, a memo, a hidden field, three audit fields and a calculated one.
// The tests pass it to the field-choosing functions and compare the names that come back, order
// included.
class ExportFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::fillDataSet(data_,
                         {{QStringLiteral("COD_EMPL"), FieldType::Float},
                          {QStringLiteral("NOM_EMPL"), FieldType::String, 60},
                          {QStringLiteral("CAS_CONT"), FieldType::Integer},
                          {QStringLiteral("FOT_EMPL"), FieldType::Blob},
                          {QStringLiteral("OBS_SOLI"), FieldType::Memo},
                          {QStringLiteral("OCULTO"), FieldType::String, 5},
                          {QStringLiteral("act_usua"), FieldType::String, 30},
                          {QStringLiteral("ACT_HORA"), FieldType::DateTime},
                          {QStringLiteral("ACT_ESTA"), FieldType::String, 1}},
                         {}, [](db::ClientDataSet& d) {
                           // The calculated field is added in the callback because `fillDataSet`
                           // runs it after the column definitions are set and before
                           // `createDataSet()`.
                           d.addField(QStringLiteral("DtfNombre"), FieldType::String, 40, db::FieldKind::Calculated);
                         });
    data_.fieldByName(QStringLiteral("OCULTO")).setVisible(false);
  }
  QStringList names(const std::vector<db::Field*>& fields) { return fieldNames(fields); }

  db::ClientDataSet data_{QStringLiteral("QryNmVorel")};
};

TEST_F(ExportFieldsTest, EachUserTypeIsOfferedItsFieldsInDatasetOrder) {
  // The blob FOT_EMPL and the hidden OCULTO are in neither list, while the memo OBS_SOLI is in
  // both. The lower-case act_usua checks that audit fields are recognised whatever their case: it
  // must be missing from `keepers`.
  const QStringList all = {"COD_EMPL", "NOM_EMPL", "CAS_CONT", "OBS_SOLI", "act_usua", "ACT_HORA", "ACT_ESTA"};
  const QStringList keepers = {"COD_EMPL", "NOM_EMPL", "CAS_CONT", "OBS_SOLI"};
  struct Case {
    const char* type;
    QStringList spreadsheet;
  } cases[] = {{"A", all + QStringList{"DtfNombre"}},
               {"C", keepers + QStringList{"DtfNombre"}},
               {"D", keepers + QStringList{"DtfNombre"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(names(offeredFields(data_, QString::fromLatin1(c.type), ExportTarget::Spreadsheet)), c.spreadsheet);
    // The database file takes no calculated field.
    QStringList file = c.spreadsheet;
    file.removeAll(QStringLiteral("DtfNombre"));
    EXPECT_EQ(names(offeredFields(data_, QString::fromLatin1(c.type), ExportTarget::DatabaseFile)), file);
  }
}

// Two rules are held apart here: `eligibleForUser` depends on the user type, and `offeredFields`
// also drops what is hidden. Type A passes the first and still does not get the field from the
// second.
TEST_F(ExportFieldsTest, AHiddenContractCaseIsKeptFromTheRecordKeepersOnly) {
  data_.fieldByName(QStringLiteral("CAS_CONT")).setVisible(false);
  EXPECT_FALSE(eligibleForUser(data_.fieldByName(QStringLiteral("CAS_CONT")), QStringLiteral("C")));
  EXPECT_FALSE(eligibleForUser(data_.fieldByName(QStringLiteral("CAS_CONT")), QStringLiteral("D")));
  EXPECT_TRUE(eligibleForUser(data_.fieldByName(QStringLiteral("CAS_CONT")), QStringLiteral("A")));
  // Hidden, it is offered to nobody all the same.
  EXPECT_FALSE(names(offeredFields(data_, QStringLiteral("A"), ExportTarget::Spreadsheet)).contains("CAS_CONT"));
}

TEST_F(ExportFieldsTest, TheTextExportKeepsTheAuditFieldsForAuditorsAndNeverTakesCalculatedOnes) {
  // Unlike the dialogs, the text export takes the blob and the hidden field, so FOT_EMPL and
  // OCULTO belong in this list. DtfNombre is absent for auditors too.
  const QStringList stored = {"COD_EMPL", "NOM_EMPL", "CAS_CONT", "FOT_EMPL", "OBS_SOLI", "OCULTO"};
  EXPECT_EQ(names(textExportFields(data_, false)), stored);
  EXPECT_EQ(names(textExportFields(data_, true)), (stored + QStringList{"act_usua", "ACT_HORA", "ACT_ESTA"}));
}

}  // namespace
}  // namespace zentio::exporting
