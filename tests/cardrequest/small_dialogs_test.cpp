// The small dialogs of the card screen keep the size of what they show: no maximise button, no stretching, and
// every caption shown whole.

#include "cardrequest/tfrmnmimpca.h"
#include "framework/tfrmespera.h"
#include "framework/tfrmgnacerc.h"
#include "framework/tfrminfop50.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zentio::cardrequest::testing {
namespace {

// Builds each dialog of a table through its factory, shows it and measures it: window buttons,
// fixed size, and the width its labels and buttons get against the width they need.
struct DialogCase {
  const char* name;
  std::function<std::unique_ptr<QDialog>()> make;
};

TEST(SmallDialogs, HaveNoMaximiseButtonKeepTheirSizeAndShowTheirCaptionsWhole) {
  const DialogCase cases[] = {
      {"TFrmNmImpCa", [] { return std::make_unique<TFrmNmImpCa>(); }},
      {"TFrmGnAcerc", [] { return std::make_unique<framework::TFrmGnAcerc>(); }},
      {"TFrmEspera", [] { return std::make_unique<framework::TFrmEspera>(); }},
      {"TFrmInfoP50", [] { return std::make_unique<framework::TFrmInfoP50>(); }},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<QDialog> dialog = c.make();
    dialog->show();
    // Lets pending layout and show events run, so the sizes read below are those of the dialog on
    // screen.
    QApplication::processEvents();
    const Qt::WindowFlags flags = dialog->windowFlags();
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    // Qt fixes a window's size by making its minimum and maximum equal.
    EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize()) << "the dialog can be stretched";
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
      // Hidden labels may not have been laid out, wrapped ones may be narrower than their text,
      // and empty ones have nothing to cut off.
      if (!label->isVisible() || label->wordWrap() || label->text().isEmpty()) continue;
      EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
    }
    for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
      if (!button->isVisible() || button->text().isEmpty()) continue;
      EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
    }
  }
}

}  // namespace
}  // namespace zentio::cardrequest::testing
