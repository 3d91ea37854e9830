/*
 * Holds the datasets behind the card request form and its reports, and runs the rules that tie
 * them together. The constructor defines statements and fields and then binds the handlers;
 * setCardForm must supply the connection before a remote dataset is opened. While a request is
 * edited, validating its identification fills in the person's data, photo and photo path, and the
 * rule before posting writes the photo file. While a report walks the requests, its first and next
 * events reopen the photo, contract and position of the current one and may number its card. These
 * steps share the form pointer, the flag gBoSavefoto and the next card number gSmNroCarn.
 */
#include "cardrequest/tdtmnmvorel.h"

#include "util/messages.h"
#include "util/scope_exit.h"

#include "data/sdcomconnection.h"
#include "data/stringlist.h"
#include "dialogs/dialogs.h"
#include "report/report_engine.h"
#include "report/ui/report_component.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"
#include "util/exceptions.h"
#include "util/suite_paths.h"

#include <QFileInfo>

#include <cmath>
#include <utility>

namespace zentio::cardrequest {

namespace {

using db::FieldKind;
using db::FieldType;
using db::Variant;

// Points at the first instance created and does not own it.
TDtmNmVorel* gDtmNmVorel = nullptr;

using util::ScopeExit;

void setStatement(data::SClientDataSet& dataSet, const QStringList& lines) {
  dataSet.setSQL(data::StringList(lines));
}

// Without a label the field keeps the one it has by default. The required mark is written on each
// call, so leaving the argument out sets it to false.
db::Field& addField(db::DataSet& dataSet, const QString& name, FieldType type, int size = 0, const QString& label = {},
                    bool required = false) {
  db::Field& field = dataSet.addField(name, type, size);
  if (!label.isEmpty()) field.setDisplayLabel(label);
  field.setRequired(required);
  return field;
}

// The dataset is closed first because the query only runs again, with the new values, when it is
// opened. Each caller passes all the parameters of the statement, so no value from the previous
// person or unit is left in place.
void reopen(db::DataSet& dataSet, const std::vector<std::pair<QString, Variant>>& values) {
  dataSet.close();
  for (const auto& [name, value] : values) dataSet.paramByName(name).setValue(value);
  dataSet.open();
}

// Text of zero length counts as blank beside null. unitName then skips its query for an empty
// IDE_ARBO, and photoPathStep treats an empty stored path as no path.
bool blank(const Variant& value) {
  return value.isEmptyOrNull() || (value.isText() && value.toString().isEmpty());
}

// The abbreviation the portrait card prints before the identification, by document type.
QString documentAbbreviation(const QString& tipDocu) {
  // Only the first character decides, and its case matters: "C" gives "C.C. ", while "c" falls
  // through to the default, the same single space an empty type gives.
  if (tipDocu.isEmpty()) return QStringLiteral(" ");
  switch (tipDocu.at(0).unicode()) {
    case 'C': return QStringLiteral("C.C. ");
    case 'D': return QStringLiteral("C.D. ");
    case 'E': return QStringLiteral("C.E. ");
    case 'I': return QStringLiteral("NUIP. ");
    case 'P': return QStringLiteral("P. ");
    case 'R': return QStringLiteral("R.C. ");
    case 'S': return QStringLiteral("S. ");
    case 'T': return QStringLiteral("T.I. ");
    case 'V': return QStringLiteral("P.E. ");
    default: return QStringLiteral(" ");
  }
}

// A number with the installation's thousands separators, 12 significant digits and no decimals. Beyond 12
// digits before the point the suite's number format gives the exponent form.
QString identificationNumber(double value) {
  const util::FormatSettings& settings = util::formatSettings();
  if (std::fabs(value) >= 1e12) {
    // Format E with 11 decimals has one digit before the point, which makes the 12 significant
    // digits: 1234567890123 becomes 1.23456789012E+12. QString::number writes a point in any
    // locale, so the installation's decimal separator is put in afterwards.
    QString text = QString::number(value, 'E', 11);
    text.replace(QLatin1Char('.'), settings.decimalSeparator);
    return text;
  }
  // Below the limit the pattern groups the digits by thousands: 79123456 prints as 79,123,456
  // where the separator is a comma.
  return util::formatFloat(QStringLiteral("#,##0"), value, settings);
}

// Identifications as the card-number statement writes them: digits only, whatever the installation's separators.
QString plainNumber(double value) {
  util::FormatSettings plain;
  plain.decimalSeparator = QLatin1Char('.');
  return util::floatToStr(value, plain);
}

}  // namespace

// Returns null before the first module exists and again once that one is destroyed, even if a
// second instance is still alive.
TDtmNmVorel* DtmNmVorel() {
  return gDtmNmVorel;
}

// The order matters: bindHandlers looks up COD_EMPL and RMT_NIVE by name, so the fields must be
// defined before it runs.
TDtmNmVorel::TDtmNmVorel(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DtmNmVorel"));
  defineDataSets();
  bindHandlers();
  frxRNmVorel = new report::ReportComponent(QStringLiteral("frxRNmVorel"), this);
  frxCarAnve = new report::ReportComponent(QStringLiteral("frxCarAnve"), this);
  frxReverso = new report::ReportComponent(QStringLiteral("frxReverso"), this);
  frxReport1 = new report::ReportComponent(QStringLiteral("frxReport1"), this);
  // Each entry joins the name a report uses with the dataset's own name, the dataset and its
  // optional first and next handlers. Only the requests have handlers, because moving to another
  // request is what makes the photo, contract and position data change.
  reportDataSets_ = {
      {QStringLiteral("frxDBQryNmVorel"), QStringLiteral("QryNmVorel"), &QryNmVorel,
       [this](db::DataSet& d) { frxDBQryNmVorelFirst(d); }, [this](db::DataSet& d) { frxDBQryNmVorelNext(d); }},
      {QStringLiteral("frxDBQryGnEmpre"), QStringLiteral("QryGnEmpre"), &QryGnEmpre, {}, {}},
      {QStringLiteral("frxDBQryBiFoemp"), QStringLiteral("QryBiFoemp"), &QryBiFoemp, {}, {}},
      {QStringLiteral("frxDBBiCargo"), QStringLiteral("QryBiCargo"), &QryBiCargo, {}, {}},
      {QStringLiteral("frxDBLogoEmpr"), QStringLiteral("CdsLogoEmpr"), &CdsLogoEmpr, {}, {}},
  };
  if (!gDtmNmVorel) gDtmNmVorel = this;
}

TDtmNmVorel::~TDtmNmVorel() {
  // Only the registered instance resets the pointer, so destroying a second module does not
  // unregister the first.
  if (gDtmNmVorel == this) gDtmNmVorel = nullptr;
  // The datasets close as they go; by then the form may be gone, so no rule may run any more.
  unbindHandlers();
  form_ = nullptr;
}

// ---- datasets ----

void TDtmNmVorel::defineDataSets() {
  defineRequestDataSet();
  definePersonDataSets();
  definePhotoDataSet();
  defineReferenceDataSets();
  defineCardDataSets();
}

// The requests: the statement with its engine sections and the persistent fields.
void TDtmNmVorel::defineRequestDataSet() {
  QryNmVorel.setProviderName(QStringLiteral("DtsPNmVorel"));
  QryNmVorel.setSMainTable(QStringLiteral("NM_VOREL"));
  // Each section between {IF ...} and {FI} holds the text meant for one database engine. The
  // Oracle form casts RUT_FOFI to 150 characters, the size its persistent field is given in
  // defineRequestFields.
  setStatement(
      QryNmVorel,
      {QStringLiteral("SELECT ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,TIP_REGI,TIP_DOCU,NRO_CONT,COD_EMPL,NOM_EMPL,"
                      "APE_EMPL,GRU_SANG,FAC_SANG,"),
       QStringLiteral("       NOM_EMPR,COD_ARBO,IDE_ARBO,RMT_NIVE,MOT_SOLI,RMT_SOLI,TIP_CARN,FUE_IMPR,REV_ERSO,"
                      "OBS_ERVA,NRO_CARN,CAS_CONT,"),
       QStringLiteral("       ADJ_GUID,{IF ORA} CAST( RUT_FOFI AS VARCHAR2(150)) AS RUT_FOFI {FI} {IF MSSQL} "
                      "RUT_FOFI {FI}"),
       QStringLiteral("FROM NM_VOREL")});
  defineRequestFields();
}

// What a request's lookups read of the person: the unit's name, the employee, the blood data and the active contract.
void TDtmNmVorel::definePersonDataSets() {
  // The four parameters select the row of GN_ANIVE, and the join over COD_NIVE and NUM_NIVE leads
  // from it to the name in GN_NIVEL.
  QryGnNivel.setProviderName(QStringLiteral("DtsPGnNivel"));
  setStatement(
      QryGnNivel,
      {QStringLiteral("SELECT B.NOM_NIVE"), QStringLiteral("  FROM GN_ANIVE A, GN_NIVEL B"),
       QStringLiteral(" WHERE A.COD_EMPR = B.COD_EMPR AND"), QStringLiteral("       A.COD_ARBO = B.COD_ARBO AND"),
       QStringLiteral("       A.IDE_ARBO = B.IDE_ARBO AND"), QStringLiteral("       A.COD_NIVE = B.COD_NIVE AND"),
       QStringLiteral("       A.NUM_NIVE = B.NUM_NIVE AND"), QStringLiteral("       A.COD_EMPR = :PSMCOD_EMPR AND"),
       QStringLiteral("       A.COD_ARBO = :PSMCOD_ARBO AND"), QStringLiteral("       A.IDE_ARBO = :PSTIDE_ARBO AND"),
       QStringLiteral("       A.RMT_ANIV = :PINRMT_ANIV")});
  // The parameters are looked up here, not added: they come from the :NAME marks of the statement,
  // so setStatement has to run first. A name changed in the statement must be changed here and in
  // unitName as well.
  QryGnNivel.paramByName(QStringLiteral("PSMCOD_EMPR")).setDataType(FieldType::SmallInt);
  QryGnNivel.paramByName(QStringLiteral("PSMCOD_ARBO")).setDataType(FieldType::SmallInt);
  QryGnNivel.paramByName(QStringLiteral("PSTIDE_ARBO")).setDataType(FieldType::String);
  QryGnNivel.paramByName(QStringLiteral("PINRMT_ANIV")).setDataType(FieldType::Integer);
  addField(QryGnNivel, QStringLiteral("NOM_NIVE"), FieldType::String, 90);

  // BI_EMPLE and BI_DATAD share this condition, and the contract statement uses the same two
  // parameter names. That is what lets the loop at the end set the types for all three, and lets
  // callers reuse one list of values.
  const QStringList personCondition = {QStringLiteral(" WHERE COD_EMPR = :PSMCOD_EMPR AND"),
                                       QStringLiteral("       COD_EMPL = :PFLCOD_EMPL")};
  QryBiEmple.setProviderName(QStringLiteral("DtsPBiEmple"));
  setStatement(QryBiEmple,
               QStringList{QStringLiteral("SELECT NOM_EMPL, APE_EMPL, TIP_DOCU"), QStringLiteral("  FROM BI_EMPLE")} +
                   personCondition);
  addField(QryBiEmple, QStringLiteral("NOM_EMPL"), FieldType::String, 25);
  addField(QryBiEmple, QStringLiteral("APE_EMPL"), FieldType::String, 40);
  addField(QryBiEmple, QStringLiteral("TIP_DOCU"), FieldType::FixedChar, 1);

  QryBiDatad.setProviderName(QStringLiteral("DtsPBiDatad"));
  setStatement(QryBiDatad, QStringList{QStringLiteral("SELECT GRU_SANG, FAC_SANG"), QStringLiteral("  FROM BI_DATAD")} +
                               personCondition);
  addField(QryBiDatad, QStringLiteral("GRU_SANG"), FieldType::String, 3);
  addField(QryBiDatad, QStringLiteral("FAC_SANG"), FieldType::String, 8);

  QryNmContr.setProviderName(QStringLiteral("DtsPNmContr"));
  setStatement(QryNmContr,
               {QStringLiteral("SELECT NRO_CONT, IDE_ARBO, COD_ARBO, RMT_NIVE, COD_CARG"),
                QStringLiteral("  FROM NM_CONTR"), QStringLiteral(" WHERE COD_EMPR = :PSMCOD_EMPR AND"),
                QStringLiteral("       COD_EMPL = :PFLCOD_EMPL AND"), QStringLiteral("       IND_ACTI = 'A'")});
  addField(QryNmContr, QStringLiteral("NRO_CONT"), FieldType::String, 12);
  addField(QryNmContr, QStringLiteral("IDE_ARBO"), FieldType::String, 2);
  addField(QryNmContr, QStringLiteral("COD_ARBO"), FieldType::SmallInt);
  addField(QryNmContr, QStringLiteral("RMT_NIVE"), FieldType::Integer);
  addField(QryNmContr, QStringLiteral("COD_CARG"), FieldType::FixedChar, 6);
  // The identification is a Float in each of these queries, like COD_EMPL on the request, and so
  // can hold values above 2147483647, where an Integer ends.
  for (data::SClientDataSet* person : {&QryBiEmple, &QryBiDatad, &QryNmContr}) {
    person->paramByName(QStringLiteral("PSMCOD_EMPR")).setDataType(FieldType::SmallInt);
    person->paramByName(QStringLiteral("PFLCOD_EMPL")).setDataType(FieldType::Float);
  }
}

void TDtmNmVorel::definePhotoDataSet() {
  // The photo's statement belongs to its provider on the server.
  QryBiFoemp.setProviderName(QStringLiteral("DtsPBiFoemp"));
  QryBiFoemp.setSMainTable(QStringLiteral("BI_FOEMP"));
  // With no statement on this side there are no marks to take parameters from, so they are added
  // by hand. Their names and types must agree with what the provider expects.
  QryBiFoemp.params().add(QStringLiteral("PSM_COD_EMPR"), FieldType::SmallInt);
  QryBiFoemp.params().add(QStringLiteral("PFL_COD_EMPL"), FieldType::Float);
  // COD_EMPR and COD_EMPL are marked as the key, so a changed photo is matched to its row by
  // company and person.
  addField(QryBiFoemp, QStringLiteral("COD_EMPR"), FieldType::SmallInt, 0, {}, true).providerFlags().inKey = true;
  addField(QryBiFoemp, QStringLiteral("COD_EMPL"), FieldType::Float, 0, {}, true).providerFlags().inKey = true;
  addField(QryBiFoemp, QStringLiteral("FOT_EMPL"), FieldType::Blob);
  addField(QryBiFoemp, QStringLiteral("ACT_USUA"), FieldType::FixedChar, 8, {}, true);
  addField(QryBiFoemp, QStringLiteral("ACT_HORA"), FieldType::DateTime, 0, {}, true);
  addField(QryBiFoemp, QStringLiteral("ACT_ESTA"), FieldType::FixedChar, 1, {}, true);
  // Changes of the photo row reach the form through this source, once bindHandlers has attached
  // DtsFotoDataChange to it.
  DtsFoto.setDataSet(&QryBiFoemp);
}

// The person's earlier request, the company and the position.
void TDtmNmVorel::defineReferenceDataSets() {
  QryConsulNMVOREL.setProviderName(QStringLiteral("DtsPConsulNMVOREL"));
  QryConsulNMVOREL.params().add(QStringLiteral("P_COD_EMPR"), FieldType::SmallInt);
  QryConsulNMVOREL.params().add(QStringLiteral("P_COD_EMPL"), FieldType::Float);
  // These six fields are the ones fillFromEarlierRequest reads: TIP_DOCU to compare with the type
  // chosen, the other five to copy into the request.
  addField(QryConsulNMVOREL, QStringLiteral("TIP_DOCU"), FieldType::FixedChar, 1, {}, true);
  addField(QryConsulNMVOREL, QStringLiteral("NOM_EMPL"), FieldType::String, 25);
  addField(QryConsulNMVOREL, QStringLiteral("APE_EMPL"), FieldType::String, 40);
  addField(QryConsulNMVOREL, QStringLiteral("GRU_SANG"), FieldType::String, 3);
  addField(QryConsulNMVOREL, QStringLiteral("FAC_SANG"), FieldType::String, 8);
  addField(QryConsulNMVOREL, QStringLiteral("NOM_EMPR"), FieldType::String, 80);

  // VerDigiFlags takes the country from PAI_EMPR of this row, so the company must be open before a
  // flag is read.
  QryGnEmpre.setProviderName(QStringLiteral("DtsGnEmpre"));
  QryGnEmpre.params().add(QStringLiteral("PSM_COD_EMPR"), FieldType::SmallInt);
  addField(QryGnEmpre, QStringLiteral("COD_EMPR"), FieldType::SmallInt, 0, {}, true);
  addField(QryGnEmpre, QStringLiteral("INI_EMPR"), FieldType::FixedChar, 10, {}, true);
  addField(QryGnEmpre, QStringLiteral("NOM_EMPR"), FieldType::FixedChar, 80, {}, true);
  addField(QryGnEmpre, QStringLiteral("BMP_REPO"), FieldType::Blob);
  addField(QryGnEmpre, QStringLiteral("NIT_EMPR"), FieldType::Float, 0, {}, true);
  addField(QryGnEmpre, QStringLiteral("PAI_EMPR"), FieldType::SmallInt);

  QryBiCargo.setProviderName(QStringLiteral("DtsPBiCargo"));
  setStatement(QryBiCargo,
               {QStringLiteral("SELECT NOM_CARG "), QStringLiteral("FROM BI_CARGO "),
                QStringLiteral("WHERE COD_EMPR = :P_COD_EMPR"), QStringLiteral("  AND COD_CARG = :P_COD_CARG")});
  QryBiCargo.paramByName(QStringLiteral("P_COD_EMPR")).setDataType(FieldType::SmallInt);
  QryBiCargo.paramByName(QStringLiteral("P_COD_CARG")).setDataType(FieldType::String);
  addField(QryBiCargo, QStringLiteral("NOM_CARG"), FieldType::String, 40);
}

// The card numbers, the digital flags and the logo of a portrait-card run.
void TDtmNmVorel::defineCardDataSets() {
  QryNroCarnMax.setProviderName(QStringLiteral("DtsPNroCarnMax"));
  // MAX without GROUP BY returns one row even for a company that has no requests; its NRO_CARN is
  // then null.
  setStatement(QryNroCarnMax, {QStringLiteral("SELECT {IF ORACLE}CAST(MAX(NRO_CARN) AS NUMBER(5,0)) NRO_CARN{FI} "
                                              "{IF MSSQL}CAST(MAX(NRO_CARN) AS SMALLINT) AS NRO_CARN{FI}"),
                               QStringLiteral("  FROM NM_VOREL"), QStringLiteral(" WHERE COD_EMPR = :P_COD_EMPR")});
  QryNroCarnMax.paramByName(QStringLiteral("P_COD_EMPR")).setDataType(FieldType::SmallInt);
  addField(QryNroCarnMax, QStringLiteral("NRO_CARN"), FieldType::SmallInt).setReadOnly(true);

  QryGnDigif.setProviderName(QStringLiteral("DtsPGnDigif"));
  // A flag applies when its country is the one given or 0, and when its EMP_VARI is 0 or belongs
  // to the company. The subquery ties EMP_VARI to COD_DIFL, not to COD_EMPR, so the company code
  // itself must not be compared with EMP_VARI.
  setStatement(QryGnDigif,
               {QStringLiteral(" SELECT VAL_VARI, TIP_DATO"), QStringLiteral("FROM GN_DIGIF"),
                QStringLiteral("WHERE (COD_VARI = :PCODVARI)"),
                QStringLiteral("  AND (PAI_VARI = :PCODPAIS OR PAI_VARI = 0)"), QStringLiteral("  AND ("),
                QStringLiteral("    EXISTS ("), QStringLiteral("      SELECT DISTINCT 1 FROM GN_EMPRE"),
                QStringLiteral("      WHERE COD_EMPR = :PCODEMPR"), QStringLiteral("        AND EMP_VARI = COD_DIFL"),
                QStringLiteral("    ) OR"), QStringLiteral("    (EMP_VARI = 0)"), QStringLiteral("  )")});
  QryGnDigif.paramByName(QStringLiteral("PCODVARI")).setDataType(FieldType::String);
  QryGnDigif.paramByName(QStringLiteral("PCODPAIS")).setDataType(FieldType::SmallInt);
  QryGnDigif.paramByName(QStringLiteral("PCODEMPR")).setDataType(FieldType::SmallInt);
  addField(QryGnDigif, QStringLiteral("VAL_VARI"), FieldType::FixedChar, 20);
  addField(QryGnDigif, QStringLiteral("TIP_DATO"), FieldType::FixedChar, 1);

  // The logo dataset is local: it has no provider, setCardForm gives it no server, and
  // createDataSet opens it empty in memory with its single blob field.
  CdsLogoEmpr.fieldDefs().push_back(db::FieldDef{QStringLiteral("IMG_LOGO"), FieldType::Blob});
  CdsLogoEmpr.createDataSet();
}

// The labels serve more than the screen, since compareWithMasterData names the differing fields by
// them in its question. COD_EMPR, COD_EMPL and RMT_SOLI are marked as the key; numberCard uses the
// same three columns to find the row it numbers.
void TDtmNmVorel::defineRequestFields() {
  db::DataSet& q = QryNmVorel;
  addField(q, QStringLiteral("ACT_USUA"), FieldType::String, 8, QStringLiteral("Usuario"));
  addField(q, QStringLiteral("ACT_HORA"), FieldType::DateTime, 0, QStringLiteral("Fecha"));
  addField(q, QStringLiteral("ACT_ESTA"), FieldType::FixedChar, 1, QStringLiteral("Operación"));
  addField(q, QStringLiteral("COD_EMPR"), FieldType::SmallInt, 0, QStringLiteral("Código Empresa"))
      .providerFlags()
      .inKey = true;
  addField(q, QStringLiteral("TIP_REGI"), FieldType::FixedChar, 1, QStringLiteral("Tipo Registro"));
  addField(q, QStringLiteral("TIP_DOCU"), FieldType::FixedChar, 1, QStringLiteral("Tipo Documento"));
  addField(q, QStringLiteral("NRO_CONT"), FieldType::String, 12, QStringLiteral("Nro. Contrato"));
  addField(q, QStringLiteral("COD_EMPL"), FieldType::Float, 0, QStringLiteral("Identificación")).providerFlags().inKey =
      true;
  addField(q, QStringLiteral("NOM_EMPL"), FieldType::String, 25, QStringLiteral("Nombres"));
  addField(q, QStringLiteral("APE_EMPL"), FieldType::String, 40, QStringLiteral("Apellidos"));
  addField(q, QStringLiteral("GRU_SANG"), FieldType::String, 3, QStringLiteral("Grupo Sanguíneo"));
  addField(q, QStringLiteral("FAC_SANG"), FieldType::String, 8, QStringLiteral("Factor Sanguíneo"));
  addField(q, QStringLiteral("NOM_EMPR"), FieldType::String, 80, QStringLiteral("Nombre Empresa"));
  addField(q, QStringLiteral("COD_ARBO"), FieldType::SmallInt, 0, QStringLiteral("Código Árbol"));
  addField(q, QStringLiteral("IDE_ARBO"), FieldType::String, 2, QStringLiteral("ID Árbol"));
  addField(q, QStringLiteral("RMT_NIVE"), FieldType::Integer, 0, QStringLiteral("Secuencial Dependencia"));
  addField(q, QStringLiteral("MOT_SOLI"), FieldType::FmtMemo, 0, QStringLiteral("Motivo Solicitud"));
  addField(q, QStringLiteral("RMT_SOLI"), FieldType::Integer, 0, QStringLiteral("Secuencial Solicitud"))
      .providerFlags()
      .inKey = true;
  addField(q, QStringLiteral("TIP_CARN"), FieldType::FixedChar, 1, QStringLiteral("Tipo Plantilla"));
  addField(q, QStringLiteral("FUE_IMPR"), FieldType::FixedChar, 1, QStringLiteral("Fue Impreso"));
  addField(q, QStringLiteral("REV_ERSO"), FieldType::String, 255, QStringLiteral("Reverso"));
  addField(q, QStringLiteral("OBS_ERVA"), FieldType::String, 255, QStringLiteral("Observaciones"));
  addField(q, QStringLiteral("NRO_CARN"), FieldType::SmallInt, 0, QStringLiteral("Número de Carné"));
  addField(q, QStringLiteral("CAS_CONT"), FieldType::Integer, 0, QStringLiteral("Secuencial WorkFlow"))
      .setVisible(false);
  addField(q, QStringLiteral("ADJ_GUID"), FieldType::String, 36, QStringLiteral("Identificador GUID"))
      .setVisible(false);
  addField(q, QStringLiteral("RUT_FOFI"), FieldType::String, 150);

  // This field shows INI_EMPR of the company record whose COD_EMPR equals the request's. The
  // record comes from the form, so the lookup dataset is attached in setCardForm and not here.
  db::Field& company = q.addField(QStringLiteral("DtfNmbEmpresa"), FieldType::String, 10, FieldKind::Lookup);
  company.setDisplayLabel(QStringLiteral("Nombre Empresa"));
  company.setKeyFields(QStringLiteral("COD_EMPR"));
  company.setLookupKeyFields(QStringLiteral("COD_EMPR"));
  company.setLookupResultField(QStringLiteral("INI_EMPR"));
  // The unit's name is not a column of the statement. QryNmVorelCalcFields computes it from
  // COD_ARBO, IDE_ARBO and RMT_NIVE, and the validation of RMT_NIVE sets it as soon as the unit
  // changes.
  q.addField(QStringLiteral("DtfNmbNive"), FieldType::String, 90, FieldKind::Calculated)
      .setDisplayLabel(QStringLiteral("Nombre Dependencia"));
}

// Each handler captures this module, so it must be gone before the datasets are destroyed. A
// handler added here needs its counterpart in unbindHandlers.
void TDtmNmVorel::bindHandlers() {
  QryNmVorel.OnNewRecord = [this](db::DataSet& d) { QryNmVorelNewRecord(d); };
  QryNmVorel.AfterEdit = [this](db::DataSet& d) { QryNmVorelAfterEdit(d); };
  QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).OnValidate = [this](db::Field& f) {
    QryNmVorelCOD_EMPLValidate(f);
  };
  QryNmVorel.fieldByName(QStringLiteral("RMT_NIVE")).OnValidate = [this](db::Field& f) {
    QryNmVorelRMT_NIVEValidate(f);
  };
  QryNmVorel.OnCalcFields = [this](db::DataSet& d) { QryNmVorelCalcFields(d); };
  QryNmVorel.AfterScroll = [this](db::DataSet& d) { QryNmVorelAfterScroll(d); };
  QryNmVorel.BeforePost = [this](db::DataSet& d) { QryNmVorelBeforePost(d); };
  QryNmVorel.OnReconcileError = [this](db::ClientDataSet& d, const db::EReconcileError& e, db::UpdateKind kind,
                                       db::ReconcileAction& action) { QryNmVorelReconcileError(d, e, kind, action); };
  QryNmVorel.AfterCancel = [this](db::DataSet& d) { QryNmVorelAfterCancel(d); };
  QryNmVorel.AfterClose = [this](db::DataSet& d) { QryNmVorelAfterClose(d); };
  QryBiFoemp.OnNewRecord = [this](db::DataSet& d) { QryBiFoempNewRecord(d); };
  QryBiFoemp.AfterEdit = [this](db::DataSet& d) { QryBiFoempAfterEdit(d); };
  QryBiFoemp.AfterApplyUpdates = [this](db::ClientDataSet& d) { QryBiFoempAfterApplyUpdates(d); };
  DtsFoto.OnDataChange = [this](db::DataSource& s, db::Field* f) { DtsFotoDataChange(s, f); };
}

void TDtmNmVorel::unbindHandlers() {
  QryNmVorel.OnNewRecord = {};
  QryNmVorel.AfterEdit = {};
  QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).OnValidate = {};
  QryNmVorel.fieldByName(QStringLiteral("RMT_NIVE")).OnValidate = {};
  QryNmVorel.OnCalcFields = {};
  QryNmVorel.AfterScroll = {};
  QryNmVorel.BeforePost = {};
  QryNmVorel.OnReconcileError = {};
  QryNmVorel.AfterCancel = {};
  QryNmVorel.AfterClose = {};
  QryBiFoemp.OnNewRecord = {};
  QryBiFoemp.AfterEdit = {};
  QryBiFoemp.AfterApplyUpdates = {};
  DtsFoto.OnDataChange = {};
  // The company record belongs to the form's side and may already be destroyed, so the lookup
  // field must let go of it too.
  QryNmVorel.fieldByName(QStringLiteral("DtfNmbEmpresa")).setLookupDataSet(nullptr);
}

// The form is not owned. Passing null detaches the module: the datasets lose their server and the
// lookup field its company record, so this has to happen before the form or its connection goes
// away.
void TDtmNmVorel::setCardForm(CardFormServices* form) {
  form_ = form;
  db::Provider* server = form ? &form->connection() : nullptr;
  // These are the datasets that have a provider name. A new remote dataset must be added to the
  // list, or it is left without a connection.
  for (data::SClientDataSet* dataSet : std::initializer_list<data::SClientDataSet*>{
           &QryNmVorel, &QryGnNivel, &QryBiEmple, &QryBiDatad, &QryNmContr, &QryBiFoemp, &QryConsulNMVOREL, &QryGnEmpre,
           &QryBiCargo, &QryNroCarnMax, &QryGnDigif}) {
    dataSet->setRemoteServer(server);
  }
  QryNmVorel.fieldByName(QStringLiteral("DtfNmbEmpresa")).setLookupDataSet(form ? form->companyRecord() : nullptr);
}

// Rules that cannot work without the form go through here and raise a readable error instead of
// using a null pointer. The rules that may run while there is no form, after a cancel, a close or
// a photo change, test form_ themselves.
CardFormServices& TDtmNmVorel::form() const {
  if (!form_) throw Exception(QStringLiteral("DtmNmVorel: el formulario de solicitudes de carné no está creado"));
  return *form_;
}

// The code of the current company is kept in the application's tag and read anew on each call, so
// a query uses the company in force when it is opened.
std::int16_t TDtmNmVorel::company() const {
  return ui::application().tag();
}

// Audit times come from the server, so the clock of the workstation does not enter the records.
// Each call goes over the form's connection and therefore needs the form.
QDateTime TDtmNmVorel::serverTime() const {
  std::vector<Variant> none;
  return form().connection().call(QStringLiteral("BuscarFechaServidor"), none).toDateTime();
}

// ---- service operations ----

std::int16_t TDtmNmVorel::ObtenerNroCarne() {
  // Returns the highest number in use, not the next one; QryNmVorelNewRecord adds the 1. Closing
  // the dataset first makes the query run again, so numbers stored since the last call are
  // counted.
  QryNroCarnMax.close();
  QryNroCarnMax.paramByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(company());
  QryNroCarnMax.open();
  return static_cast<std::int16_t>(QryNroCarnMax.fieldByName(QStringLiteral("NRO_CARN")).asInteger());
}

// Gives a flag as trimmed text. A flag that does not exist and one with a blank value both come
// back as "0", so callers need no separate test for a missing flag. An error while reading is
// raised again with the flag's code in its message.
QString TDtmNmVorel::VerDigiFlags(const QString& pStCodVari) {
  // Declared ahead of the try, this closes the dataset on a normal return as well as after an
  // error. The value has been copied to a QString by then, so closing does not affect the result.
  ScopeExit closeFlags([this] { QryGnDigif.close(); });
  try {
    QryGnDigif.close();
    QryGnDigif.paramByName(QStringLiteral("PCODVARI")).setAsString(pStCodVari);
    // The country is read from the company row, so a closed company dataset is reported as an
    // error before the flag query is opened.
    if (!QryGnEmpre.active()) QryGnEmpre.raiseError(messages::closedDataSet());
    QryGnDigif.paramByName(QStringLiteral("PCODPAIS"))
        .setAsSmallInt(static_cast<std::int16_t>(QryGnEmpre.fieldByName(QStringLiteral("Pai_Empr")).asInteger()));
    QryGnDigif.paramByName(QStringLiteral("PCODEMPR")).setAsSmallInt(company());
    QryGnDigif.open();
  } catch (const std::exception& e) {
    throw Exception(QStringLiteral("Error leyendo DIGIFLAG '%1': %2").arg(pStCodVari, ui::exceptionMessage(e)));
  }
  if (QryGnDigif.isEmpty()) return QStringLiteral("0");
  const QString value = QryGnDigif.fieldByName(QStringLiteral("VAL_VARI")).asString().trimmed();
  return value.isEmpty() ? QStringLiteral("0") : value;
}

// ---- report data sets ----

const TDtmNmVorel::ReportDataSet* TDtmNmVorel::findReportDataSet(const QString& userName) const {
  // Names match without regard to case. The result points into reportDataSets_, so it is valid
  // only as long as that list, and it is null for an unknown name.
  for (const ReportDataSet& r : reportDataSets_)
    if (r.userName.compare(userName, Qt::CaseInsensitive) == 0) return &r;
  return nullptr;
}

void TDtmNmVorel::publishReportDataSets(report::ReportEngine& engine) const {
  // The engine receives the module's own datasets by reference, and the handlers capture the
  // module, so the module must outlive the engine's use of them.
  for (const ReportDataSet& r : reportDataSets_) {
    report::ReportDataSet& published = engine.addDataSet(r.userName, *r.dataSet);
    published.OnFirst = r.OnFirst;
    published.OnNext = r.OnNext;
  }
}

// The pointers and callbacks returned all refer to this module, so the data must not be used after
// it is destroyed. The first and next handlers are the ones publishReportDataSets hands out for
// the requests, which makes both ways of printing position the related data alike.
CardReportData TDtmNmVorel::cardReportData() {
  CardReportData data;
  data.requests = &QryNmVorel;
  data.photos = &QryBiFoemp;
  data.company = &QryGnEmpre;
  data.position = &QryBiCargo;
  data.logo = &CdsLogoEmpr;
  data.OnFirst = [this](db::DataSet& d) { frxDBQryNmVorelFirst(d); };
  data.OnNext = [this](db::DataSet& d) { frxDBQryNmVorelNext(d); };
  data.OnGetValue = [this](const QString& name) { return frxReport1GetValue(name); };
  data.OnCardCode = [this] { return CodigoCarne(); };
  return data;
}

// Empty text means there is no code to print: no request is open, the request has no card number
// yet, or the server answered something other than 1. The first two cases return before the server
// is called.
QString TDtmNmVorel::CodigoCarne() {
  if (!QryNmVorel.active() || QryNmVorel.isEmpty() || QryNmVorel.fieldByName(QStringLiteral("NRO_CARN")).isNull()) {
    return {};
  }
  // The last argument starts empty and receives the code from the server, which is why the
  // arguments are kept in a variable and args[3] is read after the call.
  std::vector<Variant> args{
      Variant(company()), Variant(QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).asFloat()),
      Variant(static_cast<std::int32_t>(QryNmVorel.fieldByName(QStringLiteral("RMT_SOLI")).asInteger())),
      Variant(QString())};
  const Variant found = form().connection().call(QStringLiteral("CodigoCarne"), args);
  return found.toInt() == 1 ? args[3].toDisplayString() : QString();
}

// ---- request rules ----

bool TDtmNmVorel::isEmployeeRequest() const {
  // Either sign is enough: "E" in TIP_REGI, or the form's selector at index 0. With "E" in the
  // field the form is not asked at all.
  return QryNmVorel.fieldByName(QStringLiteral("TIP_REGI")).asString() == QLatin1String("E") ||
         form().DBRgrTipRegiItemIndex() == 0;
}

// A new request starts as an unprinted employee request of the current company, stamped with the
// user, the server's time and "A". TIP_CARN starts empty; QryNmVorelBeforePost fills it for
// requests of type X.
void TDtmNmVorel::QryNmVorelNewRecord(db::DataSet& dataSet) {
  dataSet.fieldByName(QStringLiteral("ACT_USUA")).setAsString(form().CodiUsua());
  dataSet.fieldByName(QStringLiteral("ACT_HORA")).setAsDateTime(serverTime());
  dataSet.fieldByName(QStringLiteral("ACT_ESTA")).setAsString(QStringLiteral("A"));
  dataSet.fieldByName(QStringLiteral("COD_EMPR")).setValue(company());
  dataSet.fieldByName(QStringLiteral("FUE_IMPR")).setAsString(QStringLiteral("N"));
  dataSet.fieldByName(QStringLiteral("TIP_REGI")).setAsString(QStringLiteral("E"));
  dataSet.fieldByName(QStringLiteral("TIP_CARN")).clear();
  dataSet.fieldByName(QStringLiteral("RMT_SOLI")).setAsInteger(0);
  // The sum is kept in an int so the limit can be tested before it goes into the field: 32767 + 1
  // is 32768 here, while a 16-bit value would turn negative and pass the test.
  const int next = ObtenerNroCarne() + 1;
  if (next > kLastCardNumber) throw Exception(QString::fromUtf8(kNoCardNumberLeft));
  dataSet.fieldByName(QStringLiteral("NRO_CARN")).setAsInteger(next);
  // The new request has no identification yet, so the photo of the request shown before must not
  // stay beside it.
  QryBiFoemp.close();
  form().Foto().clear();
}

// An edit is stamped "M" where a new request gets "A". It then gives a photo path to a request
// that has none stored and, for employees, offers the data that has changed in the master tables
// since.
void TDtmNmVorel::QryNmVorelAfterEdit(db::DataSet& dataSet) {
  dataSet.fieldByName(QStringLiteral("ACT_USUA")).setAsString(form().CodiUsua());
  dataSet.fieldByName(QStringLiteral("ACT_HORA")).setAsDateTime(serverTime());
  dataSet.fieldByName(QStringLiteral("ACT_ESTA")).setAsString(QStringLiteral("M"));
  photoPathStep(dataSet.fieldByName(QStringLiteral("COD_EMPL")).asString());
  if (isEmployeeRequest()) compareWithMasterData();
}

// Rereads the employee and blood rows, collects the fields whose text differs from the request's
// and asks one question about them all. Nothing is changed before the user agrees. If the surname
// and the blood factor differ, the question lists "Apellidos, Factor Sanguíneo", and a yes updates
// both.
void TDtmNmVorel::compareWithMasterData() {
  const Variant identification = QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).value();
  const std::vector<std::pair<QString, Variant>> person = {{QStringLiteral("PSMCOD_EMPR"), Variant(company())},
                                                           {QStringLiteral("PFLCOD_EMPL"), identification}};
  reopen(QryBiEmple, person);
  reopen(QryBiDatad, person);
  QStringList labels;
  std::vector<std::pair<db::Field*, Variant>> updates;
  const auto compare = [&](const db::DataSet& master, const char* name) {
    db::Field& own = QryNmVorel.fieldByName(QString::fromLatin1(name));
    const db::Field& theirs = master.fieldByName(QString::fromLatin1(name));
    if (theirs.asString() == own.asString()) return;
    labels << own.displayLabel();
    updates.emplace_back(&own, theirs.value());
  };
  // A person without a row in a master table is not a difference: the request keeps its values.
  // fillEmployee treats the same case the other way and clears them.
  if (!QryBiEmple.isEmpty())
    for (const char* name : {"NOM_EMPL", "APE_EMPL", "TIP_DOCU"}) compare(QryBiEmple, name);
  if (!QryBiDatad.isEmpty())
    for (const char* name : {"GRU_SANG", "FAC_SANG"}) compare(QryBiDatad, name);
  if (labels.isEmpty()) return;
  const QString question = QStringLiteral("Los siguientes campos fueron modificados recientemente (") +
                           labels.join(QStringLiteral(", ")) + QStringLiteral("). ¿Desea actualizarlos?");
  if (!ui::dialogs().confirm(question)) return;
  // COD_EMPL is not among these fields, so writing them does not start the identification's
  // validation, which would fill the whole request again.
  for (auto& [field, value] : updates) field->setValue(value);
}

// Takes one of three ways for a new identification: a request that is not for an employee is
// filled from an earlier request, an employee's emptied identification clears the personal data,
// and any other one is looked up in the master tables.
void TDtmNmVorel::QryNmVorelCOD_EMPLValidate(db::Field& field) {
  if (!isEmployeeRequest()) {
    fillFromEarlierRequest(field.asString());
  } else if (field.isNull()) {
    clearEmployeeData();
  } else {
    fillEmployee(field.value());
  }
  // Common to all three ways and done last, so a lookup that raises an error leaves the photo path
  // as it was.
  photoPathStep(field.asString());
}

void TDtmNmVorel::fillFromEarlierRequest(const QString& identification) {
  QryConsulNMVOREL.close();
  QryConsulNMVOREL.paramByName(QStringLiteral("P_COD_EMPR")).setAsSmallInt(company());
  QryConsulNMVOREL.paramByName(QStringLiteral("P_COD_EMPL")).setValue(Variant(identification));
  QryConsulNMVOREL.open();
  // Without an earlier request, what the user has already typed stays as it is.
  if (QryConsulNMVOREL.isEmpty()) return;
  db::Field& tipDocu = QryNmVorel.fieldByName(QStringLiteral("TIP_DOCU"));
  const QString earlier = QryConsulNMVOREL.fieldByName(QStringLiteral("TIP_DOCU")).asString();
  // The question concerns the document type only. With "T" chosen and "C" in the earlier request,
  // yes keeps "T" and no puts "C" back; after either answer the names, blood data and company name
  // are copied below.
  if (earlier != tipDocu.asString()) {
    const bool keep = ui::dialogs().confirm(
        QStringLiteral("Existe un Registro Anterior de Solicitud para esta Identificación con Tipo de Documento "
                       "Distinto.\rDesea Dejar el que Acaba de Seleccionar y Continuar con el Registro?"));
    if (!keep) tipDocu.setAsString(earlier);
  }
  for (const char* name : {"NOM_EMPL", "APE_EMPL", "GRU_SANG", "FAC_SANG", "NOM_EMPR"}) {
    QryNmVorel.fieldByName(QString::fromLatin1(name))
        .setValue(QryConsulNMVOREL.fieldByName(QString::fromLatin1(name)).value());
  }
}

// The unit's name is cleared with COD_ARBO, IDE_ARBO and RMT_NIVE, so no name stays on screen
// beside an empty unit.
void TDtmNmVorel::clearEmployeeData() {
  for (const char* name : {"NOM_EMPL", "APE_EMPL", "TIP_DOCU", "GRU_SANG", "FAC_SANG", "NRO_CONT", "COD_ARBO",
                           "IDE_ARBO", "RMT_NIVE", "DtfNmbNive"}) {
    QryNmVorel.fieldByName(QString::fromLatin1(name)).clear();
  }
}

// Fills the request from three lookups by company and identification: the employee, the blood data
// and the active contract. Each one is reopened before its fields are copied, because copying
// reads its current row.
void TDtmNmVorel::fillEmployee(const Variant& identification) {
  const std::vector<std::pair<QString, Variant>> person = {{QStringLiteral("PSMCOD_EMPR"), Variant(company())},
                                                           {QStringLiteral("PFLCOD_EMPL"), identification}};
  const auto copy = [this](const db::DataSet& from, std::initializer_list<const char*> names) {
    for (const char* name : names) {
      db::Field& own = QryNmVorel.fieldByName(QString::fromLatin1(name));
      // A lookup without a row clears its fields, so nothing of the person typed before remains in
      // the request.
      if (from.isEmpty())
        own.clear();
      else
        own.setValue(from.fieldByName(QString::fromLatin1(name)).value());
    }
  };
  reopen(QryBiEmple, person);
  copy(QryBiEmple, {"NOM_EMPL", "APE_EMPL", "TIP_DOCU"});
  reopen(QryBiDatad, person);
  copy(QryBiDatad, {"GRU_SANG", "FAC_SANG"});
  reopen(QryNmContr, person);
  // Without an active contract the contract number is cleared too, even one chosen in the list,
  // together with the unit and its name.
  if (QryNmContr.isEmpty()) {
    for (const char* name : {"NRO_CONT", "COD_ARBO", "IDE_ARBO", "RMT_NIVE", "DtfNmbNive"})
      QryNmVorel.fieldByName(QString::fromLatin1(name)).clear();
  } else {
    // A contract number chosen in the lookup list arrives before the identification and stays.
    db::Field& contract = QryNmVorel.fieldByName(QStringLiteral("NRO_CONT"));
    if (contract.asString().isEmpty()) contract.setValue(QryNmContr.fieldByName(QStringLiteral("NRO_CONT")).value());
    // RMT_NIVE has to come last: setting it runs QryNmVorelRMT_NIVEValidate, which reads COD_ARBO
    // and IDE_ARBO from the request to find the unit's name. In another order the name would be
    // looked up with the previous person's values.
    copy(QryNmContr, {"COD_ARBO", "IDE_ARBO", "RMT_NIVE"});
  }
  // The photo is read again at once, so the form shows the person just typed before the request is
  // posted.
  reopenPhoto(identification);
}

// Takes the new unit from the field being validated and the other two parts from the request as it
// stands, so the name changes without waiting for the record to be posted.
void TDtmNmVorel::QryNmVorelRMT_NIVEValidate(db::Field& field) {
  QryNmVorel.fieldByName(QStringLiteral("DtfNmbNive"))
      .setValue(unitName(QryNmVorel.fieldByName(QStringLiteral("COD_ARBO")).value(),
                         QryNmVorel.fieldByName(QStringLiteral("IDE_ARBO")).value(), field.value()));
}

// Runs again for the rows a report passes through, which is why unitName remembers its results
// during a walk.
void TDtmNmVorel::QryNmVorelCalcFields(db::DataSet& dataSet) {
  dataSet.fieldByName(QStringLiteral("DtfNmbNive"))
      .setValue(unitName(dataSet.fieldByName(QStringLiteral("COD_ARBO")).value(),
                         dataSet.fieldByName(QStringLiteral("IDE_ARBO")).value(),
                         dataSet.fieldByName(QStringLiteral("RMT_NIVE")).value()));
}

// Finds the unit's name for the current company, or null when one of the three parts is blank or
// no such unit exists. During a walk over the requests it remembers the names; at other times each
// call asks the server.
Variant TDtmNmVorel::unitName(const Variant& codArbo, const Variant& ideArbo, const Variant& rmtNive) {
  if (blank(codArbo) || blank(ideArbo) || blank(rmtNive)) return Variant::null();
  QString key;
  if (QryNmVorel.walking()) {
    // The serial tells one walk from the next. When it changes, the names of the earlier walk are
    // dropped, so a unit renamed between two reports prints with its new name.
    if (walkUnitNamesSerial_ != QryNmVorel.walkSerial()) {
      walkUnitNames_.clear();
      walkUnitNamesSerial_ = QryNmVorel.walkSerial();
    }
    // The separator keeps the parts apart. Without it COD_ARBO 1 with IDE_ARBO "23" and COD_ARBO
    // 12 with IDE_ARBO "3" would both begin with 123 and could share a key.
    key = QStringList{QString::number(company()), codArbo.toString(), ideArbo.toString(), rmtNive.toString()}.join(
        QChar(0x1f));
    if (auto it = walkUnitNames_.constFind(key); it != walkUnitNames_.constEnd()) return *it;
  } else {
    // Outside a walk a name may change at any moment, so nothing is kept and the key stays empty.
    walkUnitNames_.clear();
  }
  reopen(QryGnNivel, {{QStringLiteral("PSMCOD_EMPR"), Variant(company())},
                      {QStringLiteral("PSMCOD_ARBO"), codArbo},
                      {QStringLiteral("PSTIDE_ARBO"), ideArbo},
                      {QStringLiteral("PINRMT_ANIV"), rmtNive}});
  Variant name = QryGnNivel.isEmpty() ? Variant::null() : QryGnNivel.fieldByName(QStringLiteral("NOM_NIVE")).value();
  // The key is filled only during a walk, so other calls store nothing. A null name is stored as
  // well, and a unit that does not exist costs one query in the walk instead of one for each card.
  if (!key.isEmpty()) walkUnitNames_.insert(key, name);
  return name;
}

// Decides the path of the photo file when photos are kept as files, and leaves in gBoSavefoto
// whether QryNmVorelBeforePost has to write that file.
void TDtmNmVorel::photoPathStep(const QString& identification) {
  if (!form().photoFileMode()) return;
  // Reset before the early return below, so a flag left over from another request cannot make the
  // post write a file for a request that keeps its path.
  gBoSavefoto = false;
  db::Field& path = QryNmVorel.fieldByName(QStringLiteral("RUT_FOFI"));
  // A request whose stored row has a path keeps it. A path this same edit gave follows the identification:
  // typing the identification again must not leave the file named after the one typed first.
  if (!blank(path.value()) && !blank(path.oldValue())) return;
  gBoSavefoto = true;
  // With identification 79123456 the path is the folder lStRutFotDian with a file named 79123456
  // followed by lStExtfoto. Without an identification only the folder is stored, until the next
  // validation completes the path.
  path.setAsString(identification.isEmpty() ? lStRutFotDian
                                            : util::SuitePaths::child(lStRutFotDian, identification + lStExtfoto));
}

void TDtmNmVorel::QryNmVorelBeforePost(db::DataSet& dataSet) {
  // Requests of type X always carry card type "X" and contract "0", whatever the form left in
  // those two fields.
  if (dataSet.fieldByName(QStringLiteral("TIP_REGI")).asString() == QLatin1String("X")) {
    dataSet.fieldByName(QStringLiteral("TIP_CARN")).setAsString(QStringLiteral("X"));
    dataSet.fieldByName(QStringLiteral("NRO_CONT")).setAsString(QStringLiteral("0"));
  }
  // The file is written before the record is posted. A missing folder or a failed write raises an
  // exception here, which stops the post, so the request is not stored with a path whose file
  // could not be written.
  if (!form().photoFileMode() || !gBoSavefoto) return;
  // isDir follows links, so a link to a folder is a folder.
  if (!QFileInfo(lStRutFotDian).isDir()) throw Exception(QStringLiteral("No existe la ruta ") + lStRutFotDian);
  // Without a photo shown no file is written; the request still records its path.
  const PhotoPicture& photo = form().Foto();
  if (!photo.isEmpty()) photo.saveToFile(dataSet.fieldByName(QStringLiteral("RUT_FOFI")).asString());
}

// The form is told 0 for an employee request and 1 for any other type, so its fields follow the
// request the cursor stands on.
void TDtmNmVorel::QryNmVorelAfterScroll(db::DataSet& dataSet) {
  form().HabilitarCampos(dataSet.fieldByName(QStringLiteral("TIP_REGI")).asString() != QLatin1String("E") ? 1 : 0);
  // Only browsing rereads the photo here. In an insert or edit, QryNmVorelNewRecord and
  // fillEmployee look after it, and reopening the dataset would drop a photo row still being
  // changed.
  if (form().dtsFrmState() == db::DataSetState::Browse)
    reopenPhoto(dataSet.fieldByName(QStringLiteral("COD_EMPL")).value());
}

void TDtmNmVorel::QryNmVorelReconcileError(db::ClientDataSet& dataSet, const db::EReconcileError& e,
                                           db::UpdateKind updateKind, db::ReconcileAction& action) {
  QryNmVorel.TervoReconcileError(dataSet, e, updateKind, action);
}

// A photo being edited belongs to the request being cancelled, so its changes are dropped as well.
// The form is tested directly because a cancel may come when it is already detached.
void TDtmNmVorel::QryNmVorelAfterCancel(db::DataSet& /*dataSet*/) {
  if (QryBiFoemp.state() == db::DataSetState::Edit || QryBiFoemp.state() == db::DataSetState::Insert)
    QryBiFoemp.cancel();
  if (form_) form_->Foto().clear();
}

// Photo rows are read for the current request, so they close with the requests and the control is
// emptied.
void TDtmNmVorel::QryNmVorelAfterClose(db::DataSet& /*dataSet*/) {
  QryBiFoemp.close();
  if (form_) form_->Foto().clear();
}

// ---- photo rows ----

void TDtmNmVorel::reopenPhoto(const Variant& identification) {
  // For use outside printing. positionPrintData reopens the same dataset on its own and does not
  // call the display rule.
  reopen(QryBiFoemp,
         {{QStringLiteral("PSM_COD_EMPR"), Variant(company())}, {QStringLiteral("PFL_COD_EMPL"), identification}});
  // Opening changes the data the source shows; its data-change rule shows the photo.
  DtsFotoDataChange(DtsFoto, nullptr);
}

// The key of a new photo row is the current company and the identification in the current request,
// so the identification must be filled in before a photo is added.
void TDtmNmVorel::QryBiFoempNewRecord(db::DataSet& dataSet) {
  dataSet.fieldByName(QStringLiteral("ACT_USUA")).setAsString(form().CodiUsua());
  dataSet.fieldByName(QStringLiteral("ACT_HORA")).setAsDateTime(serverTime());
  dataSet.fieldByName(QStringLiteral("ACT_ESTA")).setAsString(QStringLiteral("A"));
  dataSet.fieldByName(QStringLiteral("COD_EMPR")).setValue(company());
  dataSet.fieldByName(QStringLiteral("COD_EMPL")).setValue(QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).value());
}

// The photo row carries its own audit stamp, separate from the request's: "M" here, "A" for a new
// row.
void TDtmNmVorel::QryBiFoempAfterEdit(db::DataSet& dataSet) {
  dataSet.fieldByName(QStringLiteral("ACT_USUA")).setAsString(form().CodiUsua());
  dataSet.fieldByName(QStringLiteral("ACT_HORA")).setAsDateTime(serverTime());
  dataSet.fieldByName(QStringLiteral("ACT_ESTA")).setAsString(QStringLiteral("M"));
}

void TDtmNmVorel::QryBiFoempAfterApplyUpdates(db::ClientDataSet& dataSet) {
  // A change the server refused is still pending (or back in edit): reading again would throw it away.
  if (dataSet.state() != db::DataSetState::Browse || dataSet.changeCount() > 0) return;
  reopenPhoto(QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).value());
}

void TDtmNmVorel::DtsFotoDataChange(db::DataSource& source, db::Field* /*field*/) {
  // While a report walks the requests the photo rows follow the cards; the control shows the photo of the
  // request the walk ends on.
  if (!form_ || QryNmVorel.walking()) return;
  db::DataSet* photo = source.dataSet();
  db::Field* picture = photo ? photo->findField(QStringLiteral("FOT_EMPL")) : nullptr;
  // No picture field, a closed dataset and an empty picture all clear the control, so the photo of
  // the person before does not stay on screen.
  if (!picture || !photo->active() || picture->asBytes().isEmpty()) {
    form_->Foto().clear();
    return;
  }
  form_->LoadPictureFromField(*picture);
}

// ---- printing ----

void TDtmNmVorel::frxDBQryNmVorelFirst(db::DataSet& /*dataSet*/) {
  // The first card needs its data positioned just like the later ones, so both events lead to the
  // same step.
  positionPrintData();
}

void TDtmNmVorel::frxDBQryNmVorelNext(db::DataSet& /*dataSet*/) {
  positionPrintData();
}

void TDtmNmVorel::positionPrintData() {
  // Each card prints its own person's photo. The photo control follows once, when the walk ends.
  reopen(QryBiFoemp, {{QStringLiteral("PSM_COD_EMPR"), Variant(company())},
                      {QStringLiteral("PFL_COD_EMPL"), QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).value()}});
  // The contract is read before the position because its COD_CARG is the key the position is
  // looked up with.
  reopen(QryNmContr, {{QStringLiteral("PSMCOD_EMPR"), Variant(company())},
                      {QStringLiteral("PFLCOD_EMPL"), QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).value()}});
  if (QryNmContr.isEmpty()) {
    // A person without an active contract prints no position, not the one of the card before.
    QryBiCargo.close();
  } else {
    // COD_CARG is a fixed-width field of six characters and may carry trailing blanks. Trimming
    // makes "A12   " look up the position "A12".
    reopen(QryBiCargo, {{QStringLiteral("P_COD_EMPR"), Variant(company())},
                        {QStringLiteral("P_COD_CARG"),
                         Variant(QryNmContr.fieldByName(QStringLiteral("COD_CARG")).asString().trimmed())}});
  }
  // Printing assigns card numbers only while gBoMedida is set. It comes last, so an error in one
  // of the lookups above uses up no number.
  if (gBoMedida) numberCard();
}

std::int64_t TDtmNmVorel::numberCard() {
  // A request that already has a number keeps it and uses up none of the run's, so printing it
  // again does not renumber it.
  if (!QryNmVorel.fieldByName(QStringLiteral("NRO_CARN")).isNull()) return 0;
  // gSmNroCarn is the number to give next. A value below 1 means there is none, the state this
  // method itself leaves after giving kLastCardNumber.
  if (gSmNroCarn < 1) throw Exception(QString::fromUtf8(kNoCardNumberLeft));
  // EjecutarSQL takes statement text only; the server accepts exactly this numbering statement and binds its
  // numbers itself. Every value pasted here is a number read from the request, never text a user typed.
  const QString statement =
      QStringLiteral(
          "UPDATE NM_VOREL SET NRO_CARN = %1 WHERE COD_EMPR = %2 AND COD_EMPL = %3 AND RMT_SOLI = %4 AND "
          "NRO_CARN IS NULL")
          .arg(gSmNroCarn)
          .arg(company())
          .arg(plainNumber(QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).asFloat()))
          .arg(QryNmVorel.fieldByName(QStringLiteral("RMT_SOLI")).asInteger());
  // The statement travels as an array of one element. The other two places are filled by the
  // server: args[1] with the value returned at the end, args[2] with the error text.
  std::vector<Variant> args{Variant::arrayOf({Variant(statement)}), Variant(), Variant(QString())};
  const Variant status = form().connection().call(QStringLiteral("EjecutarSQL"), args);
  // Status 0 is a failure. The exception leaves before gSmNroCarn moves on, so the number that
  // could not be stored is still the next one to give.
  if (status.toInt() == 0) {
    throw Exception(QStringLiteral("Se ha presentado el siguiente error al actualizar el registro [") +
                    args[2].toDisplayString() + QStringLiteral("]"));
  }
  // After the last number there is none: the next request to number stops the run instead of wrapping around.
  gSmNroCarn = gSmNroCarn == kLastCardNumber ? std::int16_t{0} : static_cast<std::int16_t>(gSmNroCarn + 1);
  // An answer that is not a number counts as 0, the same result as for a request that needed no
  // number.
  return args[1].isNumeric() ? args[1].toInt64() : 0;
}

// Answers the one variable the card asks for and returns no value for other names, so the caller
// can tell an unknown variable from an empty one.
std::optional<Variant> TDtmNmVorel::frxReport1GetValue(const QString& varName) {
  if (varName.compare(QLatin1String("gStCodEmpl"), Qt::CaseInsensitive) != 0) return std::nullopt;
  const QString tipDocu = QryNmVorel.fieldByName(QStringLiteral("TIP_DOCU")).asString();
  // For type "C" and 79123456 the card prints "C.C. 79.123.456" where the thousands separator is a
  // point.
  return Variant(documentAbbreviation(tipDocu) +
                 identificationNumber(QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).asFloat()));
}

// Answers four variables from the session: date format, company, user and program name. Names
// match without regard to case, and the user's code is the only one that needs the form.
std::optional<Variant> TDtmNmVorel::frxRNmVorelGetValue(const QString& varName) {
  auto is = [&varName](const char* name) { return varName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
  if (is("gStDateFormat")) return Variant(ui::application().shortDateFormat());
  if (is("gSmCodEmpr")) return Variant(company());
  if (is("gStCodUsua")) return Variant(form().CodiUsua());
  if (is("gStNomProg")) return Variant(QStringLiteral("ZNmVorel"));
  return std::nullopt;
}

}  // namespace zentio::cardrequest
