// The rebuilt statements against a real in-process server on both engines: the plain form and every join form
// run and return the expected card requests of a small company with employees, contracts and requests.

#include "auth/users.h"
#include "qbe_test_support.h"

#include "support/error_message.h"

#include "data/data_server_fixture.h"
#include "data/sclientdataset.h"
#include "qbe/core/criteria_text.h"

#include <gtest/gtest.h>

#include <set>

namespace zentio::qbe::testing {
namespace {

// Drives the button end to end on each engine, from typed expressions to the rows that come back.
// SetUp fills the tables over a direct connection, logs ANA in, and chains the button to a dataset
// that opens through a provider forwarding to that login. A test calls start() first, so the base
// statement is open and known to the button, then press(), which scripts the dialog and clicks.
// Results are read from sent(), the last statement the provider saw, and from rows(), the records
// the dataset now holds.
class QbeServerTest : public data::testing::DataServerTest {
 protected:
  void SetUp() override {
    DataServerTest::SetUp();
    // A skip raised in the base SetUp only returns from that function, so it has to be checked
    // here before the connection is used.
    if (IsSkipped()) return;
    auto c = direct();
    for (const char* table : {"NM_CONTR", "BI_EMPLE"})
      c->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    // Ana: one active contract. Luis: one closed contract. Maria: a closed first contract and an active second
    // one, a request under each. Pedro works for company 2.
    for (const char* row : {"1, 101, 'ANA', 'GOMEZ', 'C', 'F'", "1, 102, 'LUIS', 'PEREZ', 'C', 'M'",
                            "1, 103, 'MARIA', 'RUIZ', 'C', 'F'", "2, 104, 'PEDRO', 'DIAZ', 'C', 'M'"}) {
      // The whole row text replaces %1, so each literal must follow the column order and carry its
      // own quotes.
      c->execute(QStringLiteral("INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, TIP_DOCU, SEX_EMPL) "
                                "VALUES (%1)")
                     .arg(QLatin1String(row)));
    }
    // Active contracts (A) have a GER post and cost centre 10, closed ones (I) an AUX post and 20.
    // A filter on post or centre therefore picks the same contracts as one on the status letter.
    for (const char* row :
         {"1, 101, 'C101', 'A', 'GER01', 10", "1, 102, 'C102', 'I', 'AUX02', 20", "1, 103, 'C103-1', 'I', 'AUX02', 20",
          "1, 103, 'C103-2', 'A', 'GER02', 10", "2, 104, 'C104', 'A', 'GER01', 10"}) {
      c->execute(QStringLiteral("INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, IND_ACTI, COD_CARG, COD_CCOS) "
                                "VALUES (%1)")
                     .arg(QLatin1String(row)));
    }
    // NRO_CONT ties each request to one contract: 103/1 belongs to the closed C103-1 and 103/2 to
    // the active C103-2. Four of the five rows are of company 1, the figure several tests count
    // on.
    for (const char* row : {"1, 101, 1, 'C101', 'ANA'", "1, 102, 1, 'C102', 'LUIS'", "1, 103, 1, 'C103-1', 'MARIA'",
                            "1, 103, 2, 'C103-2', 'MARIA'", "2, 104, 1, 'C104', 'PEDRO'"}) {
      c->execute(QStringLiteral("INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, TIP_REGI, COD_EMPR, COD_EMPL, "
                                "RMT_SOLI, NRO_CONT, NOM_EMPL) VALUES ('ADMIN', CURRENT_TIMESTAMP, 'A', 'E', %1)")
                     .arg(QLatin1String(row)));
    }
    connection_ = loggedIn(QStringLiteral("ANA"), QStringLiteral("all"));
    // Ana works for both companies, so that a query without a company reads the rows of each.
    c->execute(
        QStringLiteral("INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, NIT_EMPR) VALUES (2, 'DOS', "
                       "'Segunda', 900200)"));
    c->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('ANA', 2)"));
    server::grantRights(*c, QStringLiteral("ANA"), QStringLiteral("ZNmVorel"), 2, QStringLiteral("all"));
    provider_ = std::make_unique<ForwardingProvider>(*connection_);
    qry_.setProviderName(QStringLiteral("DtsPTemporal"));
    qry_.setRemoteServer(provider_.get());
    qbe_.setDataset(&qry_);
    qbe_.FCodEmpr = QStringLiteral("1");
  }

  // The base text carries no company condition. That comes from FCodEmpr when a statement is
  // built, so a test may change the company before start() or between presses.
  void start(const QString& base) {
    qry_.setCommandText(base);
    qry_.open();
    qbe_.Inicializar(false);
  }

  // Presses the button with the expressions typed into the named rows, the filters set, and accepts.
  void press(const std::map<QString, QString>& typed, const std::function<void(TQbeFiltros&)>& filters = {},
             const QStringList& ordering = {}) {
    // Captured by value, so the script does not depend on the caller's temporaries.
    scriptDialog(qbe_, [=](QbeDialogCall& call) {
      QStringList expressions;
      // Builds one expression per offered field in the same order, because asignarSQL takes the
      // two lists side by side. Fields not named in the map get an empty text and add no
      // condition. A key has to equal the offered name exactly, or its expression is not typed at
      // all.
      for (const TArCampos& c : call.campos) {
        const auto it = typed.find(c.lStNombCampo);
        expressions.append(it == typed.end() ? QString() : it->second);
      }
      QbeCriteriaInput input;
      input.clauswhere = call.clauswhere;
      // The prefix turns NOM_EMPL into NM_VOREL.NOM_EMPL. The join forms need it, since NM_CONTR
      // and BI_EMPLE also have columns such as COD_EMPL and a bare name would be ambiguous.
      input.tablePrefix = call.FStTabla.isEmpty() ? QString() : call.FStTabla + u'.';
      input.ordering = ordering;
      call.criterios += asignarSQL(call.campos, expressions, input);
      if (filters) filters(call.filtros);
      return true;
    });
    qbe_.Click();
  }

  // "EMPLOYEE/REQUEST" of every row, in row order.
  QStringList rows() {
    QStringList out;
    // Leaves the cursor at the end. The base statement must select both COD_EMPL and RMT_SOLI.
    for (qry_.first(); !qry_.eof(); qry_.next()) {
      out.append(QStringLiteral("%1/%2")
                     .arg(qry_.fieldByName(QStringLiteral("COD_EMPL")).asInteger())
                     .arg(qry_.fieldByName(QStringLiteral("RMT_SOLI")).asInteger()));
    }
    return out;
  }
  // For statements without an ordering, where the engines are free to return rows in any order.
  // Duplicates are folded too, so a test that cares about repeats compares rows() itself.
  static std::set<QString> asSet(const QStringList& l) { return {l.begin(), l.end()}; }
  QString sent() const { return provider_->opened.back(); }

  // Declaration order matters: members are destroyed in reverse, so the button goes before the
  // dataset it uses, the dataset before its provider, and the provider before the connection it
  // forwards to.
  std::unique_ptr<data::SDCOMConnection> connection_;
  std::unique_ptr<ForwardingProvider> provider_;
  data::SClientDataSet qry_{QStringLiteral("QryNmVorel")};
  TZSDBQbe qbe_;
};

const QString kCards = QStringLiteral("SELECT * FROM NM_VOREL");
// Leaves NRO_CONT out of the select list. The button then cannot match a request to its contract
// and falls back to matching by employee.
const QString kCardsWithoutContract = QStringLiteral("SELECT COD_EMPR, COD_EMPL, RMT_SOLI, NOM_EMPL FROM NM_VOREL");

// Only Maria matches MAR%, and the descending order puts her request 2 before 1, so the rows are
// compared as a list.
TEST_P(QbeServerTest, PlainFormWithCompanyCriteriaAndOrdering) {
  start(kCards);
  press({{QStringLiteral("NOM_EMPL"), QStringLiteral("MAR%")}}, {}, {QStringLiteral("RMT_SOLI - DESC")});
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 1 and (UPPER(NM_VOREL.NOM_EMPL) like "
                                   "UPPER('MAR%')) order by NM_VOREL.RMT_SOLI DESC\r\n"));
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("103/2"), QStringLiteral("103/1")}));
}

TEST_P(QbeServerTest, WithoutCompanyEveryCompanysRows) {
  // Company 0 adds no company condition, so >= 103 reaches Pedro's request in company 2 as well as
  // Maria's two.
  qbe_.FCodEmpr = QStringLiteral("0");
  start(kCards);
  press({{QStringLiteral("COD_EMPL"), QStringLiteral(">= 103")}});
  EXPECT_EQ(asSet(rows()),
            (std::set<QString>{QStringLiteral("103/1"), QStringLiteral("103/2"), QStringLiteral("104/1")}));
}

// Joined on the contract number, each request follows its own contract: Maria's 103/2 stays and
// her 103/1 drops out, as does Luis, whose one contract is closed.
TEST_P(QbeServerTest, ActiveContractsMatchedByContractNumber) {
  start(kCards);
  press({}, [](TQbeFiltros& f) { f.FStValorIndicador = QStringLiteral("A"); });
  EXPECT_TRUE(sent().startsWith(QStringLiteral("SELECT NM_VOREL.* FROM NM_VOREL, NM_CONTR  WHERE")));
  EXPECT_EQ(asSet(rows()), (std::set<QString>{QStringLiteral("101/1"), QStringLiteral("103/2")}));
}

TEST_P(QbeServerTest, InactiveContractsOfTheEmployeeWithoutContractNumber) {
  start(kCardsWithoutContract);
  // Luis also has a closed contract, so only the typed criterion removes him. This shows that
  // criteria and status filter apply together around the subquery.
  press({{QStringLiteral("NOM_EMPL"), QStringLiteral("<> 'LUIS'")}},
        [](TQbeFiltros& f) { f.FStValorIndicador = QStringLiteral("I"); });
  EXPECT_TRUE(sent().contains(QStringLiteral(".COD_EMPL IN ( SELECT DISTINCT NM_VOREL.COD_EMPL")));
  // Maria has a closed contract: both her requests, whichever contract they were made under.
  EXPECT_EQ(asSet(rows()), (std::set<QString>{QStringLiteral("103/1"), QStringLiteral("103/2")}));
}

TEST_P(QbeServerTest, ContractValues) {
  start(kCards);
  press({}, [](TQbeFiltros& f) {
    f.FBoFiltroAdicionalContr = true;
    // Lower case on purpose: the comparison ignores case, so ger% finds GER01 and GER02.
    f.contrato[0] = QStringLiteral("ger%");  // COD_CARG
    f.contrato[1] = QStringLiteral("10");    // COD_CCOS
  });
  EXPECT_EQ(asSet(rows()), (std::set<QString>{QStringLiteral("101/1"), QStringLiteral("103/2")}));
  press({}, [](TQbeFiltros& f) {
    f.FBoFiltroAdicionalContr = true;
    // The filters of the previous press come back in the next dialog. Without clearing the post,
    // ger% would be combined with > 10 and match nothing, as the GER contracts are all in centre
    // 10.
    f.contrato[0].clear();
    f.contrato[1] = QStringLiteral("> 10");
  });
  EXPECT_EQ(asSet(rows()), (std::set<QString>{QStringLiteral("102/1"), QStringLiteral("103/1")}));
}

TEST_P(QbeServerTest, BiodataWithAndWithoutCompany) {
  start(kCardsWithoutContract);
  press({}, [](TQbeFiltros& f) {
    f.FBoFiltroAdicionalEmple = true;
    f.biodata[1] = QStringLiteral("%E%");  // APE_EMPL: GOMEZ, PEREZ
  });
  EXPECT_EQ(asSet(rows()), (std::set<QString>{QStringLiteral("101/1"), QStringLiteral("102/1")}));
  // Changing the company between presses is enough; the next statement is built without the
  // condition and Pedro is found.
  qbe_.FCodEmpr = QStringLiteral("0");
  press({}, [](TQbeFiltros& f) {
    f.FBoFiltroAdicionalEmple = true;
    f.biodata[1] = QStringLiteral("D%");  // DIAZ, of company 2
  });
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("104/1")}));
}

TEST_P(QbeServerTest, ContractsBiodataAndStatusTogether) {
  start(kCards);
  press({{QStringLiteral("RMT_SOLI"), QStringLiteral("2")}}, [](TQbeFiltros& f) {
    // Both letters let active and closed contracts pass. Centre 10 then leaves 101/1 and 103/2,
    // both of women, and the typed request number 2 leaves 103/2.
    f.FStValorIndicador = QStringLiteral("AI");
    f.FBoFiltroAdicionalContr = true;
    f.contrato[1] = QStringLiteral("10");
    f.FBoFiltroAdicionalEmple = true;
    f.biodata[4] = QStringLiteral("F");  // SEX_EMPL
  });
  EXPECT_EQ(rows(), (QStringList{QStringLiteral("103/2")}));
}

TEST_P(QbeServerTest, ServerErrorNamesTheStatement) {
  start(kCards);
  zentio::support::errorMessage<Exception>(
      [&] { qbe_.Zquery(QStringLiteral(" and (NOM_EMPX = 1)")); },
      [&](const Exception& e) {
        // Only the end is compared, because the text before it is the engine's own error and
        // differs between the two.
        EXPECT_TRUE(e.message().endsWith(QStringLiteral(
            "\rCriterio de Busqueda :\rSELECT * FROM NM_VOREL WHERE COD_EMPR = 1 and (NOM_EMPX = 1)\r\n")))
            << e.message().toStdString();
      });
  EXPECT_FALSE(qry_.active());
  // A failed statement must not stick: with no criteria the button goes back to the base and
  // company 1, which has four rows.
  qbe_.Zquery(QString());
  EXPECT_EQ(rows().size(), 4);
}

// A criterion typed to end the statement never reaches the server as SQL.
TEST_P(QbeServerTest, TypedStatementsStayText) {
  start(kCards);
  // Quoted as text: no name reads like that.
  press({{QStringLiteral("NOM_EMPL"), QStringLiteral("ANA' OR 'X'='X")}});
  EXPECT_TRUE(rows().isEmpty());
  // Raw SQL text that would leave its condition, or end the statement: the row is left out.
  for (const QString& typed :
       {QStringLiteral("101) OR (1=1"), QStringLiteral("101; VACUUM"), QStringLiteral("= 101 --")}) {
    // COD_EMPL is numeric, so its text would go into the SQL unquoted. The first would close the
    // condition's parenthesis and add an OR beside the company condition, the last would comment
    // out what follows. With the row left out, only the company condition remains.
    press({{QStringLiteral("COD_EMPL"), typed}});
    EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 1\r\n"));
    EXPECT_EQ(rows().size(), 4);
  }
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM NM_VOREL")), 5);
}

// The preview's statement is the one the press then opens, and its count is the rows the dataset then holds.
TEST_P(QbeServerTest, ThePreviewCountsWhatThePressThenOpens) {
  struct Case {
    const char* name;
    std::map<QString, QString> typed;
    std::function<void(TQbeFiltros&)> filters;
    QStringList ordering;
  };
  // Filters are kept between presses, so a later case can run on top of an earlier one's filters.
  // The checks still hold because they compare the preview with the opened result instead of fixed
  // row counts.
  const std::vector<Case> cases = {
      {"Plain", {{QStringLiteral("NOM_EMPL"), QStringLiteral("MAR%")}}, {}, {QStringLiteral("RMT_SOLI - DESC")}},
      {"Nothing", {}, {}, {}},
      {"Status", {}, [](TQbeFiltros& f) { f.FStValorIndicador = QStringLiteral("A"); }, {}},
      {"Contracts",
       {{QStringLiteral("RMT_SOLI"), QStringLiteral("1")}},
       [](TQbeFiltros& f) {
         f.FBoFiltroAdicionalContr = true;
         f.contrato[1] = QStringLiteral("> 10");
       },
       {}},
      {"NoneMatch", {{QStringLiteral("NOM_EMPL"), QStringLiteral("NADIE")}}, {}, {}},
  };
  start(kCards);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QString preview;
    db::RowCount counted;
    // Captured by reference to bring the preview and count out; the locals are still alive because
    // Click() runs the script within the same iteration.
    scriptDialog(qbe_, [&](QbeDialogCall& call) {
      QStringList expressions;
      for (const TArCampos& f : call.campos) {
        const auto it = c.typed.find(f.lStNombCampo);
        expressions.append(it == c.typed.end() ? QString() : it->second);
      }
      QbeCriteriaInput input;
      input.clauswhere = call.clauswhere;
      input.tablePrefix = call.FStTabla.isEmpty() ? QString() : call.FStTabla + u'.';
      input.ordering = c.ordering;
      call.criterios += asignarSQL(call.campos, expressions, input);
      if (c.filters) c.filters(call.filtros);
      // Asked for after the filters are set, since they decide between the plain and the join
      // form.
      preview = call.statementFor(call.criterios, call.filtros);
      EXPECT_TRUE(call.countRows);
      counted = call.countRows(preview);
      return true;
    });
    qbe_.Click();
    // Trimmed because the text sent ends in a line break.
    EXPECT_EQ(preview.trimmed(), sent().trimmed());
    EXPECT_EQ(counted.outcome, db::RowCount::Outcome::Counted) << counted.message.toStdString();
    EXPECT_EQ(counted.rows, rows().size());
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, QbeServerTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

class QbeCountTest : public QbeServerTest {
 protected:
  // Set in the constructor, which runs before SetUp, so the limit is in place before the fixture
  // is set up.
  QbeCountTest() { countTimeoutMs_ = 300; }
};

// A count runs under the open's rules: the same refusals, and a time limit of its own after which it says so.
TEST_P(QbeCountTest, UnderTheOpensRulesAndItsOwnTimeLimit) {
  const db::RowCounter counter = provider_->rowCounter(QStringLiteral("DtsPTemporal"), {});
  ASSERT_TRUE(counter);
  db::RowCount answer = counter(QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 1"));
  EXPECT_EQ(answer.outcome, db::RowCount::Outcome::Counted) << answer.message.toStdString();
  EXPECT_EQ(answer.rows, 4);
  // The recursion has no end condition, so only the time limit can stop it. The outcome must be
  // TooSlow, distinct from the Failed of a refused statement.
  answer = counter(QStringLiteral("WITH RECURSIVE R(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM R) SELECT I FROM R"));
  EXPECT_EQ(answer.outcome, db::RowCount::Outcome::TooSlow) << answer.message.toStdString();
  // The server's own tables stay unread, as they do for an open.
  answer = counter(QStringLiteral("SELECT * FROM ZN_SESION"));
  EXPECT_EQ(answer.outcome, db::RowCount::Outcome::Failed);
  EXPECT_FALSE(answer.message.isEmpty());
  answer = counter(QStringLiteral("DELETE FROM NM_VOREL"));
  EXPECT_EQ(answer.outcome, db::RowCount::Outcome::Failed);
  // All five rows are still there, so the DELETE was refused and not run.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM NM_VOREL")), 5);
  // A user without the consult right counts nothing.
  auto stranger = loggedIn(QStringLiteral("LUIS"), QStringLiteral("none"));
  answer = stranger->rowCounter(QStringLiteral("DtsPTemporal"), {})(QStringLiteral("SELECT * FROM NM_VOREL"));
  EXPECT_EQ(answer.outcome, db::RowCount::Outcome::Failed);
  EXPECT_EQ(answer.message, QStringLiteral("Usuario No Tiene Permiso De Consulta"));
}

// A derived suite does not inherit the instantiation of its parent; without this one its test
// would not run on either engine.
INSTANTIATE_TEST_SUITE_P(Engines, QbeCountTest,
                         ::testing::Values(server::testing::TestEngine::Sqlite, server::testing::TestEngine::Postgres),
                         [](const auto& row) { return server::testing::engineName(row.param); });

}  // namespace
}  // namespace zentio::qbe::testing
