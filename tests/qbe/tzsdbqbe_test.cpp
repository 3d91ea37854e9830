// The query-by-example button without a server: the statements it sends for the company, the dialog's criteria
// and the additional filters, the field list it offers, the state it keeps between presses and its errors.

#include "qbe_test_support.h"

#include "support/error_message.h"

#include "qbe/core/criteria_text.h"
#include "util/exceptions.h"

#include <gtest/gtest.h>

namespace zentio::qbe::testing {
namespace {

using db::FieldDef;
using db::FieldType;

// Checks the exact text the button sends, with a recording provider that answers opens from a
// prepared field packet instead of a database. A test opens a base statement with start(), scripts
// the next dialog through typeAndAccept, acceptFilters or scriptDialog, and then calls Click();
// some call Zquery directly with finished criteria. The button rebuilds the statement from the
// base it was initialized with and reopens the dataset, and sent() returns what arrived last.
// Since whole strings are compared, spacing and letter case in the expected statements count.
const QString kBase = QStringLiteral("SELECT * FROM NM_VOREL");

// A mix of types plus the columns the field list treats specially: company, GUID, blob and the
// ACT_ audit columns. Whether NRO_CONT is present decides how the join form matches contracts.
std::vector<FieldDef> cardColumns(bool withNroCont = true) {
  std::vector<FieldDef> f{
      {QStringLiteral("COD_EMPR"), FieldType::SmallInt},   {QStringLiteral("COD_EMPL"), FieldType::Float},
      {QStringLiteral("NOM_EMPL"), FieldType::String, 25}, {QStringLiteral("MOT_SOLI"), FieldType::Memo},
      {QStringLiteral("FEC_SOLI"), FieldType::DateTime},   {QStringLiteral("CAS_CONT"), FieldType::Integer},
      {QStringLiteral("ADJ_GUID"), FieldType::String, 36}, {QStringLiteral("FOT_EMPL"), FieldType::Blob},
      {QStringLiteral("ACT_USUA"), FieldType::String, 30}, {QStringLiteral("ACT_HORA"), FieldType::DateTime},
      {QStringLiteral("ACT_ESTA"), FieldType::String, 1}};
  // Position 2 puts it between COD_EMPL and NOM_EMPL, the place the field list test expects.
  if (withNroCont) f.insert(f.begin() + 2, FieldDef{QStringLiteral("NRO_CONT"), FieldType::String, 12});
  return f;
}

class QbeButtonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The packet must be filled before the dataset opens; tests that need other columns replace it
    // before start().
    provider_.packet.fields = cardColumns();
    qry_.setProviderName(QStringLiteral("DtsPTemporal"));
    qry_.setRemoteServer(&provider_);
    qbe_.setDataset(&qry_);
  }
  // The dataset is opened before Inicializar so its fields exist by then. The company may also be
  // changed later, as it is read when a statement is built.
  void start(const QString& base, const QString& company = QStringLiteral("5"), bool auditor = false) {
    qry_.setCommandText(base);
    qry_.open();
    qbe_.FCodEmpr = company;
    qbe_.Inicializar(auditor);
  }
  // A dialog that types `expression` into the row of `field` and accepts, building the criteria as the criteria
  // dialog does.
  void typeAndAccept(const QString& field, const QString& expression) {
    // The script runs in a later Click(), after the arguments passed in may be gone, so both are
    // captured by value.
    scriptDialog(qbe_, [field, expression, this](QbeDialogCall& call) {
      // Copied before the criteria are added, so lastCall_ shows what the button handed to the
      // dialog and not what came back.
      lastCall_ = call;
      // Matching by ending lets NOM_EMPL also find A.NOM_EMPL when the base has an alias. The
      // other rows keep the value the button handed over, as in a dialog the user only partly
      // edits.
      QStringList expressions;
      for (const TArCampos& c : call.campos)
        expressions.append(c.lStNombCampo.endsWith(field) ? expression : c.lStValoCampo);
      QbeCriteriaInput input;
      input.clauswhere = call.clauswhere;
      call.criterios += asignarSQL(call.campos, expressions, input);
      return true;
    });
  }
  QStringList offered() const {
    QStringList names;
    for (const TArCampos& c : qbe_.gArCampos()) names.append(c.lStNombCampo);
    return names;
  }
  QString sent() const { return provider_.opened.back(); }

  // Declared before the dataset and the button, so it is destroyed after both.
  RecordingProvider provider_;
  db::ClientDataSet qry_{QStringLiteral("QryNmVorel")};
  TZSDBQbe qbe_;
  QbeDialogCall lastCall_;
};

TEST_F(QbeButtonTest, CompanyConditionThenTheCriteriaContinuingIt) {
  start(kBase);
  typeAndAccept(QStringLiteral("NOM_EMPL"), QStringLiteral("ANA"));
  qbe_.Click();
  // 0 tells the dialog that the statement already has a WHERE, here the company condition, so the
  // criteria begin with "and".
  EXPECT_EQ(lastCall_.clauswhere, 0);
  EXPECT_EQ(sent(),
            QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 5 and (UPPER(NOM_EMPL) like UPPER('ANA'))"));
  EXPECT_TRUE(qry_.active());
}

TEST_F(QbeButtonTest, CompanyZeroLetsTheCriteriaOpenTheWhereClause) {
  start(kBase, QStringLiteral("0"));
  typeAndAccept(QStringLiteral("NOM_EMPL"), QStringLiteral("ANA"));
  qbe_.Click();
  // 1 means nothing has opened the WHERE yet, as company 0 adds no condition, so the criteria
  // begin with "where".
  EXPECT_EQ(lastCall_.clauswhere, 1);
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL where  (UPPER(NOM_EMPL) like UPPER('ANA'))"));
}

TEST_F(QbeButtonTest, BaseWithItsOwnWhereContinuesWithAnd) {
  // Tag 1 marks a base that brings its own WHERE. Criteria and company condition then both
  // continue it with AND, and the base's trailing line break is dropped before they are added.
  qbe_.setTag(1);
  start(QStringLiteral("SELECT * FROM NM_VOREL WHERE TIP_REGI = 'E'\r\n"), QString());
  typeAndAccept(QStringLiteral("COD_EMPL"), QStringLiteral("7"));
  qbe_.Click();
  EXPECT_EQ(lastCall_.clauswhere, 0);
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE TIP_REGI = 'E' and (COD_EMPL=7)"));
  // The new company takes effect on the next statement without another Inicializar, and is placed
  // before the given criteria.
  qbe_.FCodEmpr = QStringLiteral("5");
  qbe_.Zquery(QStringLiteral(" AND 1=0"));
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE TIP_REGI = 'E' AND COD_EMPR = 5 AND 1=0"));
}

TEST_F(QbeButtonTest, AliasQualifiesFieldsAndCompany) {
  // The alias replaces the table name throughout: in the offered fields, in the criteria built
  // from them and in the company condition, which becomes A.COD_EMPR = 5.
  start(QStringLiteral("SELECT A.* FROM NM_VOREL A"));
  typeAndAccept(QStringLiteral("NOM_EMPL"), QStringLiteral("ANA"));
  qbe_.Click();
  EXPECT_EQ(qbe_.GStTabEmpr(), QStringLiteral("A"));
  EXPECT_TRUE(qbe_.analisis().FExAlias);
  EXPECT_EQ(lastCall_.FStTabla, QStringLiteral("A"));
  EXPECT_TRUE(offered().contains(QStringLiteral("A.NOM_EMPL")));
  EXPECT_EQ(sent(), QStringLiteral(
                        "SELECT A.* FROM NM_VOREL A WHERE A.COD_EMPR = 5 and (UPPER(A.NOM_EMPL) like UPPER('ANA'))"));
}

TEST_F(QbeButtonTest, FixedConditionsOpenEmptyOrUnfiltered) {
  // An empty company adds nothing, just like 0, so the condition passed in must open the WHERE
  // itself.
  start(kBase, QString());
  qbe_.Zquery(QStringLiteral(" WHERE 1=0"));
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE 1=0"));
  qbe_.FCodEmpr = QStringLiteral("0");
  qbe_.Zquery(QString());
  EXPECT_EQ(sent(), kBase);
}

TEST_F(QbeButtonTest, CriteriaNeverAccumulate) {
  start(kBase);
  typeAndAccept(QStringLiteral("COD_EMPL"), QStringLiteral("7"));
  qbe_.Click();
  typeAndAccept(QStringLiteral("COD_EMPL"), QStringLiteral("8"));
  qbe_.Click();
  // The second statement starts again from the base. Built on the dataset's current text, it would
  // still hold COD_EMPL=7 and match no employee.
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 5 and (COD_EMPL=8)"));
}

TEST_F(QbeButtonTest, TheDialogReopensWithTheLastCriteria) {
  start(kBase);
  // The trailing blanks are typed on purpose: the value comes back as "ANA".
  typeAndAccept(QStringLiteral("NOM_EMPL"), QStringLiteral("ANA  "));
  qbe_.Click();
  scriptDialog(qbe_, [this](QbeDialogCall& call) {
    lastCall_ = call;
    return false;
  });
  qbe_.Click();
  const auto it = std::find_if(lastCall_.campos.begin(), lastCall_.campos.end(),
                               [](const TArCampos& c) { return c.lStNombCampo == u"NOM_EMPL"; });
  ASSERT_NE(it, lastCall_.campos.end());
  EXPECT_EQ(it->lStValoCampo, QStringLiteral("ANA"));
}

TEST_F(QbeButtonTest, CancellingLeavesTheDatasetAsItWas) {
  start(kBase);
  // Taken after start(), so its own open is not counted against the cancelled press.
  const std::size_t opens = provider_.opened.size();
  int alive = 0;
  scriptDialog(
      qbe_, [](QbeDialogCall&) { return false; }, &alive);
  qbe_.Click();
  EXPECT_EQ(provider_.opened.size(), opens);
  EXPECT_TRUE(qry_.active());
  EXPECT_EQ(qry_.commandText(), kBase);
  // The counter follows the scripted dialogs still alive; zero means the button released the
  // dialog after the cancel as well.
  EXPECT_EQ(alive, 0);
}

TEST_F(QbeButtonTest, TheHostsClickHandlerRunsFirstAndCanStopThePress) {
  start(kBase);
  QStringList order;
  qbe_.OnClick = [&](TZSDBQbe&) {
    order.append(QStringLiteral("host"));
    // Abort() throws EAbort, which leaves Click() before the dialog is created, so "dialog" is
    // never added to the order.
    Abort();
  };
  scriptDialog(qbe_, [&](QbeDialogCall&) {
    order.append(QStringLiteral("dialog"));
    return false;
  });
  EXPECT_THROW(qbe_.Click(), EAbort);
  EXPECT_EQ(order, QStringList{QStringLiteral("host")});
}

TEST_F(QbeButtonTest, ParametersAreFilledOnTheBaseStatementAndKept) {
  provider_.packet.fields = cardColumns();
  start(QStringLiteral("SELECT * FROM NM_VOREL WHERE TIP_REGI = :PSTTIP_REGI"), QString());
  qbe_.setTag(1);
  QString seen;
  // The handler sees the base text, before the criteria are added. The value it sets has to
  // survive the change of statement that follows, which is checked on the parameters that arrive
  // with the open.
  qbe_.OnSetupParametros = [&] {
    seen = qry_.commandText();
    qry_.paramByName(QStringLiteral("PSTTIP_REGI")).setValue(QStringLiteral("E"));
  };
  qbe_.Zquery(QStringLiteral(" AND (COD_EMPL=7)"));
  EXPECT_EQ(seen, QStringLiteral("SELECT * FROM NM_VOREL WHERE TIP_REGI = :PSTTIP_REGI"));
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE TIP_REGI = :PSTTIP_REGI AND (COD_EMPL=7)"));
  EXPECT_EQ(provider_.openedParams.back().paramByName(QStringLiteral("PSTTIP_REGI")).value().toString(),
            QStringLiteral("E"));
}

TEST_F(QbeButtonTest, StatementErrorCarriesTheCriteriaAndTheStatement) {
  start(kBase);
  // From here on opens fail with this text until it is cleared.
  provider_.failWith = QStringLiteral("no such column: NOM_EMPX");
  zentio::support::errorMessage<Exception>(
      [&] { qbe_.Zquery(QStringLiteral(" and (NOM_EMPX=1)")); },
      [&](const Exception& e) {
        const QString statement = QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 5 and (NOM_EMPX=1)");
        // The message joins three parts with carriage returns: the server's text, the fixed
        // heading and the full statement. FMensajeError keeps the same text after the throw.
        EXPECT_EQ(e.message(), QStringLiteral("no such column: NOM_EMPX\rCriterio de Busqueda :\r") + statement);
        EXPECT_EQ(qbe_.FMensajeError(), e.message());
        EXPECT_FALSE(qry_.active());
        // The dataset is closed but still holds the failed statement, so the next Zquery must
        // start from the base to get rid of NOM_EMPX.
        EXPECT_EQ(qry_.commandText(), statement);
      });
  provider_.failWith.clear();
  qbe_.Zquery(QString());
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 5"));
}

TEST_F(QbeButtonTest, CriteriaThatWouldLeaveTheStatementAreRefused) {
  start(kBase);
  const std::size_t opens = provider_.opened.size();
  // Four ways out of the condition: a second statement, a comment, an unclosed literal, and
  // parentheses whose depth falls below zero at the second ")" before opening again.
  for (const QString& criteria :
       {QStringLiteral(" and (COD_EMPL=1); DELETE FROM NM_VOREL"), QStringLiteral(" and (NOM_EMPL = 'A') --"),
        QStringLiteral(" and (NOM_EMPL = 'A)"), QStringLiteral(" and (COD_EMPL=1)) OR ((1=1")}) {
    EXPECT_THROW(qbe_.Zquery(criteria), Exception) << criteria.toStdString();
    EXPECT_THROW(qbe_.ZqueryJoin(criteria), Exception) << criteria.toStdString();
  }
  // The refusal comes before any open, so the dataset stays active with its earlier rows.
  EXPECT_EQ(provider_.opened.size(), opens);
  EXPECT_TRUE(qry_.active());
}

TEST_F(QbeButtonTest, CompanyCodeMustBeANumber) {
  // The code goes into the statement unquoted, so text after the number would become part of the
  // condition. The check acts when the statement is built; start() itself accepts the value.
  start(kBase, QStringLiteral("5 OR 1=1"));
  EXPECT_THROW(qbe_.Zquery(QString()), Exception);
}

// ---- the field list ----

TEST_F(QbeButtonTest, FieldListLeavesOutWhatMayNotBeQueried) {
  start(kBase);
  qbe_.construirCampos();
  // Left out are the company, the GUID, the blob and the three audit columns; the rest keep the
  // dataset's order.
  EXPECT_EQ(offered(),
            (QStringList{QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT"), QStringLiteral("NOM_EMPL"),
                         QStringLiteral("MOT_SOLI"), QStringLiteral("FEC_SOLI"), QStringLiteral("CAS_CONT")}));
  QStringList types;
  for (const TArCampos& c : qbe_.gArCampos()) types.append(c.lStTipoCampo);
  // Float and integer columns share the letter I, strings give S, memos M and dates D.
  EXPECT_EQ(types, (QStringList{QStringLiteral("I"), QStringLiteral("S"), QStringLiteral("S"), QStringLiteral("M"),
                                QStringLiteral("D"), QStringLiteral("I")}));
}

TEST_F(QbeButtonTest, HiddenCasContNeverOfferedVisibleOneAlways) {
  start(kBase);
  // Listing CAS_CONT as excluded has no effect while the field is visible, whereas MOT_SOLI does
  // disappear.
  qbe_.setExcluirCampos({QStringLiteral("cas_cont"), QStringLiteral("MOT_SOLI")});
  qbe_.construirCampos();
  EXPECT_TRUE(offered().contains(QStringLiteral("CAS_CONT")));
  EXPECT_FALSE(offered().contains(QStringLiteral("MOT_SOLI")));
  qry_.fieldByName(QStringLiteral("CAS_CONT")).setVisible(false);
  qbe_.construirCampos();
  EXPECT_FALSE(offered().contains(QStringLiteral("CAS_CONT")));
  // Hiding the field puts its name on the exclusion list in capitals, so the list changes as a
  // side effect of building the fields.
  EXPECT_TRUE(qbe_.excluirCampos().contains(QStringLiteral("CAS_CONT")));
}

TEST_F(QbeButtonTest, AuditColumnsOnlyForAuditors) {
  start(kBase, QStringLiteral("5"), true);
  qbe_.construirCampos();
  EXPECT_TRUE(offered().contains(QStringLiteral("ACT_USUA")));
  EXPECT_TRUE(offered().contains(QStringLiteral("ACT_HORA")));
  EXPECT_TRUE(offered().contains(QStringLiteral("ACT_ESTA")));
  // The auditor flag belongs to Inicializar, and the offered list changes once construirCampos
  // rebuilds it.
  qbe_.Inicializar(false);
  qbe_.construirCampos();
  EXPECT_FALSE(offered().contains(QStringLiteral("ACT_USUA")));
}

TEST_F(QbeButtonTest, CompanyColumnOnlyWhenRefreshing) {
  // Without this, COD_EMPR is left out, as the default field list shows.
  qbe_.setRefrescar(true);
  start(kBase);
  qbe_.construirCampos();
  EXPECT_TRUE(offered().contains(QStringLiteral("COD_EMPR")));
}

TEST_F(QbeButtonTest, JoinedBaseUsesTheSelectListReferences) {
  provider_.packet.fields = {{QStringLiteral("COD_EMPL"), FieldType::Float},
                             {QStringLiteral("NOM_EMPL"), FieldType::String, 25},
                             {QStringLiteral("IND_ACTI"), FieldType::String, 1}};
  // The packet's names carry no table, so each field takes its reference from the select list:
  // IND_ACTI becomes C.IND_ACTI. The company condition goes to V, the first table of the FROM.
  start(
      QStringLiteral("SELECT V.COD_EMPL, V.NOM_EMPL, C.IND_ACTI FROM NM_VOREL V, NM_CONTR C WHERE "
                     "V.COD_EMPL = C.COD_EMPL"));
  qbe_.setTag(1);
  typeAndAccept(QStringLiteral("IND_ACTI"), QStringLiteral("A"));
  qbe_.Click();
  EXPECT_EQ(offered(),
            (QStringList{QStringLiteral("V.COD_EMPL"), QStringLiteral("V.NOM_EMPL"), QStringLiteral("C.IND_ACTI")}));
  // Set because NM_CONTR is already among the base's tables.
  EXPECT_TRUE(lastCall_.FBoNmContr);
  EXPECT_EQ(sent(),
            QStringLiteral("SELECT V.COD_EMPL, V.NOM_EMPL, C.IND_ACTI FROM NM_VOREL V, NM_CONTR C WHERE "
                           "V.COD_EMPL = C.COD_EMPL AND V.COD_EMPR = 5 and (UPPER(C.IND_ACTI) like UPPER('A'))"));
}

// ---- the join form ----

// A dialog that sets the additional filters and accepts with `criteria`.
void acceptFilters(TZSDBQbe& qbe, const std::function<void(TQbeFiltros&)>& set, const QString& criteria = QString()) {
  // Filters and criteria are copied into the script, which runs in a later Click(). The criteria
  // are added as given, so the caller must begin them with " and" or " where" to suit the company
  // in use.
  scriptDialog(qbe, [set, criteria](QbeDialogCall& call) {
    set(call.filtros);
    call.criterios += criteria;
    return true;
  });
}

// Starts with a space and ends without one; the expected texts around it supply the rest.
const QString kContractJoin = QStringLiteral(
    " NM_VOREL.COD_EMPR = NM_CONTR.COD_EMPR AND NM_VOREL.COD_EMPL = NM_CONTR.COD_EMPL AND NM_VOREL.NRO_CONT = "
    "NM_CONTR.NRO_CONT");

TEST_F(QbeButtonTest, StatusLettersWithContractNumber) {
  start(kBase);
  // Each letter becomes its own quoted value, so IB gives in ('I','B').
  acceptFilters(
      qbe_, [](TQbeFiltros& f) { f.FStValorIndicador = QStringLiteral("IB"); },
      QStringLiteral(" and (UPPER(NOM_EMPL) like UPPER('ANA'))"));
  qbe_.Click();
  EXPECT_EQ(sent(), QStringLiteral("SELECT NM_VOREL.* FROM NM_VOREL, NM_CONTR  WHERE NM_VOREL.COD_EMPR =5  AND  "
                                   "NM_VOREL.COD_EMPR = NM_CONTR.COD_EMPR AND NM_VOREL.COD_EMPL = NM_CONTR.COD_EMPL "
                                   "AND NM_VOREL.NRO_CONT = NM_CONTR.NRO_CONT AND NM_CONTR.IND_ACTI in ('I','B')  and "
                                   "(UPPER(NOM_EMPL) like UPPER('ANA'))"));
  EXPECT_EQ(qbe_.filtros().FStValorIndicador, QStringLiteral("IB"));
}

TEST_F(QbeButtonTest, StatusLettersWithoutContractNumberWrapTheJoin) {
  // Without NRO_CONT the join moves into a subquery that lists the employees with such a contract.
  // The company condition appears inside and outside: the IN compares employee codes alone, so the
  // outer one is needed to keep out the same code in another company.
  provider_.packet.fields = cardColumns(false);
  start(kBase);
  acceptFilters(qbe_, [](TQbeFiltros& f) { f.FStValorIndicador = QStringLiteral("IB"); });
  qbe_.Click();
  EXPECT_EQ(sent(), QStringLiteral("SELECT NM_VOREL.*  FROM NM_VOREL NM_VOREL  WHERE NM_VOREL.COD_EMPR =5  AND "
                                   "NM_VOREL.COD_EMPL IN ( SELECT DISTINCT NM_VOREL.COD_EMPL FROM NM_VOREL, NM_CONTR  "
                                   "WHERE NM_VOREL.COD_EMPR =5  AND  NM_VOREL.COD_EMPR = NM_CONTR.COD_EMPR AND "
                                   "NM_VOREL.COD_EMPL = NM_CONTR.COD_EMPL AND NM_CONTR.IND_ACTI in ('I','B')) "));
}

TEST_F(QbeButtonTest, WithoutCompanyTheWhereClauseOpensWithTheJoin) {
  provider_.packet.fields = cardColumns(false);
  start(kBase, QString());
  // The criteria arrive with "where", since no company opened the clause. The join form has
  // already written its own WHERE, so they must be continued with "and" instead.
  acceptFilters(
      qbe_, [](TQbeFiltros& f) { f.FStValorIndicador = QStringLiteral("A"); }, QStringLiteral(" where  (COD_EMPL=7)"));
  qbe_.Click();
  EXPECT_EQ(sent(), QStringLiteral("SELECT NM_VOREL.*  FROM NM_VOREL NM_VOREL  WHERE  NM_VOREL.COD_EMPL IN ( SELECT "
                                   "DISTINCT NM_VOREL.COD_EMPL FROM NM_VOREL, NM_CONTR  WHERE   NM_VOREL.COD_EMPR = "
                                   "NM_CONTR.COD_EMPR AND NM_VOREL.COD_EMPL = NM_CONTR.COD_EMPL AND NM_CONTR.IND_ACTI "
                                   "in ('A'))  and  (COD_EMPL=7)"));
}

TEST_F(QbeButtonTest, ContractValuesInColumnOrder) {
  start(kBase);
  acceptFilters(qbe_, [](TQbeFiltros& f) {
    // Set out of order on purpose: the conditions follow the index, 0, 1, 19, and not the order of
    // assignment. The values also show the three forms: a % gives a LIKE that ignores case, a
    // number a plain =, and a date a quoted =.
    f.FBoFiltroAdicionalContr = true;
    f.contrato[19] = QStringLiteral("01/02/2020");  // FFecCont
    f.contrato[1] = QStringLiteral("5");            // FCodCcos
    f.contrato[0] = QStringLiteral("GER%");         // FCodCarg
  });
  qbe_.Click();
  EXPECT_EQ(sent(), QStringLiteral("SELECT NM_VOREL.* FROM NM_VOREL, NM_CONTR  WHERE NM_VOREL.COD_EMPR =5  AND ") +
                        kContractJoin +
                        QStringLiteral(" AND (UPPER (NM_CONTR.COD_CARG) LIKE UPPER ('GER%')) AND "
                                       "(NM_CONTR.COD_CCOS=5) AND (NM_CONTR.FEC_INGR='01/02/2020') "));
}

TEST_F(QbeButtonTest, BiodataAfterContracts) {
  start(kBase);
  acceptFilters(qbe_, [](TQbeFiltros& f) {
    // With both filters on, NM_CONTR comes before BI_EMPLE in the FROM, and the contract
    // conditions come before the employee ones.
    f.FStValorIndicador = QStringLiteral("A");
    f.FBoFiltroAdicionalEmple = true;
    f.biodata[0] = QStringLiteral("AN%");  // FNomEmpl
  });
  qbe_.Click();
  EXPECT_EQ(sent(), QStringLiteral("SELECT NM_VOREL.* FROM NM_VOREL, NM_CONTR, BI_EMPLE  WHERE NM_VOREL.COD_EMPR =5  "
                                   "AND ") +
                        kContractJoin +
                        QStringLiteral(" AND NM_CONTR.IND_ACTI in ('A') AND  NM_VOREL.COD_EMPR = BI_EMPLE.COD_EMPR AND "
                                       "NM_VOREL.COD_EMPL = BI_EMPLE.COD_EMPL AND (UPPER (BI_EMPLE.NOM_EMPL) LIKE "
                                       "UPPER ('AN%')) "));
}

TEST_F(QbeButtonTest, TickedFilterWithoutValuesUsesThePlainForm) {
  start(kBase);
  acceptFilters(
      qbe_,
      [](TQbeFiltros& f) {
        f.FBoFiltroAdicionalContr = true;
        f.FBoFiltroAdicionalEmple = true;
        // Blanks count as no value. A ticked filter with nothing to compare must not bring in the
        // join, so the plain SELECT * is sent.
        f.biodata[2] = QStringLiteral("   ");
      },
      QStringLiteral(" and (COD_EMPL=7)"));
  qbe_.Click();
  EXPECT_EQ(sent(), QStringLiteral("SELECT * FROM NM_VOREL WHERE COD_EMPR = 5 and (COD_EMPL=7)"));
}

TEST_F(QbeButtonTest, FiltersSurviveBetweenPresses) {
  start(kBase);
  acceptFilters(qbe_, [](TQbeFiltros& f) {
    f.FBoFiltroAdicionalEmple = true;
    f.biodata[1] = QStringLiteral("GOMEZ");
  });
  qbe_.Click();
  // The second dialog only records what it receives and cancels, so the values found in it come
  // from the first press.
  scriptDialog(qbe_, [this](QbeDialogCall& call) {
    lastCall_ = call;
    return false;
  });
  qbe_.Click();
  EXPECT_TRUE(lastCall_.filtros.FBoFiltroAdicionalEmple);
  EXPECT_EQ(lastCall_.filtros.biodata[1], QStringLiteral("GOMEZ"));
}

TEST_F(QbeButtonTest, FailedJoinStillFreesTheDialog) {
  start(kBase);
  // Raised while the dialog lives and lowered when it goes, so zero after the throw shows that the
  // failing open did not leave it behind.
  int alive = 0;
  scriptDialog(
      qbe_,
      [](QbeDialogCall& call) {
        call.filtros.FStValorIndicador = QStringLiteral("A");
        return true;
      },
      &alive);
  provider_.failWith = QStringLiteral("boom");
  EXPECT_THROW(qbe_.Click(), Exception);
  EXPECT_EQ(alive, 0);
  EXPECT_TRUE(qbe_.FMensajeError().startsWith(QStringLiteral("boom\rCriterio de Busqueda :\rSELECT NM_VOREL.*")));
}

// A dataset of another kind is reopened without touching any statement.
TEST(QbeOtherDatasetTest, ReopenedUnchanged) {
  db::DataSet local(QStringLiteral("Local"));
  local.fieldDefs().push_back(FieldDef{QStringLiteral("NOM_EMPL"), FieldType::String, 20});
  TZSDBQbe qbe;
  qbe.setDataset(&local);
  qbe.FCodEmpr = QStringLiteral("5");
  qbe.Inicializar(false);
  // The test does not open the dataset itself; Zquery does. The criterion names a column X that
  // does not exist, which does no harm because a dataset without a statement has nowhere to put
  // it.
  try {
    qbe.Zquery(QStringLiteral(" and (X=1)"));
  } catch (const std::exception& e) {
    FAIL() << e.what();
  }
  EXPECT_TRUE(local.active());
  EXPECT_TRUE(qbe.FSQLOrig().isEmpty());
}

}  // namespace
}  // namespace zentio::qbe::testing
