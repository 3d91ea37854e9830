// A request kept in line with the company's master data: the identification of an employee fills names,
// document, blood data, contract and unit; an external person's earlier request prefills the new one; editing
// an employee's request offers the master's newer values; an external request always carries template "X" and
// contract "0".

#include "cardrequest_fixture.h"

namespace zentio::cardrequest::testing {
namespace {

// Demo employees of company 1 (79100000 + i * 7919).
constexpr double kJorge = 79123757.0;      // i = 3: active contract ZCOL-00032, unit 7 PRODUCCION, blood AB RH+
constexpr double kPerson4 = 79131676.0;    // i = 4: active contract ZCOL-00042, unit 8 LOGISTICA, blood O RH+
constexpr double kPerson5 = 79139595.0;    // i = 5: has left, only an inactive contract
constexpr double kCarlos = 79107919.0;     // i = 1: old inactive contract ZCOL-00011 beside the active ZCOL-00012
constexpr double kLuisa = 79115838.0;      // i = 2: demo request 1, GOMEZ PEREZ, B RH+
constexpr double kVisitor = 1022334455.0;  // the demo's external request: C, ROBERTO VISITANTE ALVAREZ

// Each test starts with the request list open and works as the entry form would: it appends or
// edits a record and sets fields one at a time. The rules under test answer to those assignments,
// so their order inside a test matters.
class MasterDataTest : public CardRequestTest {
 protected:
  void SetUp() override {
    CardRequestTest::SetUp();
    // A skip in the base SetUp() returns only from that function. Without this line the set-up
    // would go on and open the requests of a test that has been called off.
    if (IsSkipped()) return;
    openRequests(dtm());
  }
  // A cleared field is expected as "" in the lists compared through this helper; tests that care
  // about null itself ask isNull().
  QString text(const char* name) { return field(QString::fromLatin1(name)).asString(); }
  // Sets every person field to a value no rule gives, so that clearing shows.
  void fillWithOldValues() {
    for (const char* name : {"NOM_EMPL", "APE_EMPL", "TIP_DOCU", "GRU_SANG", "FAC_SANG"})
      field(QString::fromLatin1(name)).setAsString(QStringLiteral("Z"));
  }
};

TEST_P(MasterDataTest, AnEmployeesIdentificationFillsWhatTheMasterDataHoldsAndClearsTheRest) {
  struct Case {
    const char* name;
    double identification;
    const char* setup;     // run on the database first
    QStringList person;    // NOM_EMPL, APE_EMPL, TIP_DOCU, GRU_SANG, FAC_SANG
    QStringList contract;  // NRO_CONT, COD_ARBO, IDE_ARBO, RMT_NIVE, DtfNmbNive
  };
  // The deletions are not undone between cases, so the order is fixed: Jorge has to be looked up
  // complete before his blood data is removed. The cases also show that the sources are
  // independent. Without an entry in BI_EMPLE the names and document are cleared, yet blood data,
  // contract and unit are still filled.
  const Case cases[] = {
      {"found everywhere",
       kJorge,
       "",
       {"JORGE", "RAMIREZ ORTIZ", "C", "AB", "RH+"},
       {"ZCOL-00032", "1", "AD", "7", "PRODUCCION"}},
      {"not in the employee master",
       kPerson4,
       "DELETE FROM BI_EMPLE WHERE COD_EMPL = 79131676",
       {"", "", "", "O", "RH+"},
       {"ZCOL-00042", "1", "AD", "8", "LOGISTICA"}},
      {"without blood data",
       kJorge,
       "DELETE FROM BI_DATAD WHERE COD_EMPL = 79123757",
       {"JORGE", "RAMIREZ ORTIZ", "C", "", ""},
       {"ZCOL-00032", "1", "AD", "7", "PRODUCCION"}},
      {"without an active contract", kPerson5, "", {"ANDRES", "TORRES VARGAS", "C", "A", "RH-"}, {"", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.setup) execute(QString::fromLatin1(c.setup));
    dtm().QryNmVorel.append();
    fillWithOldValues();
    // A contract number already present when the identification arrives can be kept as the user's
    // choice, so it is emptied first to let the master's number in.
    field(QStringLiteral("NRO_CONT")).clear();
    // The assignment itself starts the lookup; the fields are read right after it, with no post in
    // between.
    field(QStringLiteral("COD_EMPL")).setValue(c.identification);
    const QStringList person = {text("NOM_EMPL"), text("APE_EMPL"), text("TIP_DOCU"), text("GRU_SANG"),
                                text("FAC_SANG")};
    const QStringList contract = {text("NRO_CONT"), text("COD_ARBO"), text("IDE_ARBO"), text("RMT_NIVE"),
                                  text("DtfNmbNive")};
    EXPECT_EQ(person, c.person);
    EXPECT_EQ(contract, c.contract);
    // The person's photo shows (the demo has one for every employee).
    EXPECT_FALSE(form().foto.isEmpty());
    // Drops the unsaved record, so no case leaves a request behind for the next.
    dtm().QryNmVorel.cancel();
  }
  // Filling in an employee's data must not ask anything in any of the four cases.
  EXPECT_TRUE(dialogs().requests().empty());
}

// The counterpart of the choice made in the lookup list: Carlos has an active contract and keeps
// the number given, but this person has none, so the number set beforehand must become null.
TEST_P(MasterDataTest, WithoutAnActiveContractAContractNumberGivenBeforeIsClearedToo) {
  dtm().QryNmVorel.append();
  field(QStringLiteral("NRO_CONT")).setAsString(QStringLiteral("ZCOL-00052"));
  field(QStringLiteral("COD_EMPL")).setValue(kPerson5);
  EXPECT_TRUE(field(QStringLiteral("NRO_CONT")).isNull());
}

TEST_P(MasterDataTest, AnEmptyIdentificationClearsThePersonAndTheUnit) {
  dtm().QryNmVorel.append();
  field(QStringLiteral("COD_EMPL")).setValue(kJorge);
  // Makes sure the fields were filled, since otherwise the null checks below would pass without
  // anything having been cleared.
  ASSERT_EQ(text("DtfNmbNive"), QStringLiteral("PRODUCCION"));
  field(QStringLiteral("COD_EMPL")).clear();
  for (const char* name : {"NOM_EMPL", "APE_EMPL", "TIP_DOCU", "GRU_SANG", "FAC_SANG", "NRO_CONT", "COD_ARBO",
                           "IDE_ARBO", "RMT_NIVE", "DtfNmbNive"})
    EXPECT_TRUE(field(QString::fromLatin1(name)).isNull()) << name;
}

TEST_P(MasterDataTest, AContractChosenInTheLookupListStaysAndTheRestComesFromTheMaster) {
  // The lookup list copies contract, identification, names and surnames, in that order.
  dtm().QryNmVorel.append();
  // The contract has to be set before the identification, as the list does it. The number is that
  // of the old contract, while the active one is ZCOL-00012, so a rule that always took the active
  // contract would show here.
  field(QStringLiteral("NRO_CONT")).setAsString(QStringLiteral("ZCOL-00011"));
  field(QStringLiteral("COD_EMPL")).setValue(kCarlos);
  EXPECT_EQ(text("NRO_CONT"), QStringLiteral("ZCOL-00011"));
  EXPECT_EQ(text("NOM_EMPL"), QStringLiteral("CARLOS"));
  EXPECT_EQ(text("GRU_SANG"), QStringLiteral("A"));
  EXPECT_EQ(text("RMT_NIVE"), QStringLiteral("5"));
  EXPECT_EQ(text("DtfNmbNive"), QStringLiteral("CONTABILIDAD"));
}

// The unit's name is expected as soon as the cursor stands on the record, without an edit. The
// visitor's request has no unit name, and the move from Luisa must not leave SISTEMAS behind.
TEST_P(MasterDataTest, AStoredRequestShowsTheNameOfItsUnit) {
  gotoRequest(dtm(), kLuisa);
  EXPECT_EQ(text("DtfNmbNive"), QStringLiteral("SISTEMAS"));
  gotoRequest(dtm(), kVisitor);
  EXPECT_TRUE(field(QStringLiteral("DtfNmbNive")).isNull());
}

TEST_P(MasterDataTest, ARequestShowsTheInitialsOfTheSelectedCompany) {
  // The master form's company record, standing in with the data module's own company dataset.
  dtm().QryGnEmpre.paramByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(1);
  // The parameter is set before opening because it selects the company whose record the form then
  // offers.
  dtm().QryGnEmpre.open();
  form().companies = &dtm().QryGnEmpre;
  dtm().setCardForm(&form());
  gotoRequest(dtm(), kLuisa);
  EXPECT_EQ(text("DtfNmbEmpresa"), QStringLiteral("ZCOL"));
  EXPECT_EQ(field(QStringLiteral("DtfNmbEmpresa")).displayLabel(), QStringLiteral("Nombre Empresa"));
}

TEST_P(MasterDataTest, AnExternalPersonsEarlierRequestPrefillsTheNewOne) {
  const QString question = QStringLiteral(
      "Existe un Registro Anterior de Solicitud para esta Identificación con Tipo de Documento Distinto.\rDesea "
      "Dejar el que Acaba de Seleccionar y Continuar con el Registro?");
  struct Case {
    const char* name;
    const char* chosenType;
    std::optional<ui::Button> answer;  // none: nothing is asked
    const char* storedType;
  };
  // The visitor's earlier request has document type "C". Choosing "E" differs from it and raises
  // the question: Yes leaves "E", No brings back "C". Choosing "C" agrees, so nothing is asked.
  // Names, blood data and company are filled in all three cases.
  const Case cases[] = {
      {"another type, Yes keeps the one chosen", "E", ui::Button::Yes, "E"},
      {"another type, No takes the earlier one", "E", ui::Button::No, "C"},
      {"the same type asks nothing", "C", std::nullopt, "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs().clear();
    // The answer is queued in advance because the question comes up inside the assignment of
    // COD_EMPL below.
    if (c.answer) dialogs().answerButton(*c.answer);
    dtm().QryNmVorel.append();
    // Record type and document type go in before the identification: the first makes this an
    // external person, and the second is what the earlier request is compared with.
    field(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("X"));
    field(QStringLiteral("TIP_DOCU")).setAsString(QString::fromLatin1(c.chosenType));
    field(QStringLiteral("COD_EMPL")).setValue(kVisitor);
    if (c.answer) {
      ASSERT_EQ(dialogs().requests().size(), 1u);
      const ui::DialogRequest& asked = dialogs().requests().front();
      EXPECT_EQ(asked.text, question);
      EXPECT_EQ(asked.icon, ui::MessageIcon::Question);
      EXPECT_EQ(asked.buttons, (std::vector<ui::Button>{ui::Button::Yes, ui::Button::No}));
    } else {
      EXPECT_TRUE(dialogs().requests().empty());
    }
    EXPECT_EQ(text("TIP_DOCU"), QString::fromLatin1(c.storedType));
    EXPECT_EQ(text("NOM_EMPL"), QStringLiteral("ROBERTO"));
    EXPECT_EQ(text("APE_EMPL"), QStringLiteral("VISITANTE ALVAREZ"));
    EXPECT_EQ(text("GRU_SANG"), QStringLiteral("O"));
    EXPECT_EQ(text("FAC_SANG"), QStringLiteral("RH+"));
    EXPECT_EQ(text("NOM_EMPR"), QStringLiteral("PROVEEDORES UNIDOS LTDA"));
    dtm().QryNmVorel.cancel();
  }
}

// Identification 52 has no request in the demo data. Unlike an unknown employee, whose names are
// cleared, an external person has no master to rule over the typed values, so they stay.
TEST_P(MasterDataTest, AnExternalPersonWithoutEarlierRequestKeepsWhatWasTyped) {
  dtm().QryNmVorel.append();
  field(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("X"));
  field(QStringLiteral("NOM_EMPL")).setAsString(QStringLiteral("ELENA"));
  field(QStringLiteral("NOM_EMPR")).setAsString(QStringLiteral("VISITAS S.A."));
  field(QStringLiteral("COD_EMPL")).setValue(52.0);
  EXPECT_EQ(text("NOM_EMPL"), QStringLiteral("ELENA"));
  EXPECT_EQ(text("NOM_EMPR"), QStringLiteral("VISITAS S.A."));
  EXPECT_TRUE(dialogs().requests().empty());
}

TEST_P(MasterDataTest, AnExternalRequestIsStoredWithTemplateXAndContractZero) {
  dtm().QryNmVorel.append();
  field(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("X"));
  field(QStringLiteral("TIP_DOCU")).setAsString(QStringLiteral("C"));
  field(QStringLiteral("COD_EMPL")).setValue(52.0);
  // Template "C" and a real contract number are set on purpose, to show that the stored row gets
  // "X" and "0" in spite of them.
  field(QStringLiteral("TIP_CARN")).setAsString(QStringLiteral("C"));
  field(QStringLiteral("NRO_CONT")).setAsString(QStringLiteral("ZCOL-00032"));
  dtm().QryNmVorel.post();
  // Reads the row from the table and not from the fields, because what counts is what the post has
  // stored.
  const server::QueryResult stored =
      direct()->query(QStringLiteral("SELECT TIP_CARN, NRO_CONT FROM NM_VOREL WHERE COD_EMPL = 52"));
  ASSERT_EQ(stored.rows.size(), 1u);
  EXPECT_EQ(stored.rows[0][0].toString(), QStringLiteral("X"));
  EXPECT_EQ(stored.rows[0][1].toString(), QStringLiteral("0"));
  // An employee request keeps the template chosen.
  dtm().QryNmVorel.append();
  // The record type is not set here; the new record is handled as an employee's, and its template
  // "C" must reach the table unchanged.
  field(QStringLiteral("COD_EMPL")).setValue(kJorge);
  field(QStringLiteral("TIP_CARN")).setAsString(QStringLiteral("C"));
  dtm().QryNmVorel.post();
  EXPECT_EQ(scalar(QStringLiteral("SELECT TIP_CARN FROM NM_VOREL WHERE COD_EMPL = 79123757")).toString(),
            QStringLiteral("C"));
}

TEST_P(MasterDataTest, EditingAnEmployeesRequestOffersTheMastersNewerValues) {
  struct Case {
    const char* name;
    QStringList changes;  // run on the database first
    QString list;         // the labels asked about; empty: nothing is asked
    ui::Button answer;
    const char* storedSurname;
  };
  // Each case starts from what the one before left. The second stores GOMEZ DE PEREZ. The third
  // turns the master back to GOMEZ PEREZ, but No keeps the request as it was. The fourth does not
  // touch the surname, yet Apellidos is in its list because the refused difference still stands;
  // Yes then settles it as GOMEZ PEREZ. Reordering the cases would change the expected lists.
  const Case cases[] = {
      {"master data unchanged", {}, {}, ui::Button::None, "GOMEZ PEREZ"},
      {"surname changed, Yes",
       {"UPDATE BI_EMPLE SET APE_EMPL = 'GOMEZ DE PEREZ' WHERE COD_EMPL = 79115838"},
       "Apellidos",
       ui::Button::Yes,
       "GOMEZ DE PEREZ"},
      {"surname changed, No",
       {"UPDATE BI_EMPLE SET APE_EMPL = 'GOMEZ PEREZ' WHERE COD_EMPL = 79115838"},
       "Apellidos",
       ui::Button::No,
       "GOMEZ DE PEREZ"},
      {"several fields, in the record's order",
       {"UPDATE BI_EMPLE SET NOM_EMPL = 'LUISA MARIA', TIP_DOCU = 'E' WHERE COD_EMPL = 79115838",
        "UPDATE BI_DATAD SET FAC_SANG = 'RH-' WHERE COD_EMPL = 79115838"},
       "Nombres, Apellidos, Tipo Documento, Factor Sanguíneo",
       ui::Button::Yes,
       "GOMEZ PEREZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const QString& sql : c.changes) execute(sql);
    dialogs().clear();
    if (!c.list.isEmpty()) dialogs().answerButton(c.answer);
    // Reopening makes each case start from the stored rows, including the surname posted by the
    // case before.
    dtm().QryNmVorel.close();
    dtm().QryNmVorel.open();
    gotoRequest(dtm(), kLuisa);
    dtm().QryNmVorel.edit();
    // State and user are stamped when the edit begins, before anything is posted and whatever the
    // answer was.
    EXPECT_EQ(text("ACT_ESTA"), QStringLiteral("M"));
    EXPECT_EQ(text("ACT_USUA"), kUser);
    if (c.list.isEmpty()) {
      EXPECT_TRUE(dialogs().requests().empty());
    } else {
      ASSERT_EQ(dialogs().requests().size(), 1u);
      EXPECT_EQ(dialogs().requests().front().text,
                QStringLiteral("Los siguientes campos fueron modificados recientemente (") + c.list +
                    QStringLiteral("). ¿Desea actualizarlos?"));
      EXPECT_EQ(dialogs().requests().front().icon, ui::MessageIcon::Question);
    }
    // Both answers go on with the edit.
    EXPECT_EQ(dtm().QryNmVorel.state(), db::DataSetState::Edit);
    dtm().QryNmVorel.post();
    EXPECT_EQ(scalar(QStringLiteral("SELECT APE_EMPL FROM NM_VOREL WHERE COD_EMPL = 79115838")).toString(),
              QString::fromLatin1(c.storedSurname));
  }
  // The loop follows only the surname. This looks at the other three columns of the last case,
  // where one Yes must have taken over names, document type and blood factor together.
  const server::QueryResult last = direct()->query(
      QStringLiteral("SELECT NOM_EMPL, TIP_DOCU, FAC_SANG, ACT_ESTA FROM NM_VOREL WHERE COD_EMPL = 79115838"));
  EXPECT_EQ(last.rows.at(0).at(0).toString(), QStringLiteral("LUISA MARIA"));
  EXPECT_EQ(last.rows.at(0).at(1).toString(), QStringLiteral("E"));
  EXPECT_EQ(last.rows.at(0).at(2).toString(), QStringLiteral("RH-"));
  EXPECT_EQ(last.rows.at(0).at(3).toString(), QStringLiteral("M"));
}

// No comparison with the employee master is offered for an external person, but the record is
// still marked as modified. The cancel leaves the demo row as it was.
TEST_P(MasterDataTest, EditingAnExternalRequestAsksNothing) {
  gotoRequest(dtm(), kVisitor);
  dtm().QryNmVorel.edit();
  EXPECT_TRUE(dialogs().requests().empty());
  EXPECT_EQ(text("ACT_ESTA"), QStringLiteral("M"));
  dtm().QryNmVorel.cancel();
}

// Tests written with TEST_P run only once they are instantiated; this line does it for the whole
// group.
CARDREQUEST_BOTH_ENGINES(MasterDataTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
