/*
 * Holds the fixed list of data providers: a default SQL statement for each, the table an apply
 * writes and whether applies are refused. The list is built once, at the first lookup, and never
 * changes afterwards, so a pointer handed out stays good for the life of the program. Statements
 * carry named parameters and, in places, {IF ...}{FI} engine sections; both are stored as plain
 * text here and must be resolved or bound by whoever runs them.
 */
#include "providers/provider_catalog.h"

#include <vector>

namespace zentio::server {

namespace {

// Ends after the table name with a line break, so an entry can append its own WHERE clause
// directly.
const char* const kNotesColumns =
    " SELECT FOR_NOTA, RMT_NOTA, CAM_NOTA, CON_CAMP, \r\n ALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER, \r\n"
    " TEM_NOTA, PRI_ALER, COR_ALER, USU_NOTA, \r\n USU_ALTE, FEC_NOTA, DES_NOT1, DES_NOT2, \r\n"
    " DES_NOT3, DES_NOT4, DES_NOT5, MOS_NOTA, \r\n LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA \r\n FROM GN_NOTAS \r\n";

// The statements the module sends are the defaults as well, so a provider opened without one answers the same.
// Statements the module leaves to the server (photo, earlier request, company) are written here.
std::vector<ProviderDef> buildCatalogue() {
  std::vector<ProviderDef> all;
  // The braces fill ProviderDef by position, so the argument order here must follow the order of
  // its fields.
  const auto add = [&all](const char* name, QString statement, const char* mainTable, bool readOnly) {
    all.push_back({QString::fromLatin1(name), std::move(statement), QString::fromLatin1(mainTable), readOnly});
  };

  // RUT_FOFI is written in two engine sections, once cast and once plain, under the same column
  // name, so readers of the result need not know the engine.
  add("DtsPNmVorel",
      QStringLiteral(
          "SELECT ACT_USUA,ACT_HORA,ACT_ESTA,COD_EMPR,TIP_REGI,TIP_DOCU,NRO_CONT,COD_EMPL,NOM_EMPL,APE_EMPL,GRU_SANG,"
          "FAC_SANG,\n"
          "       NOM_EMPR,COD_ARBO,IDE_ARBO,RMT_NIVE,MOT_SOLI,RMT_SOLI,TIP_CARN,FUE_IMPR,REV_ERSO,OBS_ERVA,NRO_CARN,"
          "CAS_CONT,\n"
          "       ADJ_GUID,{IF ORA} CAST( RUT_FOFI AS VARCHAR2(150)) AS RUT_FOFI {FI} {IF MSSQL} RUT_FOFI {FI}\n"
          "FROM NM_VOREL"),
      "NM_VOREL", false);
  // A and B are joined on the five level columns, and RMT_ANIV picks the row of GN_ANIVE whose
  // level name is wanted. For a read-only entry like this one the table name never becomes a write
  // target, since an apply is refused before it is looked at.
  add("DtsPGnNivel",
      QStringLiteral("SELECT B.NOM_NIVE\n  FROM GN_ANIVE A, GN_NIVEL B\n WHERE A.COD_EMPR = B.COD_EMPR AND\n"
                     "       A.COD_ARBO = B.COD_ARBO AND\n       A.IDE_ARBO = B.IDE_ARBO AND\n"
                     "       A.COD_NIVE = B.COD_NIVE AND\n       A.NUM_NIVE = B.NUM_NIVE AND\n"
                     "       A.COD_EMPR = :PSMCOD_EMPR AND\n       A.COD_ARBO = :PSMCOD_ARBO AND\n"
                     "       A.IDE_ARBO = :PSTIDE_ARBO AND\n       A.RMT_ANIV = :PINRMT_ANIV"),
      "GN_NIVEL", true);
  add("DtsPBiEmple",
      QStringLiteral("SELECT NOM_EMPL, APE_EMPL, TIP_DOCU\n  FROM BI_EMPLE\n WHERE COD_EMPR = :PSMCOD_EMPR AND\n"
                     "       COD_EMPL = :PFLCOD_EMPL"),
      "BI_EMPLE", true);
  add("DtsPBiDatad",
      QStringLiteral("SELECT GRU_SANG, FAC_SANG\n  FROM BI_DATAD\n WHERE COD_EMPR = :PSMCOD_EMPR AND\n"
                     "       COD_EMPL = :PFLCOD_EMPL"),
      "BI_DATAD", true);
  add("DtsPNmContr",
      QStringLiteral("SELECT NRO_CONT, IDE_ARBO, COD_ARBO, RMT_NIVE, COD_CARG\n  FROM NM_CONTR\n"
                     " WHERE COD_EMPR = :PSMCOD_EMPR AND\n       COD_EMPL = :PFLCOD_EMPL AND\n       IND_ACTI = 'A'"),
      "NM_CONTR", true);
  // The parameters are spelt :PSM_COD_EMPR and :PFL_COD_EMPL here, but :PSMCOD_EMPR and
  // :PFLCOD_EMPL in the entries above, so parameter names cannot be carried over from one entry to
  // another.
  add("DtsPBiFoemp",
      QStringLiteral("SELECT COD_EMPR, COD_EMPL, FOT_EMPL, ACT_USUA, ACT_HORA, ACT_ESTA\n  FROM BI_FOEMP\n"
                     " WHERE COD_EMPR = :PSM_COD_EMPR AND\n       COD_EMPL = :PFL_COD_EMPL"),
      "BI_FOEMP", false);
  // The identification arrives as text: the cast makes it compare as the number it is on every engine. The most
  // recent request comes first, since only the first row is used.
  add("DtsPConsulNMVOREL",
      QStringLiteral("SELECT TIP_DOCU, NOM_EMPL, APE_EMPL, GRU_SANG, FAC_SANG, NOM_EMPR\n  FROM NM_VOREL\n"
                     " WHERE COD_EMPR = :P_COD_EMPR AND\n       COD_EMPL = CAST(:P_COD_EMPL AS DOUBLE PRECISION)\n"
                     " ORDER BY ACT_HORA DESC, RMT_SOLI DESC"),
      "NM_VOREL", true);
  add("DtsGnEmpre",
      QStringLiteral("SELECT COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR\n  FROM GN_EMPRE\n"
                     " WHERE COD_EMPR = :PSM_COD_EMPR"),
      "GN_EMPRE", true);
  add("DtsPBiCargo",
      QStringLiteral("SELECT NOM_CARG \nFROM BI_CARGO \nWHERE COD_EMPR = :P_COD_EMPR\n  AND COD_CARG = :P_COD_CARG"),
      "BI_CARGO", true);
  // MAX without GROUP BY gives one row even for a company with no records; NRO_CARN is then null,
  // so a reader must test the value and not the row count.
  add("DtsPNroCarnMax",
      QStringLiteral("SELECT {IF ORACLE}CAST(MAX(NRO_CARN) AS NUMBER(5,0)) NRO_CARN{FI} "
                     "{IF MSSQL}CAST(MAX(NRO_CARN) AS SMALLINT) AS NRO_CARN{FI}\n  FROM NM_VOREL\n"
                     " WHERE COD_EMPR = :P_COD_EMPR"),
      "NM_VOREL", true);
  // Zero is the wildcard: PAI_VARI 0 answers for every country and EMP_VARI 0 for every company. A
  // specific row and a wildcard row can both come back, in no set order.
  add("DtsPGnDigif",
      QStringLiteral(" SELECT VAL_VARI, TIP_DATO\nFROM GN_DIGIF\nWHERE (COD_VARI = :PCODVARI)\n"
                     "  AND (PAI_VARI = :PCODPAIS OR PAI_VARI = 0)\n  AND (\n    EXISTS (\n"
                     "      SELECT DISTINCT 1 FROM GN_EMPRE\n      WHERE COD_EMPR = :PCODEMPR\n"
                     "        AND EMP_VARI = COD_DIFL\n    ) OR\n    (EMP_VARI = 0)\n  )"),
      "GN_DIGIF", true);

  add("DtsPGnNotas",
      QString::fromLatin1(kNotesColumns) +
          QStringLiteral(" WHERE UPPER(FOR_NOTA) = UPPER(:FOR_NOTA) \r\n   AND RMT_NOTA = :RMT_NOTA "),
      "GN_NOTAS", false);
  // Only the column is upper-cased and trimmed, so the parameter must arrive in upper case without
  // trailing spaces: a stored 'Abc  ' is compared as 'ABC'.
  add("DtsPGnNfile",
      QStringLiteral(" SELECT ACT_USUA, ACT_HORA, ACT_ESTA, \r\n FOR_NOTA, RMT_NOTA, RUT_FILE, \r\n DES_FILE \r\n"
                     " FROM GN_NFILE \r\n WHERE UPPER(RTRIM(FOR_NOTA)) = :PST_FOR_NOTA \r\n"
                     "   AND RMT_NOTA = :PIN_RMT_NOTA "),
      "GN_NFILE", false);
  add("DtsPGnConot",
      QStringLiteral(" SELECT  * FROM GN_CONOT  WHERE  FOR_NOTA  = :FOR_NOTA  AND      RMT_NOTA = :RMT_NOTA "),
      "GN_CONOT", false);
  add("DtsPGnUsuar", QStringLiteral("select cod_usua,nom_usua from gn_usuar"), "GN_USUAR", true);
  // The form and user parameters are LIKE patterns compared with upper-cased columns. A note
  // counts when it matches both, or when its TIP_ALER is G and the form alone matches; CAM_NOTA
  // must be null either way. COUNT gives one row, holding 0 when nothing matches.
  add("DtsPExiste",
      QStringLiteral(" SELECT COUNT(FOR_NOTA) AS EXISTE \r\n FROM GN_NOTAS \r\n"
                     " WHERE (UPPER(FOR_NOTA) LIKE :P_FOR_NOTA \r\n   AND  UPPER(USU_NOTA) LIKE :P_USU_NOTA \r\n"
                     "  AND CAM_NOTA IS NULL) \r\n  OR (TIP_ALER LIKE 'G' \r\n"
                     "      AND UPPER(FOR_NOTA) LIKE :P_FOR_NOTA \r\n      AND CAM_NOTA IS NULL) "),
      "GN_NOTAS", true);
  add("DtsPDRepo",
      QStringLiteral(" SELECT ACT_USUA, ACT_HORA, ACT_ESTA,  FOR_DREP, RMT_DREP, NOM_DREP,  RUT_DREP, REP_PLAN  "
                     "FROM GN_DREPO  WHERE UPPER (FOR_DREP) = UPPER (:FORDREP) "),
      "GN_DREPO", false);
  add("DtsPCWord", QStringLiteral("SELECT * FROM GN_CWORD WHERE FOR_CWOR = :FORCWOR"), "GN_CWORD", false);
  add("DtsPGnUempr", QStringLiteral("select * from gn_uempr where cod_usua = :P_COD_USUA"), "GN_UEMPR", true);
  // Exports run the statement the screen builds; the provider only reads.
  add("DtsPExpExcel", QString(), "", true);
  // With neither statement nor table, an open needs a statement from the client, and an apply
  // takes its target from the statement's first FROM table, which must then be on the program's
  // write list.
  add("DtsPTemporal", QString(), "", false);
  return all;
}

const std::vector<ProviderDef>& catalogue() {
  // A local static is initialised once even when several threads arrive together, and being const
  // the vector never reallocates under the pointers findProvider returns.
  static const std::vector<ProviderDef> all = buildCatalogue();
  return all;
}

}  // namespace

// Returns null for an unknown name. The result points into the catalogue, so the caller must not
// delete it.
const ProviderDef* findProvider(const QString& name) {
  for (const ProviderDef& provider : catalogue()) {
    if (provider.name.compare(name, Qt::CaseInsensitive) == 0) return &provider;
  }
  return nullptr;
}

QStringList providerNames() {
  QStringList names;
  for (const ProviderDef& provider : catalogue()) names << provider.name;
  return names;
}

}  // namespace zentio::server
