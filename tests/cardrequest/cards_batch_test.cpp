// zentio-cards against the demo server: a thousand pending portrait cards numbered consecutively and once, a
// second run that numbers nothing, two runs at once that never share a number, a failed print that numbers
// nothing, and the screen's rights and messages.

#include "cardrequest_fixture.h"

#include "auth/users.h"
#include "support/demo_server.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <set>

namespace zentio::cardrequest::testing {
namespace {

#ifdef ZENTIO_CARDS_PATH

// Runs the command-line program as a separate process against the fixture's in-process server and
// judges it from outside: by exit code, error output, pages of the PDF and the NRO_CARN values
// read straight from the database. start and finish are separate so that two processes can
// overlap; run joins them for the simple case. addPending and numbers agree on one range of
// identifications, which keeps the demo's own requests out of the results.
class CardsBatchTest : public CardRequestTest {
 protected:
  struct Run {
    int code = -1;
    QString err;
  };

  // Returns without waiting, and the caller must hand the process to finish, which deletes it. The
  // password travels in an environment variable whose name is given by --password-env. Any user
  // other than kUser gets otherPassword_, so changing that field changes what the next run logs in
  // with.
  QProcess* start(const QStringList& extra, const QString& user = kUser) {
    auto* process = new QProcess;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ZT_CARDS_PASSWORD"), user == kUser ? server::testing::demoPassword() : otherPassword_);
    process->setProcessEnvironment(env);
    process->start(QStringLiteral(ZENTIO_CARDS_PATH),
                   QStringList{QStringLiteral("--server"), QStringLiteral("127.0.0.1:%1").arg(server_->port()),
                               QStringLiteral("--user"), user, QStringLiteral("--password-env"),
                               QStringLiteral("ZT_CARDS_PASSWORD"), QStringLiteral("--company"), QStringLiteral("1")} +
                       extra);
    return process;
  }
  // Waits up to five minutes. A crashed process has no meaningful exit code and is reported as -1.
  // The error output has to be collected before the process object is deleted.
  static Run finish(QProcess* process) {
    process->waitForFinished(300000);
    Run run{process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            QString::fromUtf8(process->readAllStandardError())};
    delete process;
    return run;
  }
  Run run(const QStringList& extra, const QString& user = kUser) { return finish(start(extra, user)); }

  // Pending requests of company 1 for people 70000001..., none numbered; the demo's requests keep theirs.
  void addPending(int count) {
    auto c = direct();
    // One transaction for the whole batch, so the rows appear together at the commit instead of
    // one by one.
    server::Transaction transaction(*c);
    for (int i = 0; i < count; ++i) {
      // Identification and RMT_SOLI rise together: i = 0 gives person 70000001 with request 1000,
      // i = 3 gives 70000004 with 1003. NRO_CARN is left out of the insert, which is what makes
      // the rows unnumbered.
      c->execute(QStringLiteral("INSERT INTO NM_VOREL (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, TIP_REGI, TIP_DOCU, "
                                "COD_EMPL, NOM_EMPL, APE_EMPL, TIP_CARN, RMT_SOLI, FUE_IMPR) VALUES ('DEMO', "
                                "'2026-03-01 10:00:00', 'A', 1, 'X', 'C', %1, 'PERSONA', 'LOTE', 'X', %2, 'N')")
                     .arg(70000001 + i)
                     .arg(1000 + i));
    }
    transaction.commit();
  }
  // Card numbers of the added people in request order, so index i belongs to person 70000001 + i.
  // A card without a number is returned as 0, which lets a test compare the whole vector with a
  // row of zeros.
  std::vector<int> numbers() {
    std::vector<int> all;
    for (const auto& row : direct()
                               ->query(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND "
                                                      "COD_EMPL BETWEEN 70000001 AND 70099999 ORDER BY RMT_SOLI"))
                               .rows) {
      all.push_back(row.at(0).isEmptyOrNull() ? 0 : row.at(0).toInt());
    }
    return all;
  }
  // Asks the external pdfinfo tool and picks the count from its "Pages:" line. With no such line,
  // for instance when the file or the tool is absent, the result is -1, so a page check fails
  // instead of passing by accident.
  int pdfPages(const QString& file) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {file});
    info.waitForFinished(60000);
    const QString out = QString::fromUtf8(info.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(out);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
  }
  QString out(const char* name) { return dir_.filePath(QString::fromLatin1(name)); }

  QString otherPassword_ = QStringLiteral("Otra-Clave-7");
};

TEST_P(CardsBatchTest, AThousandPendingCardsNumberedConsecutivelyOnceAndASecondRunNumbersNothing) {
  // Gives the numbering a known starting point: the next card has to be 41.
  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 40 WHERE COD_EMPR = 1 AND RMT_SOLI = 1"));
  addPending(1000);
  const Run first = run({QStringLiteral("--face"), QStringLiteral("medida"), QStringLiteral("--pending"),
                         QStringLiteral("--out"), out("lote.pdf"), QStringLiteral("--quiet")});
  ASSERT_EQ(first.code, 0) << first.err.toStdString();
  // The exit code alone is not enough; a message under the program's own prefix also fails the
  // test.
  EXPECT_FALSE(first.err.contains(QStringLiteral("zentio-cards:"))) << first.err.toStdString();
  const std::vector<int> given = numbers();
  ASSERT_EQ(given.size(), 1000u);
  // The demo's other pending requests of company 1 were numbered first, in request order.
  const int before =
      scalar(QStringLiteral(
                 "SELECT COUNT(*) FROM NM_VOREL WHERE COD_EMPR = 1 AND COD_EMPL NOT BETWEEN 70000001 AND 70099999 "
                 "AND NRO_CARN > 40"))
          .toInt();
  // With before = 2, for example, the first added card must be 43 and the last 1042. Comparing
  // each position catches gaps and a wrong order as well as duplicates.
  for (std::size_t i = 0; i < given.size(); ++i) ASSERT_EQ(given[i], 41 + before + static_cast<int>(i)) << i;
  // One page for each card numbered in this run, the demo's included.
  EXPECT_EQ(pdfPages(out("lote.pdf")), 1000 + before);

  // Without --pending this run also takes cards that already have a number, so it prints them
  // again while their numbers must stay as they were.
  const Run second = run({QStringLiteral("--face"), QStringLiteral("medida"), QStringLiteral("--out"), out("otra.pdf"),
                          QStringLiteral("--quiet")});
  ASSERT_EQ(second.code, 0) << second.err.toStdString();
  EXPECT_EQ(numbers(), given);
  EXPECT_GT(pdfPages(out("otra.pdf")), 1000);
}

TEST_P(CardsBatchTest, TwoRunsAtOnceNeverGiveOneNumberTwice) {
  addPending(300);
  QProcess* a = start({QStringLiteral("--face"), QStringLiteral("medida"), QStringLiteral("--pending"),
                       QStringLiteral("--out"), out("a.pdf"), QStringLiteral("--quiet")});
  // Started before the first process is waited for; calling run twice would put the two one after
  // the other and test nothing about sharing.
  QProcess* b = start({QStringLiteral("--face"), QStringLiteral("medida"), QStringLiteral("--pending"),
                       QStringLiteral("--out"), out("b.pdf"), QStringLiteral("--quiet")});
  const Run ra = finish(a);
  const Run rb = finish(b);
  EXPECT_EQ(ra.code, 0) << ra.err.toStdString();
  EXPECT_EQ(rb.code, 0) << rb.err.toStdString();
  const std::vector<int> given = numbers();
  // Checked apart from uniqueness, because a single unnumbered card would count there as one more
  // distinct value.
  EXPECT_EQ(std::count(given.begin(), given.end(), 0), 0);
  EXPECT_EQ(std::set<int>(given.begin(), given.end()).size(), given.size());
  // The set above covers only the added people; this looks at the whole company, so a number
  // shared with a demo request is found too. Nulls are excluded because GROUP BY would gather them
  // into one group and report it as a duplicate.
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT NRO_CARN FROM NM_VOREL WHERE COD_EMPR = 1 AND "
                                  "NRO_CARN IS NOT NULL GROUP BY NRO_CARN HAVING COUNT(*) > 1) D"))
                .toInt(),
            0);
}

TEST_P(CardsBatchTest, AFailedPrintNumbersNothingAndRefusalsSayWhy) {
  addPending(5);
  // A folder that does not exist: the PDF cannot be written.
  const Run noFolder = run({QStringLiteral("--face"), QStringLiteral("medida"), QStringLiteral("--pending"),
                            QStringLiteral("--out"), out("no/such/folder/x.pdf"), QStringLiteral("--quiet")});
  EXPECT_NE(noFolder.code, 0);
  EXPECT_TRUE(noFolder.err.contains(QStringLiteral("No se pudo escribir el PDF"))) << noFolder.err.toStdString();
  // A logo the server does not have stops before anything prints.
  const Run noLogo =
      run({QStringLiteral("--face"), QStringLiteral("medida"), QStringLiteral("--pending"), QStringLiteral("--logo"),
           QStringLiteral("logos/no-existe.bmp"), QStringLiteral("--out"), out("y.pdf")});
  EXPECT_NE(noLogo.code, 0);
  EXPECT_FALSE(QFile::exists(out("y.pdf")));
  // Covers both failed runs: had either of them kept a number, one of the five would no longer be
  // 0.
  EXPECT_EQ(numbers(), std::vector<int>(5, 0));

  // A user without the print right is refused with the screen's message, and nothing is numbered.
  {
    auto c = direct();
    server::addUser(*c, QStringLiteral("SOLOVER"), QStringLiteral("Solo Consulta"), QStringLiteral("C"),
                    otherPassword_);
    c->execute(QStringLiteral("INSERT INTO GN_UEMPR (COD_USUA, COD_EMPR) VALUES ('SOLOVER', 1)"));
    // The account is given the company and the consult right only, so the login succeeds and the
    // refusal comes from the missing print right.
    server::grantRights(*c, QStringLiteral("SOLOVER"), QStringLiteral("ZNmVorel"), 1, QStringLiteral("consult"));
  }
  const Run consultOnly = run({QStringLiteral("--face"), QStringLiteral("medida"), QStringLiteral("--out"),
                               out("z.pdf"), QStringLiteral("--quiet")},
                              QStringLiteral("SOLOVER"));
  EXPECT_NE(consultOnly.code, 0);
  EXPECT_TRUE(consultOnly.err.contains(QStringLiteral("Usuario No Tiene Permiso De Impresión")))
      << consultOnly.err.toStdString();
  EXPECT_EQ(numbers(), std::vector<int>(5, 0));
  // A wrong password.
  otherPassword_ += QStringLiteral("x");
  // The account was created with the earlier value, so start now sends a password one letter too
  // long.
  const Run wrong = run({QStringLiteral("--out"), out("w.pdf")}, QStringLiteral("SOLOVER"));
  EXPECT_NE(wrong.code, 0);
  EXPECT_TRUE(wrong.err.contains(QStringLiteral("Error al iniciar sesión"))) << wrong.err.toStdString();
  // Options it does not know are a usage error.
  EXPECT_EQ(run({QStringLiteral("--face"), QStringLiteral("lateral"), QStringLiteral("--out"), out("v.pdf")}).code, 2);
}

// The screen's filters: the identifications listed and the audit dates, both days included.
TEST_P(CardsBatchTest, TheIdentificationListAndTheDateRangeChooseTheCards) {
  addPending(6);
  // The other rows carry 1 March. One minute before midnight is the telling case: an end date
  // taken as the start of 10 May would miss this card.
  execute(QStringLiteral("UPDATE NM_VOREL SET ACT_HORA = '2026-05-10 23:59:00' WHERE COD_EMPL = 70000004"));
  const Run listed =
      run({QStringLiteral("--face"), QStringLiteral("anverso"), QStringLiteral("--ids"),
           QStringLiteral("70000002,70000005"), QStringLiteral("--out"), out("ids.pdf"), QStringLiteral("--quiet")});
  ASSERT_EQ(listed.code, 0) << listed.err.toStdString();
  // Without --sheets each card takes a page of its own, so two identifications make two pages.
  EXPECT_EQ(pdfPages(out("ids.pdf")), 2);
  const Run dated = run({QStringLiteral("--face"), QStringLiteral("reverso"), QStringLiteral("--from"),
                         QStringLiteral("2026-05-10"), QStringLiteral("--to"), QStringLiteral("2026-05-10"),
                         QStringLiteral("--out"), out("dates.pdf"), QStringLiteral("--quiet")});
  ASSERT_EQ(dated.code, 0) << dated.err.toStdString();
  // From and to are the same day, and only the moved card falls in it.
  EXPECT_EQ(pdfPages(out("dates.pdf")), 1);
  // The six fronts on one Letter sheet.
  const Run sheets =
      run({QStringLiteral("--face"), QStringLiteral("anverso"), QStringLiteral("--pending"), QStringLiteral("--ids"),
           QStringLiteral("70000001,70000002,70000003,70000004,70000005,70000006"), QStringLiteral("--sheets"),
           QStringLiteral("letter"), QStringLiteral("--out"), out("sheets.pdf"), QStringLiteral("--quiet")});
  ASSERT_EQ(sheets.code, 0) << sheets.err.toStdString();
  // Six cards on a single page show that --sheets groups them, against one page per card above.
  EXPECT_EQ(pdfPages(out("sheets.pdf")), 1);
  // Fronts and backs number nothing.
  EXPECT_EQ(numbers(), std::vector<int>(6, 0));
}

// Registers each test above once per engine. It stays inside the #ifdef with the class, so a build
// without ZENTIO_CARDS_PATH has none of these tests.
CARDREQUEST_BOTH_ENGINES(CardsBatchTest);

#endif

}  // namespace
}  // namespace zentio::cardrequest::testing
