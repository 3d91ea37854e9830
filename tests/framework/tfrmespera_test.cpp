// The waiting window: its clock runs only while it is shown and shows the time since it was shown.

#include "framework/tfrmespera.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

TEST(Espera, ClockRunsWhileShownAndShowsTheElapsedTime) {
  TFrmEspera form;
  QDateTime clock(QDate(2026, 3, 1), QTime(9, 0));
  // The lambda holds clock by reference, so each later assignment to clock moves the form's time
  // without any real waiting.
  form.now = [&clock] { return clock; };
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Procesando"));
  EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LblMensaje"))->text(),
            QStringLiteral("Exportando a Excel, espere un momento por favor."));
  EXPECT_FALSE(form.timer().isActive());

  form.show();
  EXPECT_TRUE(form.timer().isActive());
  EXPECT_EQ(form.gDtHorInic, clock);
  EXPECT_EQ(form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"))->value(), 1);

  struct Case {
    int seconds;
    const char* shown;
  };
  // 125 seconds is 2 * 60 + 5, and 3 * 3600 + 61 is three hours, one minute and one second. Hours
  // are not padded; minutes and seconds take two digits.
  const Case cases[] = {{4, "0h:00m:04s"}, {125, "0h:02m:05s"}, {3 * 3600 + 61, "3h:01m:01s"}};
  for (const Case& c : cases) {
    clock = form.gDtHorInic.addSecs(c.seconds);
    // The tick is called directly, so the label does not depend on the real timer firing.
    form.Timer1Timer();
    EXPECT_EQ(form.findChild<QLabel*>(QStringLiteral("LblTimeEllapsed"))->text(), QString::fromLatin1(c.shown));
  }

  form.close();
  EXPECT_FALSE(form.timer().isActive());
}

}  // namespace
}  // namespace zentio::framework
