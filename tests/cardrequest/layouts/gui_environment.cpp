// Fonts, text layout and pictures need an application object; the offscreen platform needs no display. When the
// program's own main already made one, the layouts use that.

#include <QApplication>

#include <gtest/gtest.h>

#include <memory>

namespace {

class LayoutsGuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  int argc_ = 1;
  char name_[24] = "cardrequest_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new LayoutsGuiEnvironment);

}  // namespace
