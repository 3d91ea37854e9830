/*
 * Tests the report preview, its PDF export and printing, and the designer that edits the template.
 * One QApplication serves the whole run, on the offscreen platform, and scripted dialogs give the
 * answers a user would. The example card is prepared into pages, which go to the preview or
 * straight to a printer. What comes out is checked in the action states, the rendered pixels, or
 * the text that pdftotext reads back from the PDF. Answers must be queued before the call that
 * opens the dialog.
 */
#include "platform/report/report_fixture.h"

#include "report/ui/printer_renderer.h"
#include "report/ui/report_designer.h"
#include "report/ui/report_preview.h"
#include "ui/services/scripted_dialogs.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace report_test;

namespace {

class WidgetEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // Set before the application exists, because QApplication chooses its platform plugin while it
    // is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  // QApplication keeps references to argc and argv, so they are members, declared before app_ to
  // outlive it.
  int argc_ = 1;
  char name_[20] = "report_ui_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

// The variable is there to run the registration during static initialisation, before the tests
// start. GoogleTest takes ownership of the environment and deletes it.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WidgetEnvironment);

// The "-" sends the text to standard output. If the program cannot start, the result is an empty
// string.
QString pdfText(const QString& path) {
  QProcess process;
  process.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
  process.waitForFinished(30000);
  return QString::fromUtf8(process.readAllStandardOutput());
}

class Preview : public ExampleCard {
 protected:
  void SetUp() override {
    ExampleCard::SetUp();
    auto scripted = std::make_unique<zentio::ui::ScriptedDialogs>();
    // The service slot takes ownership, so this plain pointer is how the tests reach the scripted
    // service afterwards.
    dialogs = scripted.get();
    previous = zentio::ui::setDialogs(std::move(scripted));
    preview = std::make_unique<ReportPreview>(makeEngine()->prepare());
  }
  void TearDown() override {
    // The preview goes first, while the scripted service it was used with is still installed.
    preview.reset();
    zentio::ui::setDialogs(std::move(previous));
  }
  // A missing action counts as disabled, so a true result proves both that the action exists and
  // that it is enabled.
  bool enabled(const char* action) const {
    auto* found = preview->findChild<QAction*>(QString::fromLatin1(action));
    return found && found->isEnabled();
  }

  zentio::ui::ScriptedDialogs* dialogs = nullptr;
  std::unique_ptr<zentio::ui::Dialogs> previous;
  std::unique_ptr<ReportPreview> preview;
  QTemporaryDir dir;
};

TEST_F(Preview, PageButtonsFollowThePageShown) {
  EXPECT_EQ(preview->pageIndex(), 0);
  EXPECT_FALSE(enabled("actFirst"));
  EXPECT_FALSE(enabled("actPrior"));
  EXPECT_TRUE(enabled("actNext"));
  preview->nextPage();
  EXPECT_EQ(preview->pageIndex(), 1);
  EXPECT_TRUE(enabled("actPrior"));
  preview->lastPage();
  EXPECT_EQ(preview->pageIndex(), 2);
  EXPECT_FALSE(enabled("actNext"));
  EXPECT_FALSE(enabled("actLast"));
  // The card has three pages, index 0 to 2, and a page number past the end leaves the last one
  // shown.
  preview->showPage(10);
  EXPECT_EQ(preview->pageIndex(), 2);
  preview->firstPage();
  EXPECT_EQ(preview->pageIndex(), 0);
}

TEST_F(Preview, ZoomDrawsThePageLarger) {
  const QImage normal = preview->renderedPage();
  // The card is 55 mm wide and zoom 1 means 96 dots per inch: 55 / 25.4 * 96 = 207.9, so 208
  // pixels. Zoom 2 gives 415.7, so 416.
  EXPECT_EQ(normal.width(), qRound(55 / 25.4 * 96));
  preview->setZoom(2);
  const QImage zoomed = preview->renderedPage();
  EXPECT_EQ(zoomed.width(), qRound(55 / 25.4 * 192));
  // The blue block at the bottom of the card, the white page above the logo.
  EXPECT_EQ(zoomed.pixelColor(zoomed.width() / 2, zoomed.height() - 10), QColor(0, 70, 140));
  EXPECT_EQ(zoomed.pixelColor(5, 5), QColor(Qt::white));
}

TEST_F(Preview, ExportsToTheFileChosenInTheSaveDialog) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
  const QString path = dir.filePath(QStringLiteral("out.pdf"));
  dialogs->answerPath(path);
  preview->exportPdf();
  ASSERT_EQ(dialogs->requests().size(), 1u);
  EXPECT_EQ(dialogs->requests()[0].kind, zentio::ui::RequestKind::SaveFile);
  EXPECT_EQ(dialogs->requests()[0].file.defaultExtension, QStringLiteral("pdf"));
  EXPECT_TRUE(pdfText(path).contains(QStringLiteral("BRUNO DIAZ")));

  // With the save dialog cancelled there is no path, so no file may appear.
  dialogs->answerCancel();
  preview->exportSpreadsheet();
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("out.xlsx"))));
}

TEST_F(Preview, PrintingCancelledInTheSetUpDialogPrintsNothing) {
  dialogs->answerAccepted(false);
  preview->print();
  // Exactly one request: no further dialog follows the refused set-up.
  ASSERT_EQ(dialogs->requests().size(), 1u);
  EXPECT_EQ(dialogs->requests()[0].kind, zentio::ui::RequestKind::PrinterSetup);
}

TEST_F(ExampleCard, ThePrinterGetsTheSamePages) {
  if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "pdftotext missing";
  QTemporaryDir dir;
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
  // The page range counts from 1 and includes both ends: pages 2 and 3 leave out the first card,
  // ANA PEREZ.
  ASSERT_TRUE(printDocument(makeEngine()->prepare(), printer, 2, 3));
  const QString text = pdfText(dir.filePath(QStringLiteral("printed.pdf")));
  EXPECT_FALSE(text.contains(QStringLiteral("ANA PEREZ")));
  EXPECT_TRUE(text.contains(QStringLiteral("BRUNO DIAZ")));
  EXPECT_TRUE(text.contains(QStringLiteral("RH: B")));
}

}  // namespace

namespace {

TEST_F(ExampleCard, TheDesignerEditsTheTemplatesObjectsAndBands) {
  zentio::report::ReportDesigner designer(report);
  ASSERT_TRUE(designer.select(QStringLiteral("Name")));
  auto* text = designer.findChild<QLineEdit*>(QStringLiteral("EdtText"));
  auto* top = designer.findChild<QDoubleSpinBox*>(QStringLiteral("EdtTop"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), report.find<MemoObject>(QStringLiteral("Name"))->text);
  EXPECT_DOUBLE_EQ(top->value(), 67);
  text->setText(QStringLiteral("[QryPeople.\"APE_EMPL\"]"));
  // setText does not emit textEdited, which Qt keeps for typing, so the test emits it. The spin
  // box needs no such help, as setValue emits valueChanged itself.
  emit text->textEdited(text->text());
  top->setValue(60);
  // Preparing again shows that the designer changed the report itself: the second card now prints
  // the surname field.
  EXPECT_EQ(makeEngine()->prepare().pages[1].text(QStringLiteral("Name"))->plainText(), QStringLiteral("DIAZ"));
  EXPECT_DOUBLE_EQ(report.findObject(QStringLiteral("Name"))->top, 60);

  ASSERT_TRUE(designer.select(QStringLiteral("MasterData1")));
  // A band has no text, so the editor is disabled while its height can still be changed.
  EXPECT_FALSE(text->isEnabled());
  designer.findChild<QDoubleSpinBox*>(QStringLiteral("EdtHeight"))->setValue(70);
  EXPECT_DOUBLE_EQ(report.findBand(QStringLiteral("MasterData1"))->height, 70);
  EXPECT_FALSE(designer.select(QStringLiteral("Nothing")));
}

}  // namespace
