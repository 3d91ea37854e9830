// Load and unload through the entry points: what is created and released, in which order, and what the sizing
// functions do to the card form.

#include "module/module_lifecycle.h"
#include "module/automation_string.h"
#include "module/entry_points.h"
#include "module/form_factories.h"
#include "module/session_context.h"
#include "net/soap_registry.h"
#include "ui/services/application.h"
#include "util/delphi_format.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QLabel>
#include <QTimer>

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

namespace m = zentio::module;

// Shared log of what the recording objects below go through. The module creates and deletes them
// itself, so a global is how a test sees the order. A test that looks at the unload alone empties
// it after the load.
std::vector<std::string> events;

class RecordingObject : public QObject {
 public:
  // The text is built from name_ because the parameter has already been moved from.
  explicit RecordingObject(std::string name) : name_(std::move(name)) { events.push_back("create " + name_); }
  ~RecordingObject() override { events.push_back("release " + name_); }

 private:
  std::string name_;
};

// Logs the close event as well, so a form that is closed and then deleted can be told from one
// that is just deleted: the unload closes the card form but not the lookup list.
class RecordingForm : public QWidget {
 public:
  explicit RecordingForm(std::string name) : name_(std::move(name)) { events.push_back("create " + name_); }
  ~RecordingForm() override { events.push_back("release " + name_); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    events.push_back("close " + name_);
    event->accept();
  }

 private:
  std::string name_;
};

// Returns the card form's window handle, or 0 when the load is refused or ends without a card
// form. The eighth argument is split at its semicolon into version and date.
ZQuWindowHandle loadW(const char16_t* presetFilter = u"") {
  return m::loadDllW(u"DCOM", u"id", u"127.0.0.1:8211", u"CNOMINA", u"pw", u"1CSSSSSSSSS", presetFilter,
                     u"2.1;2024-05-01");
}

class ModuleLifecycle : public testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    m::resetFactories();
    m::setErrorReporter([this](const std::exception& e) { errors.push_back(e.what()); });
  }
  // Runs after a failed assertion too, so a module left loaded cannot make the next test's load be
  // refused. The unload has to accept a module that was already unloaded or never loaded. The
  // reporter goes last because errors during the unload may still need it, and it must go at all
  // because it captures this fixture.
  void TearDown() override {
    m::unloadDll();
    m::resetFactories();
    m::setErrorReporter(nullptr);
  }
  // The factories hand over raw pointers that no test deletes; the unload releases them. Tests
  // that skip this call work with whatever resetFactories put in place.
  void installRecordingFactories() {
    m::setDataModuleFactory([] { return new RecordingObject("data module"); });
    m::setCardFormFactory([](QObject*) { return new RecordingForm("card form"); });
    m::setLookupListFactory([] { return new RecordingForm("lookup list"); });
  }
  std::vector<std::string> errors;
};

TEST_F(ModuleLifecycle, TheLoadRegistersTheAttachmentServiceContracts) {
  installRecordingFactories();
  zentio::net::SoapRegistry& registry = zentio::net::SoapRegistry::instance();
  // The registry is shared by the whole process and contracts outlast an unload, so only a look
  // before the load can tell whether this load added them.
  const bool before = registry.contract(QStringLiteral("IMTOMServiceManager")) != nullptr;
  ASSERT_NE(loadW(), 0u);
  if (before) GTEST_SKIP() << "an earlier load in this process registered them already";
  ASSERT_NE(registry.contract(QStringLiteral("IMTOMServiceManager")), nullptr);
  ASSERT_NE(registry.contract(QStringLiteral("IHTTPRIOServiceManager")), nullptr);
  EXPECT_NE(registry.type(QStringLiteral("ObjectFileSOAP")), nullptr);
}

TEST_F(ModuleLifecycle, CreatesInLoadOrderAndReleasesInUnloadOrder) {
  installRecordingFactories();
  // Without this check, the cast after the load could find an application that existed before it.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const ZQuWindowHandle handle = loadW();
  ASSERT_NE(handle, 0u);
  EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr) << "the module makes its own";
  EXPECT_EQ(events, (std::vector<std::string>{"create data module", "create card form", "create lookup list"}));
  // The handle is a native window id, which Qt can map back to a widget only inside the same
  // process.
  QWidget* card = QWidget::find(static_cast<WId>(handle));
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card, m::sizingForm());
  EXPECT_EQ(card, zentio::ui::application().mainForm());
  EXPECT_TRUE(card->windowFlags().testFlag(Qt::FramelessWindowHint));

  // Dropping the load's entries leaves just the unload to compare. The data module goes last,
  // after both windows, so it outlives the card form that is created over it.
  events.clear();
  m::unloadDll();
  EXPECT_EQ(events, (std::vector<std::string>{"release lookup list", "close card form", "release card form",
                                              "release data module"}));
  EXPECT_EQ(m::sizingForm(), nullptr);
  EXPECT_EQ(zentio::ui::application().mainForm(), nullptr);
  EXPECT_FALSE(m::isLoaded());
}

TEST_F(ModuleLifecycle, AnErrorLeftOutOfAnEventHandlerOfItsOwnApplicationReachesOnException) {
  installRecordingFactories();
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  ASSERT_NE(loadW(), 0u);
  std::vector<std::string> shown;
  zentio::ui::application().OnException = [&](const std::exception& e) { shown.push_back(e.what()); };
  bool loopWentOn = false;
  // Qt itself does not catch what a handler throws, so the application object the module made has
  // to do so while delivering the event.
  QTimer::singleShot(0, [] { throw std::runtime_error("el manejador falló"); });
  // Fires later than the throwing timer, so reaching it proves the loop survived. It also ends the
  // loop; without the quit, exec would not return.
  QTimer::singleShot(20, [&] {
    loopWentOn = true;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  // The handler refers to the local vector, so it is taken off before that vector goes out of
  // scope.
  zentio::ui::application().OnException = nullptr;
  EXPECT_EQ(shown, std::vector<std::string>{"el manejador falló"});
  EXPECT_TRUE(loopWentOn);
}

TEST_F(ModuleLifecycle, TheLoadedSessionSpeaksColombianSpanish) {
  installRecordingFactories();
  // Removed before the load so that a value in the surrounding environment cannot influence the
  // language.
  qunsetenv("ZENTIO_LOCALE");
  ASSERT_NE(loadW(), 0u);
  // The pattern is written with comma for groups and point for decimals whatever the locale; only
  // the output swaps them.
  EXPECT_EQ(zentio::util::formatFloat(QStringLiteral("#,##0.##"), 52987654.25), QStringLiteral("52.987.654,25"));
  // Day 4 of month 12 shows the order: a month-first format would give 12/04/2026.
  EXPECT_EQ(zentio::util::dateToStr(QDate(2026, 12, 4)), QStringLiteral("04/12/2026"));
  // Qt's own dialogs too.
  QFileDialog files;
  // A native dialog has no label widget to look up, so Qt's own dialog is forced.
  files.setOption(QFileDialog::DontUseNativeDialog);
  auto* lookIn = files.findChild<QLabel*>(QStringLiteral("lookInLabel"));
  ASSERT_NE(lookIn, nullptr);
  EXPECT_EQ(lookIn->text(), QStringLiteral("Ver en:"));
}

TEST_F(ModuleLifecycle, ASecondLoadIsRefusedAndChangesNothing) {
  installRecordingFactories();
  ASSERT_NE(loadW(u"\"AND A = 1\""), 0u);
  events.clear();
  // The refusal has to come before the arguments are stored, or the filter of the running session
  // would become the second one.
  EXPECT_EQ(loadW(u"\"AND B = 2\""), 0u);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(m::session().presetFilter, "AND A = 1");
}

TEST_F(ModuleLifecycle, WithoutACardFormTheOtherObjectsAreStillCreated) {
  installRecordingFactories();
  m::setCardFormFactory(nullptr);
  // A result of 0 does not mean that nothing was created: the data module and the lookup list
  // exist and still need an unload.
  EXPECT_EQ(loadW(), 0u);
  EXPECT_EQ(events, (std::vector<std::string>{"create data module", "create lookup list"}));
  events.clear();
  m::unloadDll();
  EXPECT_EQ(events, (std::vector<std::string>{"release lookup list", "release data module"}));
}

TEST_F(ModuleLifecycle, AFailingFactoryIsReportedAndNoExceptionLeavesTheEntryPoint) {
  // The return type is spelled out because a body that only throws would be deduced as void, which
  // does not fit the factory's signature.
  m::setCardFormFactory([](QObject*) -> QWidget* { throw std::runtime_error("no card form today"); });
  EXPECT_EQ(loadW(), 0u);
  EXPECT_EQ(errors, std::vector<std::string>{"no card form today"});
}

TEST_F(ModuleLifecycle, AutomationStringArgumentsAreReadByTheirLength) {
  // The automation form may hold a zero character; the length, not the terminator, ends the text.
  const char16_t withZero[] = u"id\0x";
  auto make = [](const char16_t* chars, std::uint32_t length) { return m::allocAutomationString(chars, length); };
  // The second argument counts i, d, the zero and x as 4 characters, where a read up to the
  // terminator would stop at "id". The sixth is a null string and must arrive as an empty
  // permission string.
  ZQuString args[8] = {make(u"TCP", 3), make(withZero, 4), make(u"h:1", 3),       make(u"U", 1),
                       make(u"p", 1),   nullptr,           make(u"\"AND A\"", 7), make(u"1.0;d", 5)};
  ASSERT_NE(m::loadDll(args[0], args[1], args[2], args[3], args[4], args[5], args[6], args[7]), 0u);
  EXPECT_EQ(m::session().protocol, "TCP");
  EXPECT_EQ(m::session().permissionString, "");
  EXPECT_EQ(m::session().connectionIdentity, QString::fromUtf16(withZero, 4));
  EXPECT_EQ(m::session().presetFilter, "AND A");
  EXPECT_EQ(m::session().clientDate, "d");
  // The caller still owns the arguments after the load and frees them, the null one included.
  for (ZQuString s : args) m::freeAutomationString(s);
}

// Expected limits are alto minus 18 and ancho minus 2, held between 0 and Qt's largest widget
// size: 700 by 1000 gives 682 by 998.
struct SizeCase {
  const char* name;
  int alto;
  int ancho;
  int maxHeight;
  int maxWidth;
};

// Adds only the parameter interface, since ModuleLifecycle already derives from testing::Test and
// TestWithParam would bring in a second copy of that base.
class CardFormSizing : public ModuleLifecycle, public testing::WithParamInterface<SizeCase> {};

TEST_P(CardFormSizing, CambiarTamanoLeavesTheShellsFrame) {
  QWidget* card = QWidget::find(static_cast<WId>(loadW()));
  ASSERT_NE(card, nullptr);
  m::cambiarTamanoEntry(GetParam().alto, GetParam().ancho);
  EXPECT_EQ(card->maximumHeight(), GetParam().maxHeight);
  EXPECT_EQ(card->maximumWidth(), GetParam().maxWidth);
}

// For 5 by 1 the plain differences are -13 and -1, which become 0. Taking 18 from INT_MIN in int
// would overflow, so the lower bound must hold without doing that. INT_MAX minus 18 is still far
// above the widget limit.
INSTANTIATE_TEST_SUITE_P(Cases, CardFormSizing,
                         testing::Values(SizeCase{"ShellArea700By1000", 700, 1000, 682, 998},
                                         SizeCase{"ShellArea800By1000", 800, 1000, 782, 998},
                                         SizeCase{"ExactlyTheFrame", 18, 2, 0, 0},
                                         SizeCase{"SmallerThanTheFrameIsZero", 5, 1, 0, 0},
                                         SizeCase{"LowestIntegersDoNotOverflow", INT_MIN, INT_MIN, 0, 0},
                                         SizeCase{"HighestIntegersStopAtTheWidgetLimit", INT_MAX, INT_MAX,
                                                  QWIDGETSIZE_MAX, QWIDGETSIZE_MAX}),
                         [](const testing::TestParamInfo<SizeCase>& row) { return std::string(row.param.name); });

TEST_F(ModuleLifecycle, CambiarAlturaChangesOnlyTheHeight) {
  QWidget* card = QWidget::find(static_cast<WId>(loadW()));
  ASSERT_NE(card, nullptr);
  m::cambiarTamanoEntry(700, 1000);
  // 500 - 18 = 482, while the width keeps the 998 set by the call before.
  m::cambiarAlturaEntry(500);
  EXPECT_EQ(card->maximumHeight(), 482);
  EXPECT_EQ(card->maximumWidth(), 998);
}

TEST_F(ModuleLifecycle, SizingBeforeLoadOrAfterUnloadDoesNothing) {
  m::cambiarTamanoEntry(700, 1000);
  EXPECT_EQ(m::cambiarTamanoWEntry(u"700", u"1000"), ZQU_OK);
  QWidget* card = QWidget::find(static_cast<WId>(loadW()));
  ASSERT_NE(card, nullptr);
  // The sizes sent before the load are not kept for later: the new card form still has Qt's
  // default maximum.
  EXPECT_EQ(card->maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_TRUE(errors.empty());
}

TEST_F(ModuleLifecycle, CambiarTamanoWReadsDecimalTexts) {
  QWidget* card = QWidget::find(static_cast<WId>(loadW()));
  ASSERT_NE(card, nullptr);
  // The blank before 1000 is accepted.
  EXPECT_EQ(m::cambiarTamanoWEntry(u"700", u" 1000"), ZQU_OK);
  EXPECT_EQ(card->maximumHeight(), 682);
  EXPECT_EQ(card->maximumWidth(), 998);
}

struct BadSizeText {
  const char* name;
  const char16_t* alto;
  const char16_t* ancho;
  const char* message;
};

class CambiarTamanoWWithANonNumber : public ModuleLifecycle, public testing::WithParamInterface<BadSizeText> {};

// Both texts must be converted before either limit is set. With "500" and "12x", setting the
// height first would leave 482 instead of 682. The failure is both returned as a code and reported
// once with the offending text in quotes.
TEST_P(CambiarTamanoWWithANonNumber, RaisesTheConversionErrorAndChangesNothing) {
  QWidget* card = QWidget::find(static_cast<WId>(loadW()));
  ASSERT_NE(card, nullptr);
  m::cambiarTamanoEntry(700, 1000);
  EXPECT_EQ(m::cambiarTamanoWEntry(GetParam().alto, GetParam().ancho), ZQU_CONVERT_ERROR);
  EXPECT_EQ(errors, std::vector<std::string>{GetParam().message});
  EXPECT_EQ(card->maximumHeight(), 682);
  EXPECT_EQ(card->maximumWidth(), 998);
}

// A null text is treated like an empty one, hence the empty quotes in its message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CambiarTamanoWWithANonNumber,
    testing::Values(BadSizeText{"HeightNotANumber", u"abc", u"1000", "'abc' no es un número entero válido"},
                    BadSizeText{"WidthNotANumberLeavesTheHeightToo", u"500", u"12x",
                                "'12x' no es un número entero válido"},
                    BadSizeText{"EmptyText", u"", u"1000", "'' no es un número entero válido"},
                    BadSizeText{"NullText", u"500", nullptr, "'' no es un número entero válido"},
                    BadSizeText{"Decimals", u"700.5", u"1000", "'700.5' no es un número entero válido"}),
    [](const testing::TestParamInfo<BadSizeText>& row) { return std::string(row.param.name); });

TEST_F(ModuleLifecycle, PFormCreateMakesAMasterFormOwnedByTheShellsWindow) {
  ASSERT_EQ(m::formCreate(0) != nullptr, true);  // also gives the process its application object
  QWidget shellWindow;
  // Asking for the id makes Qt create the native window, so there is a real handle to pass.
  const WId shellHandle = shellWindow.winId();
  // The cast holds only if the entry point returns the address of the QWidget part itself.
  auto* form = reinterpret_cast<QWidget*>(m::formCreate(static_cast<ZQuWindowHandle>(shellHandle)));
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(m::applicationWindowHandle(), shellHandle);
  // As a child, the form is deleted with shellWindow at the end of this test, before TearDown
  // unloads. It stays a separate window despite having a parent.
  EXPECT_EQ(form->parentWidget(), &shellWindow);
  EXPECT_TRUE(form->isWindow());
  EXPECT_NE(form, zentio::ui::application().mainForm()) << "the card-request screen does not use it";
}

}  // namespace
