// The card print button through the screen, against the real server: the face dialog as the company's numbers and
// settings open it, the card numbers the portrait card hands out (and only it), the logo fetched into the local folder,
// the settings written back, and how a failing step stops the print keeping the numbers given.

#include "card_form_fixture.h"

#include "cardrequest/layouts/frx_car_anve.h"
#include "cardrequest/layouts/frx_report1.h"
#include "cardrequest/layouts/frx_reverso.h"
#include "cardrequest/layouts/frx_rnmvorel.h"
#include "cardrequest/tfrmnmimpca.h"
#include "qbe/tzsdbqbe.h"
#include "ui/grid/tzentiodbgrid.h"
#include "ui/services/application.h"
#include "util/scope_exit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace zentio::cardrequest::testing {
namespace {

const QString kNumberingError = QStringLiteral("Se ha presentado el siguiente error al actualizar el registro [");

// The demo requests: company 1 has sequences 1 to 4 (1 and 2 numbered 1 and 2), company 2 has 5 to 8, none numbered.
const std::vector<int> kCompanyOne{1, 2, 3, 4};
const std::vector<int> kCompanyTwo{5, 6, 7, 8};

struct Choice {
  int face = TFrmNmImpCa::kMedida;
  bool tick = false;
  QString number;
  std::optional<QString> logo;  // typed over the path the dialog opens with
  // Runs while the dialog is open, after the screen read the company's highest number.
  std::function<void()> whileOpen;
};

Choice faceChoice(int face) {
  Choice c;
  c.face = face;
  return c;
}

Choice logoChoice(const QString& logo) {
  Choice c;
  c.logo = logo;
  return c;
}

// The face dialog as it opened, once "Medida" was chosen.
struct Opened {
  QString logo;
  bool startOffered = false;
};

struct Shown {
  QString layout;
  int pages = 0;
  int logoRows = 0;
  QByteArray logo;
};

class CardPrintTest : public CardFormTest {
 protected:
  void SetUp() override {
    // The local logo copy goes under the per-user cache folder: a folder of this test's own.
    ASSERT_TRUE(cache_.isValid());
    savedCache_ = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", cache_.path().toLocal8Bit());
    CardFormTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    watch(form());
  }
  void TearDown() override {
    CardFormTest::TearDown();
    qputenv("XDG_CACHE_HOME", savedCache_);
  }

  void watch(TFrmNmVorel& screen) {
    screen.showReport = [this, &screen](const QString& layout, const report::Document& document, bool) {
      const db::DataSet& logo = screen.dtm().CdsLogoEmpr;
      Shown s{layout, document.pageCount(), logo.recordCount(), {}};
      if (logo.recordCount() > 0) s.logo = logo.fieldByName(QStringLiteral("IMG_LOGO")).asBytes();
      shown_.push_back(s);
    };
  }

  // Presses "&Imprimir" on a screen and answers its face dialog with the choice.
  void print(const Choice& choice, TFrmNmVorel* screen = nullptr) {
    answerFaceDialog(choice);
    (screen ? *screen : form()).BitBtnImprimir->click();
  }
  void answerFaceDialog(const Choice& choice) {
    dialogs().answerModal([this, choice](QDialog& shown) {
      auto& d = dynamic_cast<TFrmNmImpCa&>(shown);
      if (choice.whileOpen) choice.whileOpen();
      d.findChild<QRadioButton*>(QStringLiteral("RdgCara_%1").arg(choice.face))->click();
      opened_ = Opened{d.edtRutaLogo->text(), d.chkInicializar->isVisible()};
      if (choice.tick) d.chkInicializar->click();
      d.edtNroCarne->setText(choice.number);
      if (choice.logo) d.edtRutaLogo->setText(*choice.logo);
      d.BtnAceptar->click();
    });
  }

  // A request's card number; nullopt when it has none.
  std::optional<int> number(int sequence) {
    const db::Variant v = scalar(QStringLiteral("SELECT NRO_CARN FROM NM_VOREL WHERE RMT_SOLI = %1").arg(sequence));
    return v.isNull() ? std::nullopt : std::optional<int>(v.toInt());
  }
  std::map<int, std::optional<int>> numbers(const std::vector<int>& sequences) {
    std::map<int, std::optional<int>> result;
    for (int s : sequences) result[s] = number(s);
    return result;
  }
  // The sequences of the requests on screen, in the order the screen shows them.
  std::vector<int> shownOrder(TDtmNmVorel& module) {
    std::vector<int> order;
    const db::DataSet& requests = module.QryNmVorel;
    const db::Field& sequence = requests.fieldByName(QStringLiteral("RMT_SOLI"));
    order.reserve(static_cast<std::size_t>(requests.recordCount()));
    for (int row = 0; row < requests.recordCount(); ++row) order.push_back(requests.valueAt(row, sequence).toInt());
    return order;
  }
  // Numbers that occur more than once within a company.
  int duplicateNumbers() {
    return scalar(QStringLiteral("SELECT COUNT(*) FROM (SELECT COD_EMPR, NRO_CARN FROM "
                                 "NM_VOREL WHERE NRO_CARN IS NOT "
                                 "NULL GROUP BY COD_EMPR, NRO_CARN HAVING COUNT(*) > 1) D"))
        .toInt();
  }
  QString localLogo(const QString& name) const {
    return cache_.filePath(QStringLiteral("Nortaveil/Zentio/Tmp/ZNmVorel/") + name);
  }
  QByteArray serverFile(const QString& relative) const {
    QFile file(QDir(dataDir()).filePath(relative));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << relative.toStdString();
    return file.readAll();
  }

  QTemporaryDir cache_;
  QByteArray savedCache_;
  std::vector<Shown> shown_;
  Opened opened_;
};

TEST_P(CardPrintTest, ThePortraitCardNumbersTheRequestsWithoutOneFromWhereTheCompanyStands) {
  struct Case {
    const char* name;
    std::int16_t company;
    const char* setUp;  // run straight on the database first
    bool tick;
    const char* from;
    bool startOffered;
    int first;  // the first number handed out
  };
  const Case cases[] = {
      {"no numbered card, from 500", 2, nullptr, true, "500", true, 500},
      {"no numbered card, not ticked", 2, nullptr, false, "", true, 1},
      {"highest 120, numbered ones skipped", 1, "UPDATE NM_VOREL SET NRO_CARN = 120 WHERE RMT_SOLI = 2", false, "",
       false, 121},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 2"));
    if (c.setUp) execute(QString::fromUtf8(c.setUp));
    selectCompany(c.company);
    queryRequests();
    const std::vector<int> order = shownOrder(dtm());
    const std::vector<int>& all = c.company == 1 ? kCompanyOne : kCompanyTwo;
    ASSERT_EQ(std::set<int>(order.begin(), order.end()), std::set<int>(all.begin(), all.end()));
    std::map<int, std::optional<int>> expected = numbers(all);
    int next = c.first;
    for (int sequence : order)
      if (!expected[sequence]) expected[sequence] = next++;

    shown_.clear();
    Choice choice;
    choice.tick = c.tick;
    choice.number = QString::fromUtf8(c.from);
    print(choice);
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(opened_.startOffered, c.startOffered);
    EXPECT_EQ(opened_.logo, QStringLiteral("logos/logo_%1.bmp").arg(c.company));
    EXPECT_EQ(numbers(all), expected);
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].layout, FrxReport1::kReportName);
    EXPECT_EQ(shown_[0].pages, static_cast<int>(order.size()));
    EXPECT_EQ(duplicateNumbers(), 0);
  }
}

TEST_P(CardPrintTest, WhatRunsAfterAPortraitPrintHandsOutNoNumber) {
  struct Case {
    const char* name;
    std::function<void()> run;
    QString layout;
  };
  const Case cases[] = {
      {"the request list", [this] { form().BtnReporteClick(); }, FrxRNmVorel::kReportName},
      {"the front", [this] { print(faceChoice(TFrmNmImpCa::kAnverso)); }, FrxCarAnve::kReportName},
      {"the back", [this] { print(faceChoice(TFrmNmImpCa::kReverso)); }, FrxReverso::kReportName},
  };
  selectCompany(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 2"));
    queryRequests();
    print(Choice());
    ASSERT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    std::map<int, std::optional<int>> expected = numbers(kCompanyTwo);
    for (const auto& [sequence, given] : expected) EXPECT_TRUE(given.has_value()) << sequence;

    // One request loses its number again; what runs next leaves it without one.
    execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE RMT_SOLI = 6"));
    expected[6] = std::nullopt;
    queryRequests();
    shown_.clear();
    c.run();
    EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].layout, c.layout);
    EXPECT_EQ(numbers(kCompanyTwo), expected);
  }
}

TEST_P(CardPrintTest, AnUnusableLogoStopsBeforeAnythingPrintsOrIsNumbered) {
  selectCompany(2);
  queryRequests();
  struct Case {
    const char* logo;
    const char* error;  // nullptr: the server's reason for refusing the picture
  };
  const Case cases[] = {
      {"", "Ruta de Logo de la Empresa No Válido"},
      {"   ", "Ruta de Logo de la Empresa No Válido"},
      {"logos/no_existe.bmp", nullptr},
      {"../zentio.db", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logo);
    clearErrors();
    shown_.clear();
    print(logoChoice(QString::fromUtf8(c.logo)));
    ASSERT_EQ(errors().size(), 1);
    if (c.error) {
      EXPECT_EQ(errors().front(), QString::fromUtf8(c.error));
    } else {
      EXPECT_FALSE(errors().front().trimmed().isEmpty());
      EXPECT_NE(errors().front(), QStringLiteral("Ruta de Logo de la Empresa No Válido"));
    }
    EXPECT_TRUE(shown_.empty());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE "
                                    "COD_EMPR = 2 AND NRO_CARN IS NOT NULL"))
                  .toInt(),
              0);
    EXPECT_EQ(dtm().CdsLogoEmpr.recordCount(), 0);
  }
  // Nothing of the refused path was kept for the next print.
  EXPECT_TRUE(scalar(QStringLiteral("SELECT TXT_CONF FROM ZN_CONFI WHERE COD_EMPR = 2"))
                  .toDisplayString()
                  .contains(QStringLiteral("RutaLogo=logos/logo_2.bmp")));
}

TEST_P(CardPrintTest, TheLogoIsCopiedIntoTheLocalFolderAndItsPathKeptOnTheServer) {
  struct Case {
    const char* typed;
    const char* server;  // the file under the server's data folder
    const char* local;   // the copy's name in the local folder
  };
  const Case cases[] = {
      {"logos/logo_2.bmp", "logos/logo_2.bmp", "logo_2.bmp"},
      {"logos\\logo_1.bmp", "logos/logo_1.bmp", "logo_1.bmp"},
      {"logos/../logos/logo_2.bmp", "logos/logo_2.bmp", "logo_2.bmp"},
  };
  queryRequests();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    QFile::remove(localLogo(QString::fromUtf8(c.local)));
    shown_.clear();
    print(logoChoice(QString::fromUtf8(c.typed)));
    ASSERT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
    const QByteArray expected = serverFile(QString::fromUtf8(c.server));
    ASSERT_FALSE(expected.isEmpty());
    QFile copy(localLogo(QString::fromUtf8(c.local)));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), expected);
    // The portrait card ran with the one logo row; the row is gone afterwards.
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].logoRows, 1);
    EXPECT_EQ(shown_[0].logo, expected);
    EXPECT_EQ(dtm().CdsLogoEmpr.recordCount(), 0);

    // The server keeps the path for the next print, and the rest of the company's settings with it.
    const QString stored = scalar(QStringLiteral("SELECT TXT_CONF FROM ZN_CONFI WHERE COD_EMPR = "
                                                 "1 AND COD_PROG = 'ZNMVOREL'"))
                               .toDisplayString();
    EXPECT_TRUE(stored.contains(QStringLiteral("RutaLogo=") + QString::fromUtf8(c.typed))) << stored.toStdString();
    EXPECT_TRUE(stored.contains(QStringLiteral("[RUTA]"))) << stored.toStdString();
    dialogs().answerModal([this](QDialog& d) {
      opened_.logo = dynamic_cast<TFrmNmImpCa&>(d).edtRutaLogo->text();
      dynamic_cast<TFrmNmImpCa&>(d).BtnCancelar->click();
    });
    form().BitBtnImprimir->click();
    EXPECT_EQ(opened_.logo, QString::fromUtf8(c.typed));
  }
  // Only the file-name part names the copy: nothing was written beside the folder.
  EXPECT_EQ(
      QDir(cache_.filePath(QStringLiteral("Nortaveil/Zentio/Tmp"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
      QStringList{QStringLiteral("ZNmVorel")});
}

TEST_P(CardPrintTest, APortraitCardPrintedAgainKeepsItsNumbers) {
  selectCompany(2);
  queryRequests();
  print(Choice());
  ASSERT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
  const std::map<int, std::optional<int>> first = numbers(kCompanyTwo);
  // Again as the screen still shows them (without their new numbers), then read anew.
  print(Choice());
  EXPECT_EQ(numbers(kCompanyTwo), first);
  queryRequests();
  print(Choice());
  EXPECT_EQ(numbers(kCompanyTwo), first);
  EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(shown_.size(), 3u);
}

TEST_P(CardPrintTest, AFailingNumberingStatementStopsThePrintKeepingTheNumbersGiven) {
  // The two requests without a number; while the dialog is open someone gives another request the number the second of
  // them is about to get.
  queryRequests(QStringLiteral(" AND RMT_SOLI IN (3, 4)"));
  const std::vector<int> order = shownOrder(dtm());
  ASSERT_EQ(order.size(), 2u);
  Choice choice;
  choice.whileOpen = [this] { execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 4 WHERE RMT_SOLI = 1")); };
  print(choice);
  ASSERT_EQ(errors().size(), 1);
  const QString& error = errors().front();
  EXPECT_TRUE(error.startsWith(kNumberingError)) << error.toStdString();
  EXPECT_TRUE(error.endsWith(QLatin1Char(']'))) << error.toStdString();
  EXPECT_GT(error.size(), kNumberingError.size() + 1) << "the server's reason is missing";
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(number(order[0]), 3);
  EXPECT_FALSE(number(order[1]).has_value());
  EXPECT_EQ(number(1), 4);
  EXPECT_EQ(duplicateNumbers(), 0);
  EXPECT_EQ(dtm().CdsLogoEmpr.recordCount(), 0);

  // The stopped run hands out nothing afterwards: the request list walks the same requests.
  clearErrors();
  form().BtnReporteClick();
  EXPECT_TRUE(errors().isEmpty()) << errors().join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(number(order[1]).has_value());
}

TEST_P(CardPrintTest, AfterTheLastCardNumberThePrintStopsInsteadOfWrappingAround) {
  queryRequests(QStringLiteral(" AND RMT_SOLI IN (3, 4)"));
  const std::vector<int> order = shownOrder(dtm());
  ASSERT_EQ(order.size(), 2u);
  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = 32766 WHERE RMT_SOLI = 1"));
  print(Choice{});
  ASSERT_EQ(errors().size(), 1);
  EXPECT_EQ(errors().front(), QString::fromUtf8(TDtmNmVorel::kNoCardNumberLeft));
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(number(order[0]), 32767);
  EXPECT_FALSE(number(order[1]).has_value());

  // With the last number taken nothing more is handed out.
  clearErrors();
  print(Choice{});
  ASSERT_EQ(errors().size(), 1);
  EXPECT_EQ(errors().front(), QString::fromUtf8(TDtmNmVorel::kNoCardNumberLeft));
  EXPECT_FALSE(number(order[1]).has_value());
  EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM NM_VOREL WHERE NRO_CARN < 1")).toInt(), 0);
}

TEST_P(CardPrintTest, TwoUsersPrintingAtTheSameMomentNeverShareANumber) {
  // A second screen of the same user on the same server, with a data module of its own.
  TDtmNmVorel otherModule;
  TFrmNmVorel other(otherModule);
  other.setSessionValues(form().sessionValues());
  other.resize(1000, 700);
  other.show();
  ASSERT_TRUE(other.started());
  QStringList otherErrors;
  ui::application().OnException = [&otherErrors](const std::exception& e) { otherErrors << ui::exceptionMessage(e); };
  const util::ScopeExit stopKeeping([] { ui::application().OnException = nullptr; });
  watch(other);

  // Each screen shows one of the two requests without a number; both read the highest number (2) before either prints:
  // this screen prints while the other one's dialog is open.
  queryRequests(QStringLiteral(" AND RMT_SOLI = 3"));
  other.DBQbe1->Zquery(QStringLiteral(" AND RMT_SOLI = 4"));
  Choice otherChoice;
  otherChoice.whileOpen = [this] {
    // In one process the other screen's modal dialog disables this screen too: the handler runs as its button would.
    answerFaceDialog(Choice());
    try {
      form().BitBtnImprimirClick();
    } catch (const std::exception& e) {
      ADD_FAILURE() << ui::exceptionMessage(e).toStdString();
    }
  };
  print(otherChoice, &other);

  EXPECT_EQ(number(3), 3);
  EXPECT_FALSE(number(4).has_value());
  EXPECT_EQ(duplicateNumbers(), 0);
  ASSERT_EQ(otherErrors.size(), 1);
  EXPECT_TRUE(otherErrors.front().startsWith(kNumberingError)) << otherErrors.front().toStdString();
  ASSERT_EQ(shown_.size(), 1u) << "only the first print reached the preview";

  // Printed again, the other screen starts after the number now taken.
  otherErrors.clear();
  print(Choice(), &other);
  EXPECT_TRUE(otherErrors.isEmpty()) << otherErrors.join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(number(3), 3);
  EXPECT_EQ(number(4), 4);
  EXPECT_EQ(duplicateNumbers(), 0);
}

// The face dialog's sheets: the portrait run numbers as it does on single cards and writes the PDF the user named;
// cancelling the file stops before anything is numbered; single cards stay the default.
TEST_P(CardPrintTest, APortraitRunOnSheetsNumbersAndWritesTheSheetsTheUserNamed) {
  auto answerWithSheets = [this](int sheets) {
    dialogs().answerModal([sheets](QDialog& shown) {
      auto& d = dynamic_cast<TFrmNmImpCa&>(shown);
      EXPECT_EQ(d.CmbSalida->currentIndex(), 0);
      d.findChild<QRadioButton*>(QStringLiteral("RdgCara_%1").arg(TFrmNmImpCa::kMedida))->click();
      d.CmbSalida->setCurrentIndex(sheets);
      d.BtnAceptar->click();
    });
  };
  execute(QStringLiteral("UPDATE NM_VOREL SET NRO_CARN = NULL WHERE COD_EMPR = 1"));
  queryRequests();
  answerWithSheets(TFrmNmImpCa::kPliegoCarta);
  dialogs().answerCancel();
  form().BitBtnImprimir->click();
  EXPECT_FALSE(number(3).has_value());

  const QString file = cache_.filePath(QStringLiteral("pliegos.pdf"));
  answerWithSheets(TFrmNmImpCa::kPliegoA4);
  dialogs().answerPath(file);
  dialogs().answerButton(ui::Button::Ok);
  const std::size_t asked = dialogs().requests().size();
  form().BitBtnImprimir->click();
  EXPECT_TRUE(shown_.empty()) << "sheets go to their file, not to the preview";
  EXPECT_TRUE(number(3).has_value());
  ASSERT_TRUE(QFile::exists(file));
  QProcess info;
  info.start(QStringLiteral("pdfinfo"), {file});
  info.waitForFinished(30000);
  // pdfinfo gives the page size on the line after the metadata.
  const QString pdf = QString::fromUtf8(info.readAllStandardOutput());
  EXPECT_TRUE(
      pdf.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)"))))
      << pdf.toStdString();
  ASSERT_GT(dialogs().requests().size(), asked);
  EXPECT_TRUE(dialogs().requests().back().text.startsWith(QStringLiteral("Se guardaron ")))
      << dialogs().requests().back().text.toStdString();
}

CARD_FORM_BOTH_ENGINES(CardPrintTest);

}  // namespace
}  // namespace zentio::cardrequest::testing
