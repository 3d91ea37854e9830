// The reports' own queries without a server: the default-database stack, the statement's parameters kept by name,
// the parameters' values from their expressions, and the queries of a template as JSON.

#include "export/dynreport/tnvfrxdataset.h"

#include "data/sdcomconnection.h"
#include "report/report_engine.h"
#include "report/template_json.h"
#include "report/ui/query_editor.h"

#include <gtest/gtest.h>

namespace zentio::dynreport {
namespace {

TEST(TNvFrxDataSetTest, TheDefaultDatabaseIsTheNewestComponentsStillAliveAndANamedOneWins) {
  data::SDCOMConnection first, second, named;
  TNvFrxDataSet query(QStringLiteral("QryUno"));
  EXPECT_FALSE(query.connected());
  TNvFrxDBComponents outer;
  outer.DefaultDatabase = &first;
  query.setDatabase(QString());
  EXPECT_EQ(query.Database(), &first);
  {
    TNvFrxDBComponents inner;
    inner.DefaultDatabase = &second;
    inner.connections = {{QStringLiteral("Otra"), &named}};
    query.setDatabase(QString());
    EXPECT_EQ(query.Database(), &second);
    query.setDatabase(QStringLiteral("Otra"));
    EXPECT_EQ(query.Database(), &named);
    EXPECT_EQ(query.dataSet().remoteServer(), &named);
    // The chosen connection goes away: the query falls back to the default.
    query.connectionRemoved(&named);
    EXPECT_EQ(query.Database(), &second);
    query.setDatabase(QStringLiteral("Desconocida"));
    EXPECT_EQ(query.Database(), &second);
  }
  // The newest one went: the one before it is the default again.
  query.setDatabase(QString());
  EXPECT_EQ(query.Database(), &first);
  EXPECT_TRUE(query.connected());
}

TEST(TNvFrxDataSetTest, ParametersFollowTheStatementAndTakeTheirExpressionsValues) {
  TNvFrxDataSet query(QStringLiteral("QryEmpl"));
  query.setSQL({QStringLiteral("SELECT * FROM BI_EMPLE"),
                QStringLiteral("WHERE COD_EMPR = :P_EMPR AND NOM_EMPL LIKE :P_NOMBRE")});
  ASSERT_EQ(query.Params().size(), 2u);
  query.Params()[0].type = db::FieldType::SmallInt;
  query.Params()[0].expression = QStringLiteral("1 + 1");
  query.Params()[1].expression = QStringLiteral("'A' + '%'");
  // A changed statement keeps what the parameters it still has were given.
  query.setSQL({QStringLiteral("SELECT * FROM BI_EMPLE WHERE COD_EMPR = :P_EMPR AND FEC_NACI > :P_FECHA")});
  ASSERT_EQ(query.Params().size(), 2u);
  EXPECT_EQ(query.Params()[0].expression, QStringLiteral("1 + 1"));
  EXPECT_EQ(query.Params()[1].name, QStringLiteral("P_FECHA"));
  query.Params()[1].type = db::FieldType::Date;
  query.Params()[1].expression = QStringLiteral("[DATE]");

  report::Report empty;
  report::ReportEngine engine(empty);
  // Loading or designing evaluates nothing.
  query.prepareParams(&engine, /*designing=*/true);
  EXPECT_TRUE(query.dataSet().paramByName(QStringLiteral("P_EMPR")).isNull());
  query.prepareParams(&engine, false);
  EXPECT_EQ(query.dataSet().paramByName(QStringLiteral("P_EMPR")).asString(), QStringLiteral("2"));
  EXPECT_EQ(query.dataSet().paramByName(QStringLiteral("P_EMPR")).dataType(), db::FieldType::SmallInt);
  // Dates go unchanged, the others as their text.
  EXPECT_EQ(query.dataSet().paramByName(QStringLiteral("P_FECHA")).value().toDateTime().date(), QDate::currentDate());
  EXPECT_EQ(query.designFields(), QStringList());
}

TEST(TNvFrxDataSetTest, AQueryOfTheTemplateRoundTripsAndTheEditorFindsItsParameters) {
  report::Report report;
  report.queries.push_back(
      {QStringLiteral("QryEmpl"),
       {QStringLiteral("SELECT NOM_EMPL FROM BI_EMPLE"), QStringLiteral("WHERE COD_EMPR = :P_EMPR")},
       QStringLiteral("DCOMCnction"),
       {{QStringLiteral("P_EMPR"), db::FieldType::SmallInt, QStringLiteral("[gSmCodEmpr]"), {}}}});
  const report::Report back = report::loadReport(report::saveReport(report));
  ASSERT_EQ(back.queries.size(), 1u);
  EXPECT_EQ(back.queries[0].sql, report.queries[0].sql);
  EXPECT_EQ(back.queries[0].database, QStringLiteral("DCOMCnction"));
  ASSERT_EQ(back.queries[0].params.size(), 1u);
  EXPECT_EQ(back.queries[0].params[0].type, db::FieldType::SmallInt);
  EXPECT_EQ(back.queries[0].params[0].expression, QStringLiteral("[gSmCodEmpr]"));
  const std::pair<const char*, QStringList> statements[] = {
      {"SELECT * FROM T WHERE A = :A AND B = :b AND C = :A", {"A", "b"}},
      {"SELECT ':NO', \":NADA\" FROM T WHERE X::TEXT = :SI", {"SI"}},
      {"SELECT 1 FROM T WHERE A := 1", {}}};
  for (const auto& [statement, names] : statements) {
    SCOPED_TRACE(statement);
    EXPECT_EQ(report::statementParameters(QString::fromLatin1(statement)), names);
  }
}

}  // namespace
}  // namespace zentio::dynreport
