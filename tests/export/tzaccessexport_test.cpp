// The database-file export: the table text, the values as python3's sqlite3 reads them back, and a cancelled
// dialog that writes nothing.

#include "export/tzaccessexport.h"

#include "file_readers.h"
#include "local_records.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zentio::exporting {
namespace {

using db::FieldType;
using db::Variant;

// Exports a small dataset to a database file and reads it back as SQLite, the format of the
// content despite the .accdb name of the target. SetUp connects writer_ to data_, answers the file
// question with target_ and records questions, waiting texts and log entries. Each test then
// chooses the fields in Campos and either asks for the CREATE TABLE text alone or runs the whole
// export. The field types decide which columns exist, and the rows, the table text and the log
// entry have to agree on that choice.
class AccessExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    writer_.Dataset = &data_;
    writer_.Prompts.saveFile = [this](const SaveFileQuestion& question) -> std::optional<QString> {
      asked_.push_back(question);
      return target_;
    };
    writer_.Prompts.showWaiting = [this](const QString& text) { waiting_ << text; };
    writer_.Prompts.closeWaiting = [this] { waiting_ << QStringLiteral("closed"); };
    writer_.Log = [this](const ExportRecord& record) { logged_.push_back(record); };
    // The second row covers the empty cases: nulls, and 1899-12-30 00:00 in ACT_HORA, which is day
    // zero of Delphi dates.
    testing::fillDataSet(
        data_,
        {{QStringLiteral("COD_EMPR"), FieldType::SmallInt},
         {QStringLiteral("NOM_EMPL"), FieldType::String, 60},
         {QStringLiteral("ACT_HORA"), FieldType::DateTime},
         {QStringLiteral("VAL_SOLI"), FieldType::Float},
         {QStringLiteral("IND_IMPR"), FieldType::Boolean},
         {QStringLiteral("VAL_CURR"), FieldType::Currency},
         {QStringLiteral("OBS_SOLI"), FieldType::Memo},
         {QStringLiteral("FOT_EMPL"), FieldType::Blob}},
        {{Variant(std::int16_t{1}), Variant("Ana"), Variant(QDateTime(QDate(2024, 5, 1), QTime(9, 5))), Variant(2.25),
          Variant(true), Variant(db::Currency{15000}), Variant("007"), Variant(QByteArray("\x89PNG", 4))},
         {Variant(std::int16_t{1}), Variant::null(), Variant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
          Variant::null(), Variant(false), Variant::null(), Variant::null(), Variant::null()}},
        [](db::ClientDataSet& d) {
          // A calculated field, there to show that createTableText passes over it even when Campos
          // names it.
          d.addField(QStringLiteral("DtfNombre"), FieldType::String, 40, db::FieldKind::Calculated);
        });
  }

  QTemporaryDir dir_;
  // Needs dir_ declared before it, as its path is made during construction.
  QString target_ = dir_.filePath(QStringLiteral("solicitudes.accdb"));
  db::ClientDataSet data_{QStringLiteral("QryNmVorel")};
  TZAccessExport writer_;
  std::vector<SaveFileQuestion> asked_;
  QStringList waiting_;
  std::vector<ExportRecord> logged_;
};

TEST_F(AccessExportTest, TheTableTextFollowsTheFieldTypes) {
  writer_.Campos = {QStringLiteral("COD_EMPR"), QStringLiteral("NOM_EMPL"), QStringLiteral("ACT_HORA")};
  // The declared String size, 60, becomes the length of the VARCHAR, and the table takes the
  // dataset's name.
  EXPECT_EQ(writer_.createTableText(),
            QStringLiteral("CREATE TABLE QryNmVorel (COD_EMPR SMALLINT,NOM_EMPL VARCHAR (60),ACT_HORA DATETIME)"));
  // Booleans, currencies, calculated and unknown fields get no column.
  writer_.Campos = {QStringLiteral("IND_IMPR"), QStringLiteral("VAL_CURR"), QStringLiteral("DtfNombre"),
                    QStringLiteral("NO_EXISTE"), QStringLiteral("VAL_SOLI")};
  // Of the five names above VAL_SOLI alone gets a column, and the four skipped before it leave no
  // stray comma.
  EXPECT_EQ(writer_.createTableText(), QStringLiteral("CREATE TABLE QryNmVorel (VAL_SOLI DOUBLE)"));
}

TEST_F(AccessExportTest, TheFileHoldsTheTableAndTheValuesWithNullsAndZeroDates) {
  writer_.Campos = {QStringLiteral("COD_EMPR"), QStringLiteral("NOM_EMPL"), QStringLiteral("ACT_HORA"),
                    QStringLiteral("VAL_SOLI"), QStringLiteral("IND_IMPR"), QStringLiteral("OBS_SOLI"),
                    QStringLiteral("FOT_EMPL")};
  writer_.ExportarDataSet();
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0].filter, QStringLiteral("Base de Datos Microsoft Access 2007 - 2013 (*.accdb)|*.accdb|Base de "
                                             "Datos Microsoft Access 2002-2003 (*.mdb)|*.mdb"));
  EXPECT_EQ(asked_[0].defaultExtension, QStringLiteral("accdb"));
  EXPECT_EQ(waiting_,
            (QStringList{QStringLiteral("Exportando MS Access, espere por favor."), QStringLiteral("closed")}));
  ASSERT_EQ(logged_.size(), 1u);
  EXPECT_EQ(logged_[0].kind, QStringLiteral("ACCESS"));
  // The Boolean got no column and is not recorded as exported.
  EXPECT_EQ(logged_[0].fields, (QStringList{"COD_EMPR", "NOM_EMPL", "ACT_HORA", "VAL_SOLI", "OBS_SOLI", "FOT_EMPL"}));

  const QJsonObject file = testing::readSqlite(target_, QStringLiteral("QryNmVorel"));
  // The word TEXT after MEMO matters: SQLite gives a column text affinity when its declared type
  // contains TEXT, while MEMO alone would mean numeric affinity and turn 007 into 7.
  EXPECT_EQ(file[QStringLiteral("tables")].toObject()[QStringLiteral("QryNmVorel")].toString(),
            QStringLiteral("CREATE TABLE QryNmVorel (COD_EMPR SMALLINT,NOM_EMPL VARCHAR (60),ACT_HORA DATETIME,"
                           "VAL_SOLI DOUBLE,OBS_SOLI MEMO TEXT,FOT_EMPL LONGBINARY)"));
  const QJsonArray rows = file[QStringLiteral("rows")].toArray();
  ASSERT_EQ(rows.size(), 2);
  // Column numbers count the table's columns, not Campos: IND_IMPR has none, so OBS_SOLI is column
  // 4 and FOT_EMPL column 5.
  const auto value = [&](int row, int column) { return rows[row].toArray()[column].toObject(); };
  EXPECT_EQ(value(0, 0)[QStringLiteral("v")].toInt(), 1);
  EXPECT_EQ(value(0, 1)[QStringLiteral("v")].toString(), QStringLiteral("Ana"));
  EXPECT_EQ(value(0, 2)[QStringLiteral("v")].toString(), QStringLiteral("2024-05-01 09:05:00"));
  EXPECT_DOUBLE_EQ(value(0, 3)[QStringLiteral("v")].toDouble(), 2.25);
  // A memo keeps its text as written.
  EXPECT_EQ(value(0, 4)[QStringLiteral("type")].toString(), QStringLiteral("str"));
  EXPECT_EQ(value(0, 4)[QStringLiteral("v")].toString(), QStringLiteral("007"));
  // The blob is compared in base64, the form in which the reader hands over its bytes.
  EXPECT_EQ(value(0, 5)[QStringLiteral("v")].toString(), QString::fromLatin1(QByteArray("\x89PNG", 4).toBase64()));
  // A null text stays null, a zero date is empty, a null float is 0.
  EXPECT_EQ(value(1, 1)[QStringLiteral("type")].toString(), QStringLiteral("null"));
  EXPECT_EQ(value(1, 2)[QStringLiteral("type")].toString(), QStringLiteral("null"));
  EXPECT_EQ(value(1, 3)[QStringLiteral("type")].toString(), QStringLiteral("float"));
  EXPECT_DOUBLE_EQ(value(1, 3)[QStringLiteral("v")].toDouble(), 0.0);
  EXPECT_EQ(value(1, 4)[QStringLiteral("type")].toString(), QStringLiteral("null"));
}

TEST_F(AccessExportTest, ACancelledFileDialogExportsNothingAndShowsNoWaitingWindow) {
  writer_.Campos = {QStringLiteral("NOM_EMPL")};
  // An empty optional is the dialog's cancel; the export then returns without an error and never
  // gets to the waiting window or the log.
  writer_.Prompts.saveFile = [](const SaveFileQuestion&) { return std::optional<QString>(); };
  writer_.ExportarDataSet();
  EXPECT_TRUE(waiting_.isEmpty());
  EXPECT_TRUE(logged_.empty());
  EXPECT_FALSE(QFile::exists(target_));
}

TEST_F(AccessExportTest, AnUnusualColumnNameIsQuotedAndCannotChangeTheStatement) {
  // Put bare into the CREATE TABLE text, this name would close the column list at its bracket, end
  // the statement and start another; quoted, it is one column name.
  testing::fillDataSet(data_, {{QStringLiteral("X) ; DROP TABLE t; --"), FieldType::Integer}},
                       {{Variant(std::int32_t{5})}});
  writer_.Campos = {QStringLiteral("X) ; DROP TABLE t; --")};
  writer_.ExportarDataSet();
  const QJsonObject file = testing::readSqlite(target_, QStringLiteral("QryNmVorel"));
  // A single table under the dataset's name shows that the whole column name stayed inside one
  // statement.
  EXPECT_EQ(file[QStringLiteral("tables")].toObject().keys(), QStringList{QStringLiteral("QryNmVorel")});
  EXPECT_EQ(file[QStringLiteral("rows")].toArray()[0].toArray()[0].toObject()[QStringLiteral("v")].toInt(), 5);
}

}  // namespace
}  // namespace zentio::exporting
