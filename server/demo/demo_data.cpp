/*
 * Fills an empty installation with two fictional companies and the rows and files that go with
 * them: organisation, employees, contracts, photos, flags, users, settings, card requests and
 * notes. loadDemoData checks its input and that no company exists, then runs the loaders inside
 * one transaction and commits at the end. Values are computed from loop indexes rather than drawn
 * at random, so later loaders can rebuild keys made by earlier ones. The contract numbers in
 * loadRequests and the employee code in loadNotes depend on the formulas in loadEmployees, so
 * these must change together. Logos and the help page are also written below the data folder,
 * where the transaction does not reach.
 */
#include "demo/demo_data.h"

#include "demo/demo_help.h"

#include "auth/users.h"
#include "demo/demo_pictures.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <vector>

namespace zentio::server {

namespace {

using db::FieldType;
using db::Variant;

// The type is given explicitly for blobs, memos and values that may be null, since Variant::null()
// says nothing about the column's type.
Param p(const char* name, const Variant& value, FieldType type = FieldType::Unknown) {
  return Param{QString::fromLatin1(name), value, type};
}
// Narrows to 16 bits without a check, so it suits only small values such as company codes, levels
// and card numbers; anything above 32767 would not survive the cast.
Variant sm(int value) {
  return Variant(static_cast<std::int16_t>(value));
}
Variant in(int value) {
  return Variant(static_cast<std::int32_t>(value));
}
Variant tx(const QString& value) {
  return Variant(value);
}

// Ties together the flags, help page, user rights and settings rows. Most tables store it as
// spelled here; loadSettings stores it in upper case.
const char* const kProgram = "ZNmVorel";

struct Company {
  int code;
  QString initials;
  QString name;
  // A double because 20123456789 does not fit in 32 bits; whole numbers are exact in a double up
  // to 2^53.
  double nit;
  int country;  // telephone country code, as the suite numbers countries
};

// Codes must run from 1 without gaps, because loadEmployees and loadRequests number people from
// (code - 1) * 30. Several loaders also test for code 1 and give any other company the Peruvian
// values.
const std::vector<Company>& companies() {
  static const std::vector<Company> all = {
      {1, QStringLiteral("ZCOL"), QStringLiteral("ZENTIO COLOMBIA S.A.S."), 900123456.0, 57},
      {2, QStringLiteral("ZPER"), QStringLiteral("ZENTIO PERU S.A.C."), 20123456789.0, 51},
  };
  return all;
}

// One node of the organisation tree. The parent field holds the sequence of another unit, not its
// number within a level.
struct Unit {
  int sequence;  // RMT_ANIV
  int level;     // COD_NIVE
  int number;    // NUM_NIVE
  int parent;    // 0 at the root
  const char* name;
};

// Numbers restart at each level while sequences run through the whole tree. CONTABILIDAD is
// sequence 5, the second unit of level 3, and hangs from sequence 2, GERENCIA ADMINISTRATIVA.
// loadEmployees relies on sequence 1 being the root and on 4 to 9 being the third level.
const Unit kUnits[] = {
    {1, 1, 1, 0, "GERENCIA GENERAL"},
    {2, 2, 1, 1, "GERENCIA ADMINISTRATIVA"},
    {3, 2, 2, 1, "GERENCIA DE OPERACIONES"},
    {4, 3, 1, 2, "RECURSOS HUMANOS"},
    {5, 3, 2, 2, "CONTABILIDAD"},
    {6, 3, 3, 2, "SISTEMAS"},
    {7, 3, 4, 3, "PRODUCCION"},
    {8, 3, 5, 3, "LOGISTICA"},
    {9, 3, 6, 3, "MANTENIMIENTO"},
};

struct Position {
  const char* code;
  const char* name;
};

// The first entry is kept for the head of each company; loadEmployees deals the other five out in
// turn.
const Position kPositions[] = {
    {"GERGEN", "GERENTE GENERAL"},         {"JEFARE", "JEFE DE AREA"}, {"ANALIS", "ANALISTA"},
    {"AUXADM", "AUXILIAR ADMINISTRATIVO"}, {"OPERAR", "OPERARIO"},     {"TECNIC", "TECNICO DE MANTENIMIENTO"},
};

// The length must stay at 30, the divisor used in loadEmployees. With 30 people per company, no
// given name repeats within one.
const char* const kGivenNames[] = {"ANA MARIA", "CARLOS", "LUISA",     "JORGE",   "MARTA",  "ANDRES",
                                   "CAMILA",    "FELIPE", "DIANA",     "RICARDO", "PAOLA",  "JUAN DAVID",
                                   "SOFIA",     "MIGUEL", "VALENTINA", "OSCAR",   "LAURA",  "SERGIO",
                                   "NATALIA",   "HERNAN", "CLAUDIA",   "PEDRO",   "ISABEL", "MAURICIO",
                                   "ADRIANA",   "JULIAN", "PATRICIA",  "ESTEBAN", "MONICA", "GABRIEL"};
// The length must stay at 15. The step of 7 used in loadEmployees shares no factor with 15, so
// every surname comes up once before any repeats.
const char* const kSurnames[] = {"GOMEZ PEREZ",   "RODRIGUEZ DIAZ", "MARTINEZ ROJAS", "LOPEZ CASTRO", "GARCIA MORENO",
                                 "HERRERA SILVA", "TORRES VARGAS",  "RAMIREZ ORTIZ",  "SANCHEZ RUIZ", "CASTILLO MEJIA",
                                 "JIMENEZ PARRA", "MORALES LEON",   "VARGAS CRUZ",    "ROJAS SUAREZ", "DIAZ MENDOZA"};
const char* const kBloodGroups[] = {"O", "A", "B", "AB"};

// Decodes the SQL as UTF-8 because some statements carry accented text in their literals, which
// Latin-1 decoding would garble.
void insert(Connection& c, const char* sql, const std::vector<Param>& params) {
  c.execute(QString::fromUtf8(sql), params);
}

// Creates the missing parent folders first, since opening a file for writing does not create them.
// An existing file is overwritten, so a repeated load replaces what an earlier one left behind. A
// failed open or a short write throws, which stops the load before its commit.
QString writeFile(const QString& dataDir, const QString& relative, const QByteArray& bytes) {
  QString path = QDir(dataDir).filePath(relative);
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write demo file " + path.toStdString());
  }
  return path;
}

// Each logo is stored twice, as a blob in the company row and as a file. The file name must match
// the RutaLogo entry that loadSettings writes, for example logos/logo_1.bmp.
void loadCompanies(Connection& c, const QString& dataDir) {
  for (const Company& company : companies()) {
    const QByteArray logo = demo::logoBmp(company.initials, company.name, company.code);
    writeFile(dataDir, QStringLiteral("logos/logo_%1.bmp").arg(company.code), logo);
    insert(
        c,
        "INSERT INTO GN_EMPRE (COD_EMPR, INI_EMPR, NOM_EMPR, BMP_REPO, NIT_EMPR, PAI_EMPR, COD_LANG, COD_DIFL, "
        "EMP_DEFA) VALUES (:COD_EMPR, :INI_EMPR, :NOM_EMPR, :BMP_REPO, :NIT_EMPR, :PAI_EMPR, 0, :COD_DIFL, :EMP_DEFA)",
        {p("COD_EMPR", sm(company.code)), p("INI_EMPR", tx(company.initials)), p("NOM_EMPR", tx(company.name)),
         p("BMP_REPO", Variant(logo), FieldType::Blob), p("NIT_EMPR", Variant(company.nit)),
         p("PAI_EMPR", sm(company.country)), p("COD_DIFL", sm(company.code)),
         p("EMP_DEFA", tx(company.code == 1 ? QStringLiteral("S") : QStringLiteral("N")))});
  }
}

// Gives the company its own copy of the same units and positions. Tree 1 with the mark AD is
// repeated as a literal in the contracts and requests, so all of them must agree.
void loadOrganisation(Connection& c, int company) {
  const QString tree = QStringLiteral("AD");
  for (const Unit& unit : kUnits) {
    insert(c,
           "INSERT INTO GN_NIVEL (COD_EMPR, COD_ARBO, IDE_ARBO, COD_NIVE, NUM_NIVE, NOM_NIVE) "
           "VALUES (:COD_EMPR, 1, :IDE_ARBO, :COD_NIVE, :NUM_NIVE, :NOM_NIVE)",
           {p("COD_EMPR", sm(company)), p("IDE_ARBO", tx(tree)), p("COD_NIVE", sm(unit.level)),
            p("NUM_NIVE", in(unit.number)), p("NOM_NIVE", tx(QString::fromUtf8(unit.name)))});
    // The first row names the unit; this one places it in the tree, and the two share level and
    // number. The root has parent 0 in the table and is stored with a null RMT_PADR.
    insert(c,
           "INSERT INTO GN_ANIVE (COD_EMPR, COD_ARBO, IDE_ARBO, RMT_ANIV, COD_NIVE, NUM_NIVE, RMT_PADR) "
           "VALUES (:COD_EMPR, 1, :IDE_ARBO, :RMT_ANIV, :COD_NIVE, :NUM_NIVE, :RMT_PADR)",
           {p("COD_EMPR", sm(company)), p("IDE_ARBO", tx(tree)), p("RMT_ANIV", in(unit.sequence)),
            p("COD_NIVE", sm(unit.level)), p("NUM_NIVE", in(unit.number)),
            p("RMT_PADR", unit.parent == 0 ? Variant::null() : in(unit.parent), FieldType::Integer)});
  }
  for (const Position& position : kPositions) {
    insert(c, "INSERT INTO BI_CARGO (COD_EMPR, COD_CARG, NOM_CARG) VALUES (:COD_EMPR, :COD_CARG, :NOM_CARG)",
           {p("COD_EMPR", sm(company)), p("COD_CARG", tx(QString::fromLatin1(position.code))),
            p("NOM_CARG", tx(QString::fromUtf8(position.name)))});
  }
}

// Keeps what was generated for an employee so that loadRequests can copy the same names, blood
// data and unit into the card requests.
struct Person {
  int company;
  double code;
  QString given;
  QString surnames;
  int unit;  // RMT_ANIV
  QString position;
  QString bloodGroup;
  QString bloodFactor;
};

// Creates 30 employees per company, each with a personal row, blood data, one or two contracts and
// a photo. The result is ordered by company and then by index, and loadRequests picks people by
// that position.
std::vector<Person> loadEmployees(Connection& c, const QDateTime& now) {
  std::vector<Person> people;
  const int perCompany = 30;
  for (const Company& company : companies()) {
    for (int i = 0; i < perCompany; ++i) {
      // Runs on across the companies: 0 to 29 for the first and 30 to 59 for the second. Contract
      // numbers built from it therefore never repeat.
      const int n = (company.code - 1) * perCompany + i;
      // Index 0 is the general manager in the root unit; the others cycle through units 4 to 9 and
      // the remaining positions. For i = 6 that gives unit 4 and position ANALIS. The first code
      // of company 1 is exactly 79100000, which loadNotes uses as a literal; company 2 starts at
      // 40100000 + 30 * 6271 = 40288130.
      Person person{company.code,
                    static_cast<double>(company.code == 1 ? 79100000 + n * 7919 : 40100000 + n * 6271),
                    QString::fromUtf8(kGivenNames[i % 30]),
                    QString::fromUtf8(kSurnames[(i * 7 + company.code) % 15]),
                    i == 0 ? 1 : 4 + i % 6,
                    QString::fromLatin1(i == 0 ? "GERGEN" : kPositions[1 + i % 5].code),
                    QString::fromLatin1(kBloodGroups[i % 4]),
                    i % 5 == 0 ? QStringLiteral("RH-") : QStringLiteral("RH+")};
      people.push_back(person);
      // Indexes 9, 19 and 29 get the other document type, so each company has three such people.
      const QString document = i % 10 == 9 ? QStringLiteral("E") : QStringLiteral("C");
      // The birth day stays between 1 and 28, which makes the date valid in every month, February
      // included.
      insert(c,
             "INSERT INTO BI_EMPLE (COD_EMPR, COD_EMPL, NOM_EMPL, APE_EMPL, TIP_DOCU, SEX_EMPL, NAC_IONA, FEC_NACI, "
             "EST_CIVI) VALUES (:COD_EMPR, :COD_EMPL, :NOM_EMPL, :APE_EMPL, :TIP_DOCU, :SEX_EMPL, :NAC_IONA, "
             ":FEC_NACI, :EST_CIVI)",
             {p("COD_EMPR", sm(company.code)), p("COD_EMPL", Variant(person.code)), p("NOM_EMPL", tx(person.given)),
              p("APE_EMPL", tx(person.surnames)), p("TIP_DOCU", tx(document)),
              p("SEX_EMPL", tx(i % 2 == 0 ? QStringLiteral("F") : QStringLiteral("M"))),
              p("NAC_IONA", tx(company.code == 1 ? QStringLiteral("COL") : QStringLiteral("PER"))),
              p("FEC_NACI", Variant(QDateTime(QDate(1965 + i % 35, 1 + i % 12, 1 + i % 28), QTime(0, 0)))),
              p("EST_CIVI", tx(i % 3 == 0 ? QStringLiteral("C") : QStringLiteral("S")))});
      insert(c,
             "INSERT INTO BI_DATAD (COD_EMPR, COD_EMPL, GRU_SANG, FAC_SANG) VALUES (:COD_EMPR, :COD_EMPL, :GRU_SANG, "
             ":FAC_SANG)",
             {p("COD_EMPR", sm(company.code)), p("COD_EMPL", Variant(person.code)),
              p("GRU_SANG", tx(person.bloodGroup)), p("FAC_SANG", tx(person.bloodFactor))});

      // Every sixth person has left (inactive contract only); every fourth came back or was promoted, so an old
      // inactive contract sits beside the active one.
      const bool left = i % 6 == 5;
      // This pattern meets the one above at i = 5, 17 and 29; those people have two contracts,
      // both inactive.
      const bool history = i % 4 == 1;
      // Each person owns a block of ten numbers, with 1 for the old contract and 2 for the latest.
      // For n = 2 in the first company the latest is ZCOL-00022. An inactive contract ends two
      // years after its start, and an active one has a null end date.
      const auto contract = [&](int number, bool active, const QDate& start) {
        insert(c,
               "INSERT INTO NM_CONTR (COD_EMPR, COD_EMPL, NRO_CONT, IND_ACTI, COD_CARG, COD_CCOS, TIP_CONT, TIP_SALA, "
               "FOR_PAGO, COD_ARBO, IDE_ARBO, RMT_NIVE, FEC_INGR, FEC_RETI) VALUES (:COD_EMPR, :COD_EMPL, :NRO_CONT, "
               ":IND_ACTI, :COD_CARG, :COD_CCOS, :TIP_CONT, 'M', 'Q', 1, 'AD', :RMT_NIVE, :FEC_INGR, :FEC_RETI)",
               {p("COD_EMPR", sm(company.code)), p("COD_EMPL", Variant(person.code)),
                p("NRO_CONT",
                  tx(QStringLiteral("%1-%2").arg(company.initials).arg(n * 10 + number, 5, 10, QLatin1Char('0')))),
                p("IND_ACTI", tx(active ? QStringLiteral("A") : QStringLiteral("I"))),
                p("COD_CARG", tx(person.position)), p("COD_CCOS", in(100 + person.unit)),
                p("TIP_CONT", tx(i % 3 == 0 ? QStringLiteral("F") : QStringLiteral("I"))),
                p("RMT_NIVE", in(person.unit)), p("FEC_INGR", Variant(QDateTime(start, QTime(0, 0)))),
                p("FEC_RETI", active ? Variant::null() : Variant(QDateTime(start.addYears(2), QTime(0, 0))),
                  FieldType::DateTime)});
      };
      const QDate hired(2010 + i % 12, 1 + i % 12, 1);
      // The earlier contract starts four years before and lasts two, so the periods cannot
      // overlap. For i = 5 it runs from June 2011 to June 2013, and the next starts in June 2015.
      if (history) contract(1, false, hired.addYears(-4));
      contract(2, !left, hired);

      const QByteArray photo = demo::portraitBmp(person.given + QLatin1Char(' ') + person.surnames, n);
      insert(c,
             "INSERT INTO BI_FOEMP (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, FOT_EMPL) VALUES ('DEMO', "
             ":ACT_HORA, 'A', :COD_EMPR, :COD_EMPL, :FOT_EMPL)",
             {p("ACT_HORA", Variant(now)), p("COD_EMPR", sm(company.code)), p("COD_EMPL", Variant(person.code)),
              p("FOT_EMPL", Variant(photo), FieldType::Blob)});
    }
  }
  return people;
}

// Loads the flags, their links to programs, the program list with its help file names, and one web
// service row.
void loadFlagsAndPrograms(Connection& c, const QString& dataDir) {
  // The group goes into EMP_VARI: a company code for the flag that differs by company, and 0 for
  // the flags entered once.
  struct Flag {
    const char* code;
    const char* description;
    const char* value;
    int group;
  };
  // The photo-file switch is on for the Colombian company only; each company has one row of its own, so the
  // flag's value does not depend on the order the rows come back in.
  const Flag flags[] = {
      {"Z0000017", "Guardar la foto del carné también como archivo en la carpeta compartida", "S", 1},
      {"Z0000017", "Guardar la foto del carné también como archivo en la carpeta compartida", "N", 2},
      {"Z0000001", "Longitud máxima de la identificación", "12", 0},
      {"Z0000020", "Imprimir el reverso del carné", " S ", 0},
  };
  // Values are stored exactly as listed. Z0000020 keeps the spaces around its S, so it equals "S"
  // only after trimming.
  for (const Flag& flag : flags) {
    insert(c,
           "INSERT INTO GN_DIGIF (COD_VARI, DES_VARI, VAL_VARI, TIP_DATO, EMP_VARI, PAI_VARI) VALUES (:COD_VARI, "
           ":DES_VARI, :VAL_VARI, 'C', :EMP_VARI, 0)",
           {p("COD_VARI", tx(QString::fromLatin1(flag.code))), p("DES_VARI", tx(QString::fromUtf8(flag.description))),
            p("VAL_VARI", tx(QString::fromLatin1(flag.value))), p("EMP_VARI", sm(flag.group))});
  }
  // Lists the codes separately instead of looping over the flags, because Z0000017 has two rows
  // there and would be linked twice.
  for (const char* code : {"Z0000017", "Z0000001", "Z0000020"}) {
    insert(c, "INSERT INTO GN_DDIGI (COD_PROG, COD_VARI) VALUES (:COD_PROG, :COD_VARI)",
           {p("COD_PROG", tx(QString::fromLatin1(kProgram))), p("COD_VARI", tx(QString::fromLatin1(code)))});
  }
  // Links the length flag to a second program, so one flag has more than one user.
  insert(c, "INSERT INTO GN_DDIGI (COD_PROG, COD_VARI) VALUES ('ZNmContr', 'Z0000001')", {});

  struct Program {
    const char* code;
    const char* name;
  };
  const Program programs[] = {{"ZNmVorel", "Solicitud Generación de Carné QLM"},
                              {"ZNmContr", "Contratos"},
                              {"ZBiEmple", "Biodata de Empleados"},
                              {"ZGnNivel", "Estructura Organizacional"}};
  // The card screen's help page, in the folder the demo's help settings name.
  writeFile(dataDir, QStringLiteral("Ayudas/%1.html").arg(QLatin1String(kProgram)), cardScreenHelpPage());
  // The card program's help name ends in .html to match the page just written to Ayudas; the other
  // programs get .rtf names, for which no file is created here.
  for (const Program& program : programs) {
    const QString code = QString::fromLatin1(program.code);
    insert(
        c,
        "INSERT INTO GN_PROGR (COD_PROG, NOM_PROG, RTF_HELP, RUT_PROG) VALUES (:COD_PROG, :NOM_PROG, :RTF_HELP, "
        ":RUT_PROG)",
        {p("COD_PROG", tx(code)), p("NOM_PROG", tx(QString::fromUtf8(program.name))),
         p("RTF_HELP", tx(code + (code == QLatin1String(kProgram) ? QStringLiteral(".html") : QStringLiteral(".rtf")))),
         p("RUT_PROG", tx(QDir(dataDir).filePath(QStringLiteral("programas/") + code)))});
  }
  insert(c, "INSERT INTO GN_WEBSE (TIP_SERV, WES_URLU, DES_SERV) VALUES ('EML', :URL, :DES)",
         {p("URL", tx(QStringLiteral("http://127.0.0.1:54310/SZWsLirex.svc/soap"))),
          p("DES", tx(QStringLiteral("Servicio de traducción de la suite")))});
}

// All demo users share the one password from the caller. Each is added first and then granted
// rights on the card program in every company.
void loadUsers(Connection& c, const DemoPasswords& passwords) {
  struct User {
    const char* code;
    const char* name;
    const char* type;
    const char* rights;
  };
  // The rights column shows three spellings that are passed on as they stand: a string of S and N
  // marks, the word all, and a list of names. loadNotes refers to the first two user codes as
  // literals.
  const User users[] = {{"CNOMINA", "Carolina Nómina (usuaria)", "C", "SSSSSNNNN"},
                        {"DNOMINA", "Daniel Nómina (mantenimiento)", "D", "all"},
                        {"AUDITOR", "Auditoría Interna", "A", "consult,print"}};
  for (const User& user : users) {
    addUser(c, QString::fromLatin1(user.code), QString::fromUtf8(user.name), QString::fromLatin1(user.type),
            passwords.forAll);
    for (const Company& company : companies()) {
      grantRights(c, QString::fromLatin1(user.code), QString::fromLatin1(kProgram),
                  static_cast<std::int16_t>(company.code), QString::fromLatin1(user.rights));
    }
  }
}

// Stores one block of INI text per company, with CRLF line ends. The photo folder is written with
// the data folder in front, while the logo path stays relative. The photo folder is created here
// but left empty, since the portraits go into BI_FOEMP.
void loadSettings(Connection& c, const QString& dataDir) {
  const QString photos = QDir(dataDir).filePath(QStringLiteral("fotos"));
  QDir().mkpath(photos);
  for (const Company& company : companies()) {
    const QString text = QStringLiteral(
                             "[RUTA]\r\nRufoto=%1\r\n\r\n[EXTE]\r\nExtoto=.bmp\r\n\r\n[MEDIDA]\r\n"
                             "RutaLogo=logos/logo_%2.bmp\r\n")
                             .arg(photos)
                             .arg(company.code);
    // The program code is stored as ZNMVOREL here, unlike the mixed-case spelling in GN_PROGR, so
    // a case-sensitive lookup has to use upper case.
    insert(c,
           "INSERT INTO ZN_CONFI (COD_EMPR, COD_PROG, TXT_CONF, FEC_CAMB) VALUES (:COD_EMPR, :COD_PROG, :TXT_CONF, "
           "CURRENT_TIMESTAMP)",
           {p("COD_EMPR", sm(company.code)), p("COD_PROG", tx(QString::fromLatin1(kProgram).toUpper())),
            p("TXT_CONF", tx(text), FieldType::Memo)});
  }
}

// Adds three employee requests and one for an outside visitor per company. The sequence is not
// reset between companies, so RMT_SOLI runs from 1 to 8.
void loadRequests(Connection& c, const std::vector<Person>& people, const QDateTime& now) {
  int sequence = 0;
  for (const Company& company : companies()) {
    // Holds pointers into the caller's vector, which stays unchanged for the whole call, so they
    // remain valid.
    std::vector<const Person*> ofCompany;
    for (const Person& person : people) {
      if (person.company == company.code) ofCompany.push_back(&person);
    }
    for (int k = 0; k < 3; ++k) {
      // Picks indexes 2, 6 and 10. None of them falls in the patterns for people who left or have
      // an older contract, so each has a single, active contract with suffix 2. They also all have
      // document type C, which the statement below writes as a literal.
      const Person& person = *ofCompany[static_cast<std::size_t>(k) * 4 + 2];
      ++sequence;
      // The first company has numbered cards already; the second starts from none.
      const Variant cardNumber = company.code == 1 && k < 2 ? sm(k + 1) : Variant::null();
      // The contract number is computed again with the formula of loadEmployees, including its 30
      // people per company. For company 2 and k = 1 this is (30 + 6) * 10 + 2 = 362, giving
      // ZPER-00362. FUE_IMPR follows the card number: S when there is one, otherwise N.
      insert(
          c,
          "INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, TIP_REGI, TIP_DOCU, NRO_CONT, COD_EMPL, "
          "NOM_EMPL, APE_EMPL, GRU_SANG, FAC_SANG, COD_ARBO, IDE_ARBO, RMT_NIVE, MOT_SOLI, RMT_SOLI, TIP_CARN, "
          "FUE_IMPR, NRO_CARN) VALUES ('DEMO', :ACT_HORA, 'A', :COD_EMPR, 'E', 'C', :NRO_CONT, :COD_EMPL, "
          ":NOM_EMPL, :APE_EMPL, :GRU_SANG, :FAC_SANG, 1, 'AD', :RMT_NIVE, :MOT_SOLI, :RMT_SOLI, :TIP_CARN, "
          ":FUE_IMPR, :NRO_CARN)",
          {p("ACT_HORA", Variant(now)), p("COD_EMPR", sm(company.code)),
           p("NRO_CONT", tx(QStringLiteral("%1-%2")
                                .arg(company.initials)
                                .arg(((company.code - 1) * 30 + k * 4 + 2) * 10 + 2, 5, 10, QLatin1Char('0')))),
           p("COD_EMPL", Variant(person.code)), p("NOM_EMPL", tx(person.given)), p("APE_EMPL", tx(person.surnames)),
           p("GRU_SANG", tx(person.bloodGroup)), p("FAC_SANG", tx(person.bloodFactor)), p("RMT_NIVE", in(person.unit)),
           p("MOT_SOLI", tx(k == 0 ? QStringLiteral("Ingreso nuevo") : QStringLiteral("Pérdida del carné")),
             FieldType::Memo),
           p("RMT_SOLI", in(sequence)), p("TIP_CARN", tx(k == 1 ? QStringLiteral("A") : QStringLiteral("E"))),
           p("FUE_IMPR", tx(cardNumber.isNull() ? QStringLiteral("N") : QStringLiteral("S"))),
           p("NRO_CARN", cardNumber, FieldType::SmallInt)});
    }
    ++sequence;
    // The visitor has no employee or contract row, so the contract is '0', the employer is given
    // as text and the organisation columns are left out. The identification matches none of the
    // generated employee codes.
    insert(c,
           "INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, TIP_REGI, TIP_DOCU, NRO_CONT, COD_EMPL, "
           "NOM_EMPL, APE_EMPL, GRU_SANG, FAC_SANG, NOM_EMPR, MOT_SOLI, RMT_SOLI, TIP_CARN, FUE_IMPR) VALUES ('DEMO', "
           ":ACT_HORA, 'A', :COD_EMPR, 'X', 'C', '0', :COD_EMPL, 'ROBERTO', 'VISITANTE ALVAREZ', 'O', 'RH+', "
           "'PROVEEDORES UNIDOS LTDA', 'Visita de auditoría externa', :RMT_SOLI, 'X', 'N')",
           {p("ACT_HORA", Variant(now)), p("COD_EMPR", sm(company.code)),
            p("COD_EMPL", Variant(company.code == 1 ? 1022334455.0 : 70112233.0)), p("RMT_SOLI", in(sequence))});
  }
}

// Adds two notes for the card form, then a file and an employee attached to the first. The
// attached rows find their note through FOR_NOTA and RMT_NOTA, so those values must match. One
// :NOW parameter serves each place where the name appears in a statement.
void loadNotes(Connection& c, const QDateTime& now) {
  insert(c,
         "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, ALE_NOTA, TIP_ALER, FEC_ALER, CUM_ALER, TEM_NOTA, PRI_ALER, "
         "COR_ALER, USU_NOTA, USU_ALTE, FEC_NOTA, DES_NOT1, MOS_NOTA, LIT_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES "
         "('FrmNmVorel', 1, 'S', 'G', :FEC_ALER, 'N', 'Renovación de carnés', '1', 'N', 'DNOMINA', 'CNOMINA', :NOW, "
         "'Revisar los carnés vencidos este mes', 'S', :LIT, 'DNOMINA', :NOW, 'A')",
         {p("FEC_ALER", Variant(now.addDays(14))), p("NOW", Variant(now)),
          p("LIT", tx(QStringLiteral("Coordinar con seguridad la entrega de los carnés nuevos.")), FieldType::Memo)});
  // This note raises no alert, so the alert date, priority and long text are left out.
  insert(c,
         "INSERT INTO GN_NOTAS (FOR_NOTA, RMT_NOTA, ALE_NOTA, TIP_ALER, CUM_ALER, TEM_NOTA, COR_ALER, USU_NOTA, "
         "USU_ALTE, FEC_NOTA, DES_NOT1, MOS_NOTA, ACT_USUA, ACT_HORA, ACT_ESTA) VALUES ('FrmNmVorel', 2, 'N', 'U', "
         "'N', 'Fotos pendientes', 'N', 'CNOMINA', 'CNOMINA', :NOW, 'Faltan fotos de dos externos', 'S', 'CNOMINA', "
         ":NOW, 'A')",
         {p("NOW", Variant(now))});
  // Only the row is created; no PDF is written to the data folder.
  insert(c,
         "INSERT INTO GN_NFILE (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_NOTA, RMT_NOTA, RUT_FILE, DES_FILE) VALUES "
         "('DNOMINA', :NOW, 'A', 'FrmNmVorel', 1, 'carnes/listado_vencidos.pdf', 'Listado de carnés vencidos')",
         {p("NOW", Variant(now))});
  // The literal is the code of the first employee of company 1, from 79100000 + 0 * 7919 in
  // loadEmployees.
  insert(c,
         "INSERT INTO GN_CONOT (ACT_USUA, ACT_HORA, ACT_ESTA, FOR_NOTA, RMT_NOTA, COD_EMPR, COD_EMPL) VALUES "
         "('DNOMINA', :NOW, 'A', 'FrmNmVorel', 1, 1, 79100000)",
         {p("NOW", Variant(now))});
}

}  // namespace

// All three checks come before the first write, so a refused call changes neither the database nor
// the disk. Bad arguments throw std::invalid_argument; an installation that already holds
// companies throws std::runtime_error.
void loadDemoData(Connection& connection, EngineKind engine, const QString& dataDir, const DemoPasswords& passwords) {
  (void)engine;  // the same rows on both engines
  if (passwords.forAll.isEmpty()) {
    throw std::invalid_argument("the demo users need a password: pass one on the command line or the environment");
  }
  if (dataDir.trimmed().isEmpty()) throw std::invalid_argument("the demo data needs the server's data folder");
  const QueryResult existing = connection.query(QStringLiteral("SELECT COUNT(*) FROM GN_EMPRE"));
  // COUNT(*) without grouping returns exactly one row, even for an empty table, so front() has
  // something to read.
  if (existing.rows.front().front().toInt() > 0) {
    throw std::runtime_error("the database holds companies already; demo data goes only into an empty installation");
  }
  QDir().mkpath(dataDir);
  // Taken once so that the employee photos, requests and notes all carry the same time stamp.
  const QDateTime now = QDateTime::currentDateTime();
  // Must be opened before the first loader. An exception in any of them skips the commit at the
  // end; files already written stay on disk.
  Transaction transaction(connection);
  loadCompanies(connection, dataDir);
  for (const Company& company : companies()) loadOrganisation(connection, company.code);
  // Runs after the organisation because the contracts name its units and positions, and before the
  // requests, which need the returned people.
  const std::vector<Person> people = loadEmployees(connection, now);
  loadFlagsAndPrograms(connection, dataDir);
  loadUsers(connection, passwords);
  loadSettings(connection, dataDir);
  loadRequests(connection, people, now);
  loadNotes(connection, now);
  transaction.commit();
}

}  // namespace zentio::server
