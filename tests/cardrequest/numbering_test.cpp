// Card numbers: the company's highest number, a new request numbered at once with the next one, and two
// requests numbered at the same time in two sessions, which the server keeps from sharing a number.

#include "cardrequest_fixture.h"

#include "ui/services/application.h"

#include <QAbstractButton>
#include <QDialog>
#include <QPlainTextEdit>

namespace zentio::cardrequest::testing {
namespace {

class NumberingTest : public CardRequestTest {
 protected:
  // Gives the requests of company 2 (demo sequences 5 to 8, none numbered) the numbers listed, in order.
  void numberCompanyTwo(const std::vector<int>& numbers) {
    for (std::size_t i = 0; i < numbers.size(); ++i)
      execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = %1 WHERE COD_EMPR = 2 AND RMT_SOLI = %2")
                  .arg(numbers[i])
                  .arg(5 + static_cast<int>(i)));
  }
  // Numbers that occur more than once within a company.
  int duplicateNumbers() {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT COD_EMPR, NRO_CARN FROM NM_VOREL WHERE NRO_CARN IS NOT "
                                 "NULL GROUP BY COD_EMPR, NRO_CARN HAVING COUNT(*) > 1) D"))
        .toInt();
  }
};

TEST_P(NumberingTest, TheHighestNumberOfTheCompanyWhateverTheOrderTheyWereGivenIn) {
  struct Case {
    const char* name;
    std::vector<int> numbers;
    int expected;
  };
  const Case cases[] = {
      {"no numbered request", {}, 0},
      {"3, 17 and 9", {3, 17, 9}, 17},
      {"one request at the 16-bit limit", {32767}, 32767},
  };
  selectCompany(session_, 2);
  for (const Case& c : cases) {
    execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 2"));
    numberCompanyTwo(c.numbers);
    EXPECT_EQ(dtm().ObtenerNroCarne(), c.expected) << c.name;
  }
  // The other company's numbers (1 and 2 in the demo) never count.
  selectCompany(session_, 1);
  EXPECT_EQ(dtm().ObtenerNroCarne(), 2);
}

TEST_P(NumberingTest, ANewRequestStartsNumberedWithTheDefaultsAndTheServersTime) {
  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 41 WHERE COD_EMPR = 1 AND RMT_SOLI = 3"));
  openRequests(dtm());
  form().foto.loadFromBytes(encodedPicture("png", Qt::red));
  const QDateTime before = QDateTime::currentDateTime().addSecs(-5);
  dtm().QryNmVorel.append();
  const QDateTime after = QDateTime::currentDateTime().addSecs(5);

  EXPECT_EQ(field(QStringLiteral("NRO_CARN")).asInteger(), 42);
  EXPECT_EQ(field(QStringLiteral("FUE_IMPR")).asString(), QStringLiteral("N"));
  EXPECT_EQ(field(QStringLiteral("TIP_REGI")).asString(), QStringLiteral("E"));
  EXPECT_EQ(field(QStringLiteral("ACT_ESTA")).asString(), QStringLiteral("A"));
  EXPECT_EQ(field(QStringLiteral("ACT_USUA")).asString(), kUser);
  EXPECT_EQ(field(QStringLiteral("COD_EMPR")).asInteger(), 1);
  EXPECT_EQ(field(QStringLiteral("RMT_SOLI")).asInteger(), 0);
  EXPECT_TRUE(field(QStringLiteral("TIP_CARN")).isNull());
  const QDateTime stamped = field(QStringLiteral("ACT_HORA")).asDateTime();
  EXPECT_TRUE(stamped >= before && stamped <= after) << stamped.toString(Qt::ISODate).toStdString();
  // The photo of the request shown before is gone.
  EXPECT_FALSE(dtm().QryBiFoemp.active());
  EXPECT_TRUE(form().foto.isEmpty());

  field(QStringLiteral("COD_EMPL")).setValue(79100000.0);
  dtm().QryNmVorel.post();
  EXPECT_EQ(scalar(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL = 79100000")).toInt(),
            42);
}

TEST_P(NumberingTest, TwoRequestsNumberedAtTheSameTimeDoNotShareTheNumber) {
  Session other = openSession();
  openRequests(dtm());
  openRequests(*other.dtm);

  // Both sessions start their request before either posts: both are offered the same next number.
  dtm().QryNmVorel.append();
  other.dtm->QryNmVorel.append();
  ASSERT_EQ(field(QStringLiteral("NRO_CARN")).asInteger(), 3);
  ASSERT_EQ(other.dtm->QryNmVorel.fieldByName(QStringLiteral("NRO_CARN")).asInteger(), 3);
  field(QStringLiteral("COD_EMPL")).setValue(79100000.0);
  other.dtm->QryNmVorel.fieldByName(QStringLiteral("COD_EMPL")).setValue(79107919.0);

  dtm().QryNmVorel.post();
  QString shown;
  QString caption;
  dialogs().answerModal([&](QDialog& dialog) {
    caption = dialog.windowTitle();
    shown = dialog.findChild<QPlainTextEdit*>(QStringLiteral("ErrorMsg"))->toPlainText();
    dialog.findChild<QAbstractButton*>(QStringLiteral("CancelBtn"))->click();
  });
  try {
    other.dtm->QryNmVorel.post();
    FAIL() << "the second request was stored with a number already given";
  } catch (const Exception& e) {
    // Both engines' refusal reads the same: the clashing fields by their labels, with the values sent.
    EXPECT_EQ(shown, QStringLiteral("Ya existe un registro con Código Empresa = 1 y Número de Carné = 3."));
    EXPECT_EQ(e.message(), QStringLiteral("QryNmVorel: ") + shown);
    EXPECT_EQ(caption, QStringLiteral("Error de actualización - QryNmVorel"));
  }
  // The refused request stays with the user, back in edit, to be corrected.
  EXPECT_EQ(other.dtm->QryNmVorel.state(), db::DataSetState::Edit);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND NRO_CARN = 3")).toInt(), 1);
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPL = 79107919")).toInt(), 0);
  EXPECT_EQ(duplicateNumbers(), 0);
  // Asking for the number again gives the next free one.
  other.dtm->QryNmVorel.fieldByName(QStringLiteral("NRO_CARN")).setAsInteger(other.dtm->ObtenerNroCarne() + 1);
  other.dtm->QryNmVorel.post();
  EXPECT_EQ(scalar(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPL = 79107919")).toInt(), 4);
  EXPECT_EQ(duplicateNumbers(), 0);
}

CARDREQUEST_BOTH_ENGINES(NumberingTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
