/*
 * Describes the tables as plain data: suiteTables() for the tables client statements work on,
 * serverTables() for the server's own. Each call builds a fresh list, and createTableSql() turns
 * one entry at a time into DDL for an engine. Column order is part of the description, since it
 * becomes the order in the created table. Key columns need no notNull flag here because
 * createTableSql() adds NOT NULL for them.
 */
#include "schema/table_def.h"

namespace zentio::server::schema {

namespace {

// User codes of the server are up to 30 characters, so the audit user column is that wide on every table.
std::vector<ColumnDef> auditColumns() {
  // All three are nullable, so a row can be stored without audit data.
  return {text("ACT_USUA", 30), timestamp("ACT_HORA"), text("ACT_ESTA", 1)};
}

// The audit columns go in front, which shifts the others by three: in BI_FOEMP, COD_EMPR is the
// fourth column. Code that reads or fills such a table by position depends on this.
std::vector<ColumnDef> withAudit(std::vector<ColumnDef> columns) {
  std::vector<ColumnDef> all = auditColumns();
  all.insert(all.end(), columns.begin(), columns.end());
  return all;
}

}  // namespace

// TableDef has no place for foreign keys, so links between these tables, such as COD_EMPR or
// COD_EMPL, are not enforced by the DDL. The entries therefore need no particular order among
// themselves.
std::vector<TableDef> suiteTables() {
  std::vector<TableDef> tables;

  // COD_EMPR is a SmallInt here and in the other tables that carry it; the card batch accepts 0 to
  // 32767 for it.
  tables.push_back({"GN_EMPRE",
                    {smallint("COD_EMPR", true), text("INI_EMPR", 10, true), text("NOM_EMPR", 80, true),
                     blob("BMP_REPO"), number("NIT_EMPR", true), smallint("PAI_EMPR"), smallint("COD_LANG"),
                     smallint("COD_DIFL"), text("EMP_DEFA", 1)},
                    {"COD_EMPR"}});

  // COD_USUA has the same 30 characters as ACT_USUA, so a full user code fits the audit column.
  tables.push_back({"GN_USUAR",
                    {text("COD_USUA", 30, true), text("NOM_USUA", 100), text("TIP_USUA", 1, true), smallint("COD_LANG"),
                     text("USU_MBOX", 100), text("PAS_MBOX", 255)},
                    {"COD_USUA"}});

  // The pair is the key, so a user is linked to a company at most once but may be linked to
  // several companies.
  tables.push_back({"GN_UEMPR", {text("COD_USUA", 30), smallint("COD_EMPR")}, {"COD_USUA", "COD_EMPR"}});

  // Keyed by type alone, so there is one address for each TIP_SERV in the whole installation, not
  // one per company.
  tables.push_back({"GN_WEBSE", {text("TIP_SERV", 3), text("WES_URLU", 250), text("DES_SERV", 100)}, {"TIP_SERV"}});

  tables.push_back({"GN_PROGR",
                    {text("COD_PROG", 40), text("NOM_PROG", 100), text("RTF_HELP", 150), text("RUT_PROG", 250)},
                    {"COD_PROG"}});

  // EMP_VARI is the company's flag group (GN_EMPRE.COD_DIFL), 0 for every company; PAI_VARI the country.
  tables.push_back({"GN_DIGIF",
                    {text("COD_VARI", 8), memo("DES_VARI"), text("VAL_VARI", 20, true), text("TIP_DATO", 1),
                     smallint("EMP_VARI"), smallint("PAI_VARI")},
                    {"COD_VARI", "EMP_VARI", "PAI_VARI"}});

  // Both widths repeat those of GN_PROGR.COD_PROG and GN_DIGIF.COD_VARI; widen them together, or a
  // code valid there would be too long here.
  tables.push_back({"GN_DDIGI", {text("COD_PROG", 40), text("COD_VARI", 8)}, {"COD_PROG", "COD_VARI"}});

  // NUM_NIVE is unique only inside its company, tree and COD_NIVE, so the same number may appear
  // again at another level.
  tables.push_back({"GN_NIVEL",
                    {smallint("COD_EMPR"), smallint("COD_ARBO"), text("IDE_ARBO", 2), smallint("COD_NIVE"),
                     integer("NUM_NIVE"), text("NOM_NIVE", 90, true)},
                    {"COD_EMPR", "COD_ARBO", "IDE_ARBO", "COD_NIVE", "NUM_NIVE"}});

  // One row per unit placed in a tree; RMT_PADR is the unit above it (null at the root).
  tables.push_back({"GN_ANIVE",
                    {smallint("COD_EMPR"), smallint("COD_ARBO"), text("IDE_ARBO", 2), integer("RMT_ANIV"),
                     smallint("COD_NIVE", true), integer("NUM_NIVE", true), integer("RMT_PADR")},
                    {"COD_EMPR", "COD_ARBO", "IDE_ARBO", "RMT_ANIV"}});

  // An employee is identified by COD_EMPR together with COD_EMPL; the same COD_EMPL may exist in
  // two companies. Joins on COD_EMPL alone would mix them.
  tables.push_back({"BI_EMPLE",
                    {smallint("COD_EMPR"), number("COD_EMPL"), text("NOM_EMPL", 25, true), text("APE_EMPL", 40, true),
                     text("TIP_DOCU", 1, true), text("COD_INTE", 20), text("SEX_EMPL", 1), text("NAC_IONA", 3),
                     timestamp("FEC_NACI"), text("EST_CIVI", 1)},
                    {"COD_EMPR", "COD_EMPL"}});

  // It has the same key as BI_EMPLE, so an employee has at most one row here and may have none.
  tables.push_back({"BI_DATAD",
                    {smallint("COD_EMPR"), number("COD_EMPL"), text("GRU_SANG", 3), text("FAC_SANG", 8)},
                    {"COD_EMPR", "COD_EMPL"}});

  tables.push_back(
      {"BI_CARGO", {smallint("COD_EMPR"), text("COD_CARG", 6), text("NOM_CARG", 40, true)}, {"COD_EMPR", "COD_CARG"}});

  // NRO_CONT is part of the key, so one employee can hold several contracts. A lookup by company
  // and employee alone can return more than one row.
  tables.push_back({"NM_CONTR",
                    {smallint("COD_EMPR"), number("COD_EMPL"),   text("NRO_CONT", 12), text("IND_ACTI", 1, true),
                     text("COD_CARG", 6),  integer("COD_CCOS"),  integer("COD_CENP"),  integer("COD_AREA"),
                     integer("COD_GPRO"),  integer("COD_TNOM"),  text("TIP_CONT", 1),  text("TIP_SALA", 1),
                     text("FOR_PAGO", 1),  smallint("COD_ARBO"), text("IDE_ARBO", 2),  integer("COD_NIV1"),
                     integer("COD_NIV2"),  integer("COD_NIV3"),  integer("COD_NIV4"),  integer("COD_NIV5"),
                     integer("COD_NIV6"),  integer("COD_NIV7"),  integer("RMT_NIVE"),  timestamp("FEC_INGR"),
                     timestamp("FEC_RETI")},
                    {"COD_EMPR", "COD_EMPL", "NRO_CONT"}});

  // At most one photo for an employee. The blob is nullable, so a row may exist without a picture.
  tables.push_back(
      {"BI_FOEMP", withAudit({smallint("COD_EMPR"), number("COD_EMPL"), blob("FOT_EMPL")}), {"COD_EMPR", "COD_EMPL"}});

  // One row for each card request. RMT_SOLI in the key lets an employee have several requests.
  // Names and blood group are held again here with the widths of BI_EMPLE and BI_DATAD. NRO_CARN
  // stays null until the card is numbered, which is what the batch's --pending filter tests, and
  // as a SmallInt it ends at 32767.
  tables.push_back(
      {"NM_VOREL",
       withAudit({smallint("COD_EMPR"), text("TIP_REGI", 1, true), text("TIP_DOCU", 1),   text("NRO_CONT", 12),
                  number("COD_EMPL"),   text("NOM_EMPL", 25),      text("APE_EMPL", 40),  text("GRU_SANG", 3),
                  text("FAC_SANG", 8),  text("NOM_EMPR", 80),      smallint("COD_ARBO"),  text("IDE_ARBO", 2),
                  integer("RMT_NIVE"),  memo("MOT_SOLI"),          integer("RMT_SOLI"),   text("TIP_CARN", 1),
                  text("FUE_IMPR", 1),  text("REV_ERSO", 255),     text("OBS_ERVA", 255), smallint("NRO_CARN"),
                  integer("CAS_CONT"),  text("ADJ_GUID", 36),      text("RUT_FOFI", 150)}),
       {"COD_EMPR", "COD_EMPL", "RMT_SOLI"}});

  // Filled by position by the change log; columns 6 to 8 are the computer's addresses, its name and the employee.
  // Append-only: no key, nothing addresses a single row.
  tables.push_back({"GN_LOGBO",
                    {text("LOG_TIPO", 1, true), text("LOG_USUA", 30), timestamp("LOG_FECH"), text("LOG_TABL", 60),
                     memo("LOG_REGI"), memo("LOG_DIIP"), text("LOG_EQUI", 100), number("LOG_EMPL")},
                    {}});

  // The audit columns are written out at the end instead of through withAudit(), so here FOR_NOTA
  // is the first column. Switching to withAudit() would change the position of every column.
  tables.push_back({"GN_NOTAS",
                    {text("FOR_NOTA", 20),       integer("RMT_NOTA"),   text("CAM_NOTA", 8),   text("CON_CAMP", 255),
                     text("ALE_NOTA", 1),        text("TIP_ALER", 1),   timestamp("FEC_ALER"), text("CUM_ALER", 1),
                     text("TEM_NOTA", 50, true), text("PRI_ALER", 1),   text("COR_ALER", 1),   text("USU_NOTA", 30),
                     text("USU_ALTE", 30),       timestamp("FEC_NOTA"), text("DES_NOT1", 50),  text("DES_NOT2", 50),
                     text("DES_NOT3", 50),       text("DES_NOT4", 50),  text("DES_NOT5", 50),  text("MOS_NOTA", 1),
                     memo("LIT_NOTA"),           text("ACT_USUA", 30),  timestamp("ACT_HORA"), text("ACT_ESTA", 1)},
                    {"FOR_NOTA", "RMT_NOTA"}});

  // The path belongs to the key, so a note can list many files but the same path only once.
  tables.push_back(
      {"GN_NFILE",
       withAudit({text("FOR_NOTA", 20), integer("RMT_NOTA"), text("RUT_FILE", 250), text("DES_FILE", 255)}),
       {"FOR_NOTA", "RMT_NOTA", "RUT_FILE"}});

  // All four data columns form the key: a note is tied to a given employee of a company once, and
  // may be tied to many employees.
  tables.push_back({"GN_CONOT",
                    withAudit({text("FOR_NOTA", 20), integer("RMT_NOTA"), smallint("COD_EMPR"), number("COD_EMPL")}),
                    {"FOR_NOTA", "RMT_NOTA", "COD_EMPR", "COD_EMPL"}});

  // The path is required while the REP_PLAN blob may be null.
  tables.push_back({"GN_DREPO",
                    withAudit({text("FOR_DREP", 20), integer("RMT_DREP"), text("NOM_DREP", 50, true),
                               text("RUT_DREP", 150, true), blob("REP_PLAN")}),
                    {"FOR_DREP", "RMT_DREP"}});

  tables.push_back(
      {"GN_DGRAF",
       withAudit({text("FOR_DGRA", 20), integer("RMT_DGRA"), text("NOM_DGRA", 50, true), blob("GRA_PLAN")}),
       {"FOR_DGRA", "RMT_DGRA"}});

  // This table has no blob column; it holds paths, and both of them are nullable.
  tables.push_back({"GN_CWORD",
                    withAudit({text("FOR_CWOR", 20), integer("RMT_CWOR"), text("NOM_CWOR", 50, true),
                               text("RUT_PLAN", 150), text("RUT_DATA", 150), text("CAM_GENE", 255)}),
                    {"FOR_CWOR", "RMT_CWOR"}});

  return tables;
}

// A list of its own, because on PostgreSQL these tables live in the server's schema. A table added
// to suiteTables() instead would count among those that client statements may reach.
std::vector<TableDef> serverTables() {
  std::vector<TableDef> tables;
  // Password hashes live apart from GN_USUAR, which client statements read.
  tables.push_back(
      {"ZN_CLAVE", {text("COD_USUA", 30), text("HAS_CLAV", 255, true), timestamp("FEC_CAMB")}, {"COD_USUA"}});
  // PER_MISO: the nine rights flags "S"/"N" in the order of the login's permission string. Company 0: every
  // company of the user.
  tables.push_back({"ZN_PERMI",
                    {text("COD_USUA", 30), text("COD_PROG", 40), smallint("COD_EMPR"), text("PER_MISO", 9, true)},
                    {"COD_USUA", "COD_PROG", "COD_EMPR"}});
  // One text for each company and program. TXT_CONF has no length limit and may be null.
  tables.push_back({"ZN_CONFI",
                    {smallint("COD_EMPR"), text("COD_PROG", 40), memo("TXT_CONF"), timestamp("FEC_CAMB")},
                    {"COD_EMPR", "COD_PROG"}});
  return tables;
}

}  // namespace zentio::server::schema
