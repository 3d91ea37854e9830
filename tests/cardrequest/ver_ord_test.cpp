// VerOrd on the request dataset of a data module logged in to the demo server: the order a report needs goes
// into the statement once, replacing the query's own lower-case order, and the requests come back in it.

#include "cardrequest_fixture.h"

#include "cardrequest/ver_ord.h"
#include "ui/services/application.h"

#include <algorithm>
#include <utility>

namespace zentio::cardrequest::testing {
namespace {

const QString kOrder = QStringLiteral(" ORDER BY COD_EMPL, RMT_SOLI");

class VerOrdTest : public CardRequestTest {
 protected:
  void SetUp() override {
    CardRequestTest::SetUp();
    if (IsSkipped()) return;
    // Two requests of one person that every name order puts last and the identification order first.
    for (int request : {901, 900})
      execute(QStringLiteral("INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, TIP_REGI, TIP_DOCU, "
                             "NRO_CONT, COD_EMPL, NOM_EMPL, APE_EMPL, GRU_SANG, FAC_SANG, NOM_EMPR, MOT_SOLI, "
                             "RMT_SOLI, TIP_CARN, FUE_IMPR) VALUES ('DEMO', CURRENT_TIMESTAMP, 'A', 1, 'X', 'C', "
                             "'0', 1, 'ZZ ZULMA', 'ZAPATA', 'O', 'RH+', 'PROVEEDORES UNIDOS LTDA', 'Visita', %1, "
                             "'X', 'N')")
                  .arg(request));
    base = statement();
    dtm().QryNmVorel.AfterOpen = [this](db::DataSet&) { ++opened; };
  }

  void TearDown() override {
    if (session_.dtm) dtm().QryNmVorel.AfterOpen = nullptr;
    CardRequestTest::TearDown();
  }

  QStringList statement() { return dtm().QryNmVorel.sql().lines(); }

  // The requests as the dataset holds them: identification and request number.
  std::vector<std::pair<double, int>> rows() {
    std::vector<std::pair<double, int>> result;
    db::DataSet& requests = dtm().QryNmVorel;
    for (requests.first(); !requests.eof(); requests.next())
      result.emplace_back(requests.fieldByName(QStringLiteral("COD_EMPL")).asFloat(),
                          requests.fieldByName(QStringLiteral("RMT_SOLI")).asInteger());
    return result;
  }

  // The data module's request statement, which has no condition or order of its own.
  QStringList base;
  int opened = 0;
};

TEST_P(VerOrdTest, TheOrderReplacesALowerCaseOrderOrEndsTheStatementAndReopens) {
  struct Case {
    const char* name;
    QString orderLine;     // the statement's last line before; empty: none
    QString expectedLast;  // the statement's last line after
    bool reopened;
  };
  const QString where = QStringLiteral("WHERE COD_EMPR = 1");
  const Case cases[] = {
      {"no order", {}, kOrder, true},
      {"lower-case order on its own line", QStringLiteral("order by NOM_EMPL"), kOrder, true},
      {"lower-case order after the criteria", QStringLiteral(" AND 1=1 order by NOM_EMPL DESC"),
       QStringLiteral(" AND 1=1 ") + kOrder, true},
      {"order already there", kOrder, kOrder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dtm().QryNmVorel.setSQL(data::StringList(base));
    openRequests(dtm(), c.orderLine);
    QStringList expected = statement();
    if (c.orderLine.isEmpty())
      expected << c.expectedLast;
    else
      expected.last() = c.expectedLast;
    ASSERT_TRUE(dtm().QryNmVorel.locate(QStringLiteral("RMT_SOLI"), db::Variant(std::int32_t{3})));
    opened = 0;

    VerOrd(kOrder, dtm().QryNmVorel);

    EXPECT_EQ(statement(), expected);
    EXPECT_TRUE(statement().contains(where));
    EXPECT_TRUE(dtm().QryNmVorel.active());
    EXPECT_EQ(opened, c.reopened ? 1 : 0);
    // Left alone, the dataset stays on the request it was on.
    if (!c.reopened) {
      EXPECT_EQ(dtm().QryNmVorel.fieldByName(QStringLiteral("RMT_SOLI")).asInteger(), 3);
    }
  }
}

TEST_P(VerOrdTest, ASecondRunFindsTheOrderAndAddsNoOther) {
  openRequests(dtm(), QStringLiteral("order by NOM_EMPL"));
  VerOrd(kOrder, dtm().QryNmVorel);
  const QStringList first = statement();
  opened = 0;
  VerOrd(kOrder, dtm().QryNmVorel);
  EXPECT_EQ(statement(), first);
  EXPECT_EQ(opened, 0);
  EXPECT_EQ(dtm().QryNmVorel.commandText().count(QStringLiteral("ORDER BY"), Qt::CaseInsensitive), 1);
}

TEST_P(VerOrdTest, TheRequestsComeBackByIdentificationAndRequestNumber) {
  openRequests(dtm(), QStringLiteral("order by NOM_EMPL"));
  const auto byName = rows();
  ASSERT_EQ(byName.size(), 6u);
  ASSERT_EQ(byName.back().first, 1) << "the name order puts the added person last";

  VerOrd(kOrder, dtm().QryNmVorel);

  const auto ordered = rows();
  EXPECT_TRUE(std::is_sorted(ordered.begin(), ordered.end()));
  EXPECT_TRUE(std::is_permutation(ordered.begin(), ordered.end(), byName.begin(), byName.end()));
  ASSERT_EQ(ordered.size(), 6u);
  EXPECT_EQ(ordered[0], std::make_pair(1.0, 900));
  EXPECT_EQ(ordered[1], std::make_pair(1.0, 901));
}

CARDREQUEST_BOTH_ENGINES(VerOrdTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
