// The about box: the title taken from the screen's name, the program path when no file is given, and the
// computer's figures as the box formats them.

#include "framework/tfrmgnacerc.h"

#include "ui/services/scripted_dialogs.h"
#include "util/delphi_format.h"

#include <QDate>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// Replaces the sources of the box's figures and the number separators with fixed ones, so the
// expected texts don't depend on the computer or its locale. Most tests call PGn_Acercade to store
// the values and FormShow to write them into the labels, without opening a window.
class AcercaTest : public testing::Test {
 protected:
  void SetUp() override {
    // A copy of settings shared by the process; TearDown puts it back.
    saved_ = util::formatSettings();
    util::formatSettings().thousandSeparator = u'.';
    util::formatSettings().decimalSeparator = u',';
    // Total memory in KB, memory in use in percent, and free disk space in bytes. The ull suffix
    // makes the product 64 bits wide, as it is far beyond 32 bits.
    form.machineInfo = [] { return MachineInfo{16'318'464, 37, 52'428'800ull * 1024 * 1024}; };
    form.programPath = [] { return QStringLiteral("/opt/Zentio/Bin/ZENTIO-SHELL"); };
  }
  void TearDown() override { util::formatSettings() = saved_; }
  // findChild gives null for an unknown name and the result is used unchecked, so the name must
  // match the label's object name exactly.
  QString text(const char* name) const { return form.findChild<QLabel*>(QLatin1String(name))->text(); }

  util::FormatSettings saved_;
  TFrmGnAcerc form;
};

// With several dashes only the last one counts, so "GESTION ... - Nómina - Solicitud ..." keeps
// just its final part; without a dash the whole text is the title.
TEST_F(AcercaTest, TitleIsTheTextAfterTheLastDash) {
  struct Case {
    const char* application;
    const char* title;
  };
  const Case cases[] = {{"Nómina - Solicitud", "Solicitud"},
                        {"GESTION ADMON. DE REC. HUMANOS - Nómina - Solicitud Generación de Carné QLM",
                         "Solicitud Generación de Carné QLM"},
                        {"Sin guion", "Sin guion"}};
  for (const Case& c : cases) {
    form.PGn_Acercade(QString::fromUtf8(c.application), QStringLiteral("NmVorel"), QStringLiteral("5.2"),
                      QStringLiteral("01/02/2026"), QStringLiteral("5.3"), QStringLiteral("15/02/2026"));
    // Called directly because the form is not shown here. The same form serves all cases, so each
    // call must overwrite the previous texts.
    form.FormShow();
    EXPECT_EQ(text("LblCaption"), QString::fromUtf8(c.title)) << c.application;
    EXPECT_EQ(text("lblArchivo"), QStringLiteral("NmVorel"));
  }
  EXPECT_EQ(text("nVersionServidor"), QStringLiteral("5.2"));
  EXPECT_EQ(text("LblFechaServidor"), QStringLiteral("01/02/2026"));
  EXPECT_EQ(text("nVersionCliente"), QStringLiteral("5.3"));
  EXPECT_EQ(text("LblFechaCliente"), QStringLiteral("15/02/2026"));
}

// An empty file name changes two labels: the path comes from programPath in lower case, and the
// title stays blank even though the name given has a dash.
TEST_F(AcercaTest, WithoutAFileNameTheProgramPathInLowerCase) {
  form.PGn_Acercade(QStringLiteral("Nómina - Solicitud"), QString(), {}, {}, {}, {});
  form.FormShow();
  EXPECT_EQ(text("lblArchivo"), QStringLiteral("/opt/zentio/bin/zentio-shell"));
  EXPECT_EQ(text("LblCaption"), QString());
}

// Needs no call of PGn_Acercade, since these labels come from machineInfo and the date. The free
// bytes are divided by 1024 twice, which gives 52428800 MB, and the separator set in SetUp groups
// the digits in threes.
TEST_F(AcercaTest, MemoryDiskAndYear) {
  form.FormShow();
  EXPECT_EQ(text("LblMemoriaTotal"), QStringLiteral("16.318.464 KB"));
  EXPECT_EQ(text("LblMemoriaUsada"), QStringLiteral("37 %"));
  EXPECT_EQ(text("lblLibre"), QStringLiteral("52.428.800 MB libres"));
  EXPECT_TRUE(text("LblCprght").contains(QString::number(QDate::currentDate().year())));
}

// Closing with the button must end the dialog as Accepted, which is why the callback clicks it
// instead of calling reject().
TEST_F(AcercaTest, ShownModallyThroughTheDialogsServiceAndClosedWithCerrar) {
  ui::ScopedScriptedDialogs dialogs;
  form.PGn_Acercade(QStringLiteral("Nómina - Solicitud"), QStringLiteral("NmVorel"), {}, {}, {}, {});
  dialogs->answerModal([](QDialog& dialog) {
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("LblCaption"))->text(), QStringLiteral("Solicitud"));
    dialog.findChild<QPushButton*>(QStringLiteral("BtnCerrar"))->click();
  });
  EXPECT_EQ(ui::dialogs().showModal(form), QDialog::Accepted);
  // The dialogs service records the box under this name, not under its window title.
  EXPECT_EQ(dialogs->requests().at(0).text, QStringLiteral("FrmGnAcerc"));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Acerca de ZENTIO HCM"));
}

// Mostrar makes the box itself, so the test has no form to look at later and copies the title
// while the box is open.
TEST(AcercaMostrar, TheMasterFormsAboutCommandShowsTheBoxModally) {
  ui::ScopedScriptedDialogs dialogs;
  QString title;
  dialogs->answerModal([&](QDialog& dialog) {
    title = dialog.findChild<QLabel*>(QStringLiteral("LblCaption"))->text();
    dialog.findChild<QPushButton*>(QStringLiteral("BtnCerrar"))->click();
  });
  TFrmGnAcerc::Mostrar(nullptr, QStringLiteral("Nómina - Solicitud"), QStringLiteral("ZNmVorel"), QStringLiteral("5.2"),
                       QStringLiteral("01/02/2026"), QStringLiteral("5.3"), QStringLiteral("15/02/2026"));
  EXPECT_EQ(title, QStringLiteral("Solicitud"));
  EXPECT_EQ(dialogs->pendingAnswers(), 0u);
}

// The load is the share of the total that is not available: (1000 - 750) / 1000 gives 25 %.
// MemFree plays no part, as it would give 99 % in the first case. The second case has its lines in
// reverse order, and a text without MemAvailable gives no result at all.
TEST(AcercaMemory, ReadFromTheKernelsFigures) {
  struct Case {
    const char* name;
    const char* meminfo;
    // nullopt stands for a text that must be refused.
    std::optional<std::pair<std::uint64_t, int>> expected;
  };
  const Case cases[] = {
      {"quarter used", "MemTotal:       1000 kB\nMemFree:  10 kB\nMemAvailable:    750 kB\n", {{1000, 25}}},
      {"all free", "MemAvailable: 2048 kB\nMemTotal: 2048 kB\n", {{2048, 0}}},
      {"no available figure", "MemTotal: 2048 kB\nMemFree: 100 kB\n", std::nullopt},
      {"empty", "", std::nullopt}};
  for (const Case& c : cases) {
    const std::optional<MachineInfo> info = machineInfoFromMeminfo(QString::fromLatin1(c.meminfo));
    // Must stop the test on a mismatch, because the lines below read c.expected without checking
    // it again.
    ASSERT_EQ(info.has_value(), c.expected.has_value()) << c.name;
    if (!info) continue;
    EXPECT_EQ(info->totalPhysicalKb, c.expected->first) << c.name;
    EXPECT_EQ(info->memoryLoadPercent, c.expected->second) << c.name;
  }
}

}  // namespace
}  // namespace zentio::framework
