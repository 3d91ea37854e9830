// The criteria told in words for the criteria dialog's preview, and the reasons given for criteria left out.

#include "qbe/core/criteria_sentence.h"
#include "qbe/core/criteria_text.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

namespace zentio::qbe {
namespace {

// Checks the Spanish wording that describes typed criteria, from a single phrase up to the full
// sentence, and the reason given when a row is left out. Tables of cases feed two parameterised
// tests, and plain tests run whole sentences over a shared list of four fields. The reasons are
// compared with asignarSQL as well, so the explanation and the text really built cannot drift
// apart. Each test builds its own input, so no order of running matters.
struct PhraseCase {
  const char* name;
  const char* type;
  QString expression;
  QString phrase;
};

class CriterionPhraseTest : public ::testing::TestWithParam<PhraseCase> {};

// The expression is passed as an argument while the field's own stored expression stays empty, so
// the phrase can only come from the argument. The reference "F" and the description "Campo" must
// not show up in it; criteriaSentence puts the description in front.
TEST_P(CriterionPhraseTest, OneCriterion) {
  const PhraseCase& c = GetParam();
  const TArCampos campo{QStringLiteral("F"), QStringLiteral("Campo"), QLatin1String(c.type), QString()};
  EXPECT_EQ(criterionPhrase(campo, c.expression), c.phrase);
}

// The place of the % picks the verb: at the end "empieza por", at the start "termina en", at both
// ends "contiene". "A_B%" also ends in %, but its underscore makes it a general pattern, quoted
// whole. Quotes around a value go after =, <> and between, yet stay inside an IN list. An operator
// that is not recognised, as in "~ 5", falls back to "cumple" with the text as typed. The row
// names become test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Phrases, CriterionPhraseTest,
    ::testing::Values(
        PhraseCase{"StartsWith", "S", QStringLiteral("LUI%"), QStringLiteral("empieza por «LUI»")},
        PhraseCase{"EndsWith", "S", QStringLiteral("%EZ"), QStringLiteral("termina en «EZ»")},
        PhraseCase{"Contains", "S", QStringLiteral("%AN%"), QStringLiteral("contiene «AN»")},
        PhraseCase{"OtherWildcards", "S", QStringLiteral("A_B%"), QStringLiteral("se parece a «A_B%»")},
        PhraseCase{"Plain", "S", QStringLiteral("E"), QStringLiteral("es «E»")},
        PhraseCase{"NumberAsText", "S", QStringLiteral("123"), QStringLiteral("es «123»")},
        PhraseCase{"OwnEquals", "S", QStringLiteral("= 'ANA'"), QStringLiteral("es «ANA»")},
        PhraseCase{"OwnDifferent", "S", QStringLiteral("<> 'LUIS'"), QStringLiteral("no es «LUIS»")},
        PhraseCase{"InList", "S", QStringLiteral("IN ('S','N')"), QStringLiteral("es uno de «'S','N'»")},
        PhraseCase{"Empty", "S", QStringLiteral("IS NULL"), QStringLiteral("está vacío")},
        PhraseCase{"NotEmpty", "I", QStringLiteral("is not null"), QStringLiteral("no está vacío")},
        PhraseCase{"Number", "I", QStringLiteral("5"), QStringLiteral("es «5»")},
        PhraseCase{"Greater", "I", QStringLiteral("> 1"), QStringLiteral("es mayor que «1»")},
        PhraseCase{"GreaterOrEqual", "I", QStringLiteral(">= 103"), QStringLiteral("es mayor o igual que «103»")},
        PhraseCase{"Less", "I", QStringLiteral("<5"), QStringLiteral("es menor que «5»")},
        PhraseCase{"Between", "D", QStringLiteral("between '01/01/2020' and '31/01/2020'"),
                   QStringLiteral("está entre «01/01/2020» y «31/01/2020»")},
        PhraseCase{"Date", "D", QStringLiteral("01/02/2020"), QStringLiteral("es «01/02/2020»")},
        PhraseCase{"MemoPattern", "M", QStringLiteral("%PERDIDA%"), QStringLiteral("contiene «PERDIDA»")},
        PhraseCase{"Expression", "I", QStringLiteral("EXPR(A + B > 10)"), QStringLiteral("cumple «A + B > 10»")},
        PhraseCase{"UnknownOperator", "I", QStringLiteral("~ 5"), QStringLiteral("cumple «~ 5»")}),
    [](const auto& row) { return std::string(row.param.name); });

// Expressions are matched to these fields by position, so changing the order here changes what
// every sentence below means. The references carry the table prefix, which lets the orderings be
// tried both with and without it.
TArCamposList cardFields() {
  return {{QStringLiteral("NM_VOREL.NOM_EMPL"), QStringLiteral("Nombres"), QStringLiteral("S"), QString()},
          {QStringLiteral("NM_VOREL.TIP_REGI"), QStringLiteral("Tipo Registro"), QStringLiteral("S"), QString()},
          {QStringLiteral("NM_VOREL.COD_EMPL"), QStringLiteral("Identificación"), QStringLiteral("I"), QString()},
          {QStringLiteral("NM_VOREL.FEC_SOLI"), QStringLiteral("Fecha"), QStringLiteral("D"), QString()}};
}

TEST(CriteriaSentenceTest, TheCriteriaWrittenAndTheOrdering) {
  QbeCriteriaInput input;
  input.datePlaceholder = QStringLiteral("dd/mm/yyyy");
  input.ordering = {QStringLiteral("COD_EMPL - ASC")};
  const QbeSubject requests{QStringLiteral("Solicitudes"), true};
  // "COD_EMPL - ASC" has no prefix but still finds NM_VOREL.COD_EMPL and is told by its
  // description. An ascending order gets no remark, and the two empty expressions leave no trace.
  EXPECT_EQ(criteriaSentence(cardFields(), {QStringLiteral("LUI%"), QStringLiteral("E"), QString(), QString()}, input,
                             requests, QStringLiteral("1")),
            QStringLiteral("Solicitudes de la empresa 1 cuyo Nombres empieza por «LUI» y Tipo Registro es «E», "
                           "ordenadas por Identificación"));
  // Three criteria, one of them left out; two orderings, one descending.
  input.ordering = {QStringLiteral("FEC_SOLI - DESC"), QStringLiteral("NM_VOREL.NOM_EMPL - ASC")};
  // "5; VACUUM" has a semicolon outside quotes, so Identificación is skipped and three criteria
  // remain: a comma joins the first two and "y" comes before the last. The empty last argument
  // removes the "de la empresa" part.
  EXPECT_EQ(criteriaSentence(cardFields(),
                             {QStringLiteral("%AN%"), QStringLiteral("= 'V'"), QStringLiteral("5; VACUUM"),
                              QStringLiteral("> '01/01/2020'")},
                             input, requests, QString()),
            QStringLiteral("Solicitudes cuyo Nombres contiene «AN», Tipo Registro es «V» y Fecha es mayor que "
                           "«01/01/2020», ordenadas por Fecha (de mayor a menor) y Nombres"));
}

TEST(CriteriaSentenceTest, WithoutCriteria) {
  QbeCriteriaInput input;
  input.datePlaceholder = QStringLiteral("dd/mm/yyyy");
  // An expression list shorter than the field list is accepted, here with no entries at all. The
  // subject turns to lower case because it no longer opens the sentence.
  EXPECT_EQ(criteriaSentence(cardFields(), {}, input, {QStringLiteral("Solicitudes"), true}, QStringLiteral("3")),
            QStringLiteral("Todas las solicitudes de la empresa 3"));
  // A date row still holding the placeholder counts as empty, and a default subject falls back to
  // "registros".
  EXPECT_EQ(criteriaSentence(cardFields(), {QString(), QString(), QString(), QStringLiteral("dd/mm/yyyy")}, input, {},
                             QString()),
            QStringLiteral("Todos los registros"));
}

struct ReasonCase {
  const char* name;
  const char* type;
  QString expression;
  QString reason;  // empty: written
};

class DroppedReasonTest : public ::testing::TestWithParam<ReasonCase> {};

// Every reason agrees with what the criteria text does with the row.
TEST_P(DroppedReasonTest, OneRow) {
  const ReasonCase& c = GetParam();
  // Not const, because asignarSQL stores the typed expression in the field. droppedReason runs
  // before that, while the stored expression is still empty.
  TArCamposList campos{{QStringLiteral("F"), QStringLiteral("Campo"), QLatin1String(c.type), QString()}};
  QbeCriteriaInput input;
  input.datePlaceholder = QStringLiteral("dd/MM/yyyy");
  EXPECT_EQ(droppedReason(campos.front(), c.expression, input), c.reason);
  // The two functions must agree in both directions: "JUAN" gives criteria text and no reason, "5)
  // OR (1=1" gives a reason and no text. A new rule for dropping rows therefore has to reach both.
  EXPECT_EQ(asignarSQL(campos, {c.expression}, input).isEmpty(), !c.reason.isEmpty());
}

// A memo refuses IN ('A') but accepts IN (NULL), so the check cannot rest on the word IN alone.
// The CommandWord text has balanced quotes and parentheses; only the word select drops it. In
// "12/MM/2020" the MM left over from the placeholder marks the date as unfinished.
INSTANTIATE_TEST_SUITE_P(
    Reasons, DroppedReasonTest,
    ::testing::Values(
        ReasonCase{"Written", "S", QStringLiteral("JUAN"), QString()},
        ReasonCase{"MemoInWithNullWritten", "M", QStringLiteral("IN (NULL)"), QString()},
        ReasonCase{"Empty", "I", QString(), QStringLiteral("está vacío")},
        ReasonCase{"CommandWord", "S", QStringLiteral("= 'x' or 1 in (select 1)"),
                   QStringLiteral("contiene una palabra de órdenes SQL")},
        ReasonCase{"UnfinishedDate", "D", QStringLiteral("12/MM/2020"), QStringLiteral("la fecha está incompleta")},
        ReasonCase{"TwoQuotes", "S", QStringLiteral("x'' "), QStringLiteral("tiene dos comillas seguidas")},
        ReasonCase{"MemoIn", "M", QStringLiteral("IN ('A')"),
                   QStringLiteral("una lista IN no se aplica a un campo memo")},
        ReasonCase{"Escapes", "I", QStringLiteral("5) OR (1=1"),
                   QStringLiteral("saldría de su condición (comillas o paréntesis sin cerrar, «;» o comentarios)")}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace zentio::qbe
