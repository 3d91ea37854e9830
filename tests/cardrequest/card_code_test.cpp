// The card's signed code: the portrait numbering signs it on the server, the back of the card prints it as a QR
// code that pdftoppm and zbarimg read back from the PDF, and the server's check answers valid, forged (one byte
// changed) or revoked (the request deleted or numbered again). The back's designed elements keep their places.

#include "cardrequest_fixture.h"

#include "cardrequest/layouts/frx_reverso.h"
#include "cardrequest/tfrmverificarcarne.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace zentio::cardrequest::testing {
namespace {

class CardCodeTest : public CardRequestTest {
 protected:
  void SetUp() override {
    CardRequestTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* tool : {"pdftoppm", "zbarimg"}) {
      if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
        GTEST_SKIP() << tool << " is not installed (poppler-utils, zbar-tools): the code cannot be read back";
      }
    }
  }

  // The portrait numbering's statement for one request, as the data module sends it.
  void number(int cardNumber, std::int32_t request, double identification) {
    std::vector<db::Variant> args{
        db::Variant::arrayOf({db::Variant(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = %1 WHERE COD_EMPR = 1 AND "
                                                         "COD_EMPL = %2 AND RMT_SOLI = %3 AND NRO_CARN IS NULL")
                                              .arg(cardNumber)
                                              .arg(static_cast<qint64>(identification))
                                              .arg(request))}),
        db::Variant(), db::Variant(QString())};
    ASSERT_EQ(form().connection().call(QStringLiteral("EjecutarSQL"), args).toInt(), 1)
        << args[2].toDisplayString().toStdString();
  }

  // The back of the requests on screen with the code, written to PDF, rasterised and read: one text per card.
  QStringList printAndRead(const QString& name) {
    const QString pdf = dir_.filePath(name + QStringLiteral(".pdf"));
    FrxReverso layout(dtm().cardReportData(), SecurityPhone{}, true);
    if (!layout.writePdf(pdf)) return {QStringLiteral("<no PDF>")};
    QProcess raster;
    raster.start(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"), pdf, dir_.filePath(name)});
    if (!raster.waitForFinished(60000) || raster.exitCode() != 0) return {QStringLiteral("<pdftoppm failed>")};
    QStringList texts;
    const QStringList pages = QDir(dir_.path()).entryList({name + QStringLiteral("-*.png")}, QDir::Files, QDir::Name);
    for (const QString& page : pages) {
      QProcess zbar;
      zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), dir_.filePath(page)});
      zbar.waitForFinished(60000);
      texts << QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
    }
    return texts;
  }

  struct Check {
    QString state;
    QString name;
    QString company;
    QString issued;
  };
  Check verify(const QString& code) {
    std::vector<db::Variant> args{db::Variant(code), db::Variant()};
    Check check;
    check.state = form().connection().call(QStringLiteral("VerificarCarne"), args).toDisplayString();
    const db::Variant& answer = args[1];
    auto at = [&answer](int i) {
      return answer.isArray() && answer.lowBound() + i <= answer.highBound()
                 ? answer.at(answer.lowBound() + i).toDisplayString()
                 : QString();
    };
    check.name = at(1);
    check.company = at(2);
    check.issued = at(3);
    return check;
  }

  // The request with sequence 1 alone on screen, numbered 77 by the portrait numbering.
  double numberFirstRequest() {
    execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 1"));
    const double person =
        scalar(QStringLiteral("SELECT COD_EMPL FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI = 1")).toDouble();
    number(77, 1, person);
    execute(QStringLiteral("DELETE FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI <> 1"));
    openRequests(dtm());
    return person;
  }
};

TEST_P(CardCodeTest, ThePrintedCodeReadsValidAndOneChangedByteForged) {
  numberFirstRequest();
  const QStringList read = printAndRead(QStringLiteral("back"));
  ASSERT_EQ(read.size(), 1);
  const QString& code = read.front();
  ASSERT_TRUE(code.startsWith(QLatin1String("ZC1.1.77."))) << code.toStdString();

  const Check valid = verify(code);
  EXPECT_EQ(valid.state, QStringLiteral("VALIDO"));
  const QString name = scalar(QStringLiteral("SELECT NOM_EMPL FROM NM_VOREL WHERE COD_EMPR = 1")).toString().trimmed();
  EXPECT_TRUE(valid.name.startsWith(name)) << valid.name.toStdString();
  EXPECT_EQ(valid.company,
            scalar(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1")).toString().trimmed());
  EXPECT_EQ(valid.issued, QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));

  // One byte changed anywhere, in the record or in its signature, is a forgery.
  const struct {
    const char* name;
    qsizetype at;
  } changes[] = {{"format", 1},
                 {"company", 4},
                 {"card number", 6},
                 {"identification", 10},
                 {"signature start", code.lastIndexOf(u'.') + 1},
                 {"signature end", code.size() - 2}};
  for (const auto& change : changes) {
    SCOPED_TRACE(change.name);
    QString forged = code;
    forged[change.at] = forged[change.at] == u'7' ? u'3' : forged[change.at] == u'A' ? u'B' : u'7';
    ASSERT_NE(forged, code);
    EXPECT_EQ(verify(forged).state, QStringLiteral("FALSIFICADO"));
  }
  // Reprinting keeps the signed record.
  EXPECT_EQ(printAndRead(QStringLiteral("again")), read);
}

TEST_P(CardCodeTest, ADeletedRequestOrACardNumberedAgainReadsRevoked) {
  const double person = numberFirstRequest();
  const QString first = printAndRead(QStringLiteral("first")).value(0);
  ASSERT_EQ(verify(first).state, QStringLiteral("VALIDO"));

  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 1 AND RMT_SOLI = 1"));
  number(78, 1, person);
  dtm().QryNmVorel.close();
  dtm().QryNmVorel.open();
  const QString second = printAndRead(QStringLiteral("second")).value(0);
  ASSERT_TRUE(second.startsWith(QLatin1String("ZC1.1.78."))) << second.toStdString();
  EXPECT_EQ(verify(first).state, QStringLiteral("REVOCADO"));
  EXPECT_EQ(verify(second).state, QStringLiteral("VALIDO"));

  execute(QStringLiteral("DELETE FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI = 1"));
  const Check revoked = verify(second);
  EXPECT_EQ(revoked.state, QStringLiteral("REVOCADO"));
  EXPECT_TRUE(revoked.name.isEmpty());
  // The state is kept on the server.
  EXPECT_EQ(verify(second).state, QStringLiteral("REVOCADO"));
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ZN_CARNE WHERE EST_CARN = 'R'")).toInt(), 2);
}

// A card whose number came with the request has its record signed when its back first prints; one without a
// number prints no code.
TEST_P(CardCodeTest, ANumberGivenWithTheRequestIsSignedAtItsFirstPrint) {
  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 1"));
  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 5 WHERE COD_EMPR = 1 AND RMT_SOLI = 2"));
  execute(QStringLiteral("DELETE FROM NM_VOREL WHERE COD_EMPR = 1 AND RMT_SOLI > 2"));
  openRequests(dtm(), QStringLiteral("ORDER BY RMT_SOLI"));
  const QStringList read = printAndRead(QStringLiteral("mixed"));
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0], QString());
  EXPECT_TRUE(read[1].startsWith(QLatin1String("ZC1.1.5."))) << read[1].toStdString();
  EXPECT_EQ(verify(read[1]).state, QStringLiteral("VALIDO"));
}

// With the code on, every designed element of the back is drawn where and as it is without it.
TEST_P(CardCodeTest, TheBacksDesignedElementsStayWhereTheyAre) {
  numberFirstRequest();
  FrxReverso plain(dtm().cardReportData(), SecurityPhone{}, false);
  FrxReverso coded(dtm().cardReportData(), SecurityPhone{}, true);
  const report::Document without = plain.prepare();
  const report::Document with = coded.prepare();
  ASSERT_EQ(without.pageCount(), 1);
  ASSERT_EQ(with.pageCount(), 1);
  const auto& before = without.pages.front().boxes;
  const auto& after = with.pages.front().boxes;
  ASSERT_EQ(after.size(), before.size() + 1);
  auto nameOf = [](const report::Box& box) { return std::visit([](const auto& b) { return b.objectName; }, box); };
  auto rectOf = [](const report::Box& box) {
    if (const auto* line = std::get_if<report::LineBox>(&box)) return QRectF(line->line.p1(), line->line.p2());
    return std::visit(
        [](const auto& b) {
          if constexpr (requires { b.rect; }) return b.rect;
          return QRectF();
        },
        box);
  };
  QRectF code;
  for (std::size_t i = 0, j = 0; i < after.size(); ++i) {
    if (nameOf(after[i]) == FrxReverso::kVerificationCode) {
      code = rectOf(after[i]);
      continue;
    }
    ASSERT_LT(j, before.size());
    EXPECT_EQ(nameOf(after[i]), nameOf(before[j]));
    EXPECT_EQ(rectOf(after[i]), rectOf(before[j])) << nameOf(after[i]).toStdString();
    ++j;
  }
  ASSERT_FALSE(code.isEmpty());
  // On the page, clear of the message's box (page x 12.5 to 107.5, y 21.7 to 59.7).
  EXPECT_GE(code.left(), 107.5);
  EXPECT_LE(code.right(), 120.0);
  EXPECT_LE(code.bottom(), 70.0);
  EXPECT_GE(code.top(), 59.7);
}

// "Verificar Carné": a pasted code and a picture of the card opened through the dialogs service.
TEST_P(CardCodeTest, TheCheckOfTheScreenTellsAPastedOrAPictureCode) {
  numberFirstRequest();
  const QString code = printAndRead(QStringLiteral("screen")).value(0);
  ASSERT_FALSE(code.isEmpty());
  TFrmVerificarCarne dialog(form().connection());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Verificar Carné"));
  dialog.edtCodigo->setPlainText(QStringLiteral("  ") + code + QStringLiteral("\n"));
  EXPECT_TRUE(dialog.BtnVerificarClick().startsWith(QStringLiteral("Carné válido.\nTitular: ")))
      << dialog.lblResultado->text().toStdString();
  QString forged = code;
  forged[5] = forged[5] == u'7' ? u'8' : u'7';
  dialog.edtCodigo->setPlainText(forged);
  EXPECT_EQ(dialog.BtnVerificarClick(),
            QStringLiteral("Código falsificado: no es un código de carné firmado por este servidor."));

  dialogs().answerFiles({dir_.filePath(QStringLiteral("screen-1.png"))});
  dialog.BtnAbrirImagenClick();
  EXPECT_EQ(dialog.edtCodigo->toPlainText(), code);
  EXPECT_TRUE(dialog.lblResultado->text().startsWith(QStringLiteral("Carné válido.")))
      << dialog.lblResultado->text().toStdString();

  execute(QStringLiteral("DELETE FROM NM_VOREL WHERE COD_EMPR = 1"));
  EXPECT_TRUE(dialog.BtnVerificarClick().startsWith(QStringLiteral("Carné revocado")));
}

CARDREQUEST_BOTH_ENGINES(CardCodeTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
