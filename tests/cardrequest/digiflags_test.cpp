// Digital flags of the current company: trimmed values, "0" when there is none, and the country and company
// group a flag is defined for.

#include "cardrequest_fixture.h"

#include "ui/services/application.h"

namespace zentio::cardrequest::testing {
namespace {

class DigiFlagsTest : public CardRequestTest {
 protected:
  void openCompany(std::int16_t company) {
    selectCompany(session_, company);
    dtm().QryGnEmpre.close();
    dtm().QryGnEmpre.paramByName(QStringLiteral("PSM_COD_EMPR")).setAsSmallInt(company);
    dtm().QryGnEmpre.open();
  }
  void defineFlag(const char* code, const char* value, int group, int country) {
    execute(QStringLiteral("INSERT INTO GN_DIGIF (COD_VARI, VAL_VARI, TIP_DATO, EMP_VARI, PAI_VARI) VALUES ('%1', "
                           "'%2', 'C', %3, %4)")
                .arg(QString::fromLatin1(code), QString::fromLatin1(value))
                .arg(group)
                .arg(country));
  }
};

TEST_P(DigiFlagsTest, TheFlagsValueForTheCompany) {
  defineFlag("ZPAIS057", "S", 0, 57);  // Colombia only
  defineFlag("ZBLANCOS", "   ", 0, 0);
  defineFlag("ZGRUPO02", "7", 2, 0);  // the company group of company 2 only
  struct Case {
    const char* code;
    std::int16_t company;
    const char* expected;
  };
  const Case cases[] = {
      {"Z0000020", 1, "S"},                        // stored as " S "
      {"Z0000020", 2, "S"},                        // country 0 and group 0: every company
      {"Z9999999", 1, "0"},                        // no row
      {"ZBLANCOS", 1, "0"},                        // only blanks
      {"ZPAIS057", 1, "S"}, {"ZPAIS057", 2, "0"},  // company 2 is in country 51
      {"ZGRUPO02", 2, "7"}, {"ZGRUPO02", 1, "0"},
      {"Z0000017", 1, "S"}, {"Z0000017", 2, "N"},  // one row per company group
  };
  for (const Case& c : cases) {
    openCompany(c.company);
    EXPECT_EQ(dtm().VerDigiFlags(QString::fromLatin1(c.code)), QString::fromLatin1(c.expected))
        << c.code << " for company " << c.company;
    EXPECT_FALSE(dtm().QryGnDigif.active());
  }
}

TEST_P(DigiFlagsTest, WithoutTheCompanyRecordTheErrorNamesTheFlag) {
  try {
    dtm().VerDigiFlags(QStringLiteral("Z0000020"));
    FAIL() << "read a flag without the company record";
  } catch (const Exception& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Error leyendo DIGIFLAG 'Z0000020': QryGnEmpre: No se puede realizar esta "
                                          "operación con los datos cerrados"));
  }
  EXPECT_FALSE(dtm().QryGnDigif.active());
}

CARDREQUEST_BOTH_ENGINES(DigiFlagsTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
