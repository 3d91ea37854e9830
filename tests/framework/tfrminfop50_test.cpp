// The process-information window as a loop drives it: counters, errors, times, the gauge's colour course and the
// stop button the loop polls.

#include "framework/tfrminfop50.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zentio::framework {
namespace {

// Gives the window a clock that moves only when a test moves it, so the times shown can be
// compared exactly. The tests then call the window as a working loop would: Inicializar, a name
// and an end for each item, and Finalizar.
class InfoP50Test : public testing::Test {
 protected:
  void SetUp() override {
    // Reads the member at each call, so a later change of clock is seen by the form.
    form.now = [this] { return clock; };
  }
  QString text(const char* name) const { return form.findChild<QLabel*>(QLatin1String(name))->text(); }
  QPushButton& button(const char* name) const { return *form.findChild<QPushButton*>(QLatin1String(name)); }
  QProgressBar& gauge() const { return *form.findChild<QProgressBar*>(QStringLiteral("GBarraDeAvance")); }

  // Just a starting point; the labels show differences from it.
  QDateTime clock{QDate(2026, 3, 1), QTime(8, 0)};
  TFrmInfoP50 form;
};

// The first run leaves a name and an error behind, so the checks after the second Inicializar
// prove a reset and not merely the state of a new form.
TEST_F(InfoP50Test, InicializarResetsEverythingAndShowsTheWindow) {
  form.Inicializar(4, true);
  form.NombreItemActual(QStringLiteral("Primero"));
  form.UltimoError(QStringLiteral("falla"));
  form.Inicializar(10, true);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Información del Proceso"));
  EXPECT_EQ(text("LNombreItemActual"), QString());
  EXPECT_EQ(text("LItemActual"), QStringLiteral("0 de 10"));
  EXPECT_EQ(text("LUltimoError"), QString());
  EXPECT_EQ(form.numeroDeErroresProducidos(), 0);
  EXPECT_EQ(text("LUltimoTiempo"), QStringLiteral("00m:00s:00ms"));
  EXPECT_EQ(text("LTiempoTranscurrido"), QStringLiteral("0h:00m:00s"));
  // While a process runs it can be stopped but the window can't be left; Finalizar swaps the two
  // buttons.
  EXPECT_FALSE(button("BSalir").isEnabled());
  EXPECT_TRUE(button("BDetenerProceso").isEnabled());
  EXPECT_TRUE(form.FContinuarProceso);
  EXPECT_EQ(gauge().maximum(), 10);
  EXPECT_EQ(gauge().value(), 0);
  EXPECT_EQ(form.gaugeColor(), QColor(0, 255, 0));
}

// The colour has 510 steps in all, 255 up in red and 255 down in green, so ten items take 51 each.
// After 4 items red is 4 x 51 = 204; after 5 it is full; after 6 green has dropped to 255 - 51 =
// 204, and after 10 it is 0.
TEST_F(InfoP50Test, GaugeRunsFromGreenThroughYellowToRedAndEndsBlue) {
  struct Case {
    int finished;
    QColor colour;
  };
  // Ten items: a step of 51 per item, red rising for the first half, green falling for the second.
  const Case cases[] = {{1, QColor(51, 255, 0)},  {4, QColor(204, 255, 0)}, {5, QColor(255, 255, 0)},
                        {6, QColor(255, 204, 0)}, {9, QColor(255, 51, 0)},  {10, QColor(255, 0, 0)}};
  form.Inicializar(10, true);
  int done = 0;
  for (const Case& c : cases) {
    // Only the missing items are run: going from the first case to the second finishes items 2 to
    // 4, as the form keeps its count between cases.
    while (done < c.finished) {
      form.NombreItemActual(QStringLiteral("Item %1").arg(done + 1));
      form.ItemActualTerminado();
      ++done;
    }
    EXPECT_EQ(form.gaugeColor(), c.colour) << "after " << c.finished << " items";
    EXPECT_EQ(gauge().value(), c.finished);
  }
  // Reaching the last item is not the end of the process; the window waits for Finalizar.
  EXPECT_FALSE(button("BSalir").isEnabled());
  form.Finalizar();
  EXPECT_EQ(form.gaugeColor(), QColor(0, 0, 255));
  EXPECT_TRUE(button("BSalir").isEnabled());
  EXPECT_FALSE(button("BDetenerProceso").isEnabled());
  EXPECT_EQ(text("LMensajeDelProceso"), QStringLiteral("PROCESO TERMINADO"));
}

// Starting an item raises the counter and finishing it moves the gauge and the times. The last
// time belongs to one item, while the elapsed time runs on from Inicializar.
TEST_F(InfoP50Test, CounterNamesAndTimes) {
  form.Inicializar(3, true);
  form.NombreItemActual(QStringLiteral("Foto 1"));
  EXPECT_EQ(text("LItemActual"), QStringLiteral("1 de 3"));
  // 65250 ms are 1 minute, 5 seconds and 250 ms.
  clock = clock.addMSecs(65'250);
  form.ItemActualTerminado();
  EXPECT_EQ(text("LUltimoTiempo"), QStringLiteral("01m:05s:250ms"));
  EXPECT_EQ(text("LTiempoTranscurrido"), QStringLiteral("0h:01m:05s"));

  // The number is shown without decimals although it is passed as a double, and stands before the
  // name.
  form.EmpleadoActual(QStringLiteral("ANA PÉREZ"), 52123456.0);
  EXPECT_EQ(text("LNombreItemActual"), QStringLiteral("52123456   ANA PÉREZ"));
  EXPECT_EQ(text("LItemActual"), QStringLiteral("2 de 3"));
  // The total becomes 3600 + 65.25 seconds, hence 1h:01m:05s, while the item's own time has no
  // place for hours.
  clock = clock.addSecs(3600);
  form.EmpleadoActualTerminado(2);
  EXPECT_EQ(text("LUltimoTiempo"), QStringLiteral("00m:00s:00ms"));  // an hour wraps the minutes
  EXPECT_EQ(text("LTiempoTranscurrido"), QStringLiteral("1h:01m:05s"));

  form.EmpleadoActual(QStringLiteral("LUIS"), 7.0, 3);
  EXPECT_EQ(text("LItemActual"), QStringLiteral("3 de 3"));
  // The third item has been started but not finished, so the gauge stays one behind the counter.
  EXPECT_EQ(gauge().value(), 2);
}

// An empty text clears the label but leaves the count alone, so the three calls count 1, 1 and 2.
// A real error is shown with the current item's name before it.
TEST_F(InfoP50Test, ErrorsCountOnlyWithText) {
  struct Case {
    const char* error;
    const char* label;
    int count;
  };
  const Case cases[] = {{"sin foto", "Foto 7: sin foto", 1}, {"", "", 1}, {"ruta", "Foto 7: ruta", 2}};
  form.Inicializar(10, true);
  form.NombreItemActual(QStringLiteral("Foto 7"));
  for (const Case& c : cases) {
    form.UltimoError(QString::fromUtf8(c.error));
    EXPECT_EQ(text("LUltimoError"), QString::fromUtf8(c.label)) << c.error;
    EXPECT_EQ(form.numeroDeErroresProducidos(), c.count) << c.error;
    EXPECT_EQ(text("LNumeroDeErroresProducidos"), QString::number(c.count));
  }
  // Without a reset the errors of the earlier run stay.
  form.Inicializar(5, false);
  EXPECT_EQ(form.numeroDeErroresProducidos(), 2);
}

// The button only lowers the flag; the loop has to read FContinuarProceso and end by itself. Until
// then the stopping notice stays, and later messages from the loop are not shown.
TEST_F(InfoP50Test, StopClearsTheFlagAndKeepsItsMessage) {
  form.Inicializar(5, true);
  form.MensajeDelProceso(QStringLiteral("Copiando fotos"));
  EXPECT_EQ(text("LMensajeDelProceso"), QStringLiteral("Copiando fotos"));
  button("BDetenerProceso").click();
  EXPECT_FALSE(form.FContinuarProceso);
  EXPECT_EQ(text("LMensajeDelProceso"), QStringLiteral("DETENIENDO EL PROCESO..."));
  form.MensajeDelProceso(QStringLiteral("Copiando fotos"));
  EXPECT_EQ(text("LMensajeDelProceso"), QStringLiteral("DETENIENDO EL PROCESO..."));
}

// Visibility of a child depends on its window being shown, which Inicializar does. The size hint
// has to shrink as well, so that the hidden statistics leave no gap.
TEST_F(InfoP50Test, DetailsToggleAndSalirCloses) {
  form.Inicializar(2, true);
  auto* statistics = form.findChild<QWidget*>(QStringLiteral("GEstadisticas"));
  EXPECT_TRUE(form.FVerDetalles);
  EXPECT_TRUE(statistics->isVisible());
  const int fullHeight = form.sizeHint().height();
  button("BVerDetalles").click();
  EXPECT_FALSE(form.FVerDetalles);
  EXPECT_FALSE(statistics->isVisible());
  EXPECT_LT(form.sizeHint().height(), fullHeight);
  button("BVerDetalles").click();
  EXPECT_TRUE(statistics->isVisible());
  // Needed before the click, as click() does nothing on a disabled button.
  form.Finalizar();
  button("BSalir").click();
  EXPECT_FALSE(form.isVisible());
}

// 3725999 ms are 1 h, 2 min, 5 s and 999 ms: the first format cuts the milliseconds without
// rounding up, the second drops the hour. Milliseconds are padded to two digits only, so 7 gives
// "07", and a negative time counts as zero.
TEST(InfoP50Format, ElapsedTimes) {
  struct Case {
    qint64 ms;
    const char* hms;
    const char* item;
  };
  const Case cases[] = {{0, "0h:00m:00s", "00m:00s:00ms"},
                        {5'007, "0h:00m:05s", "00m:05s:07ms"},
                        {3'725'999, "1h:02m:05s", "02m:05s:999ms"},
                        {-3, "0h:00m:00s", "00m:00s:00ms"}};
  for (const Case& c : cases) {
    EXPECT_EQ(formatElapsedHms(c.ms), QString::fromLatin1(c.hms)) << c.ms;
    EXPECT_EQ(formatElapsedMsMs(c.ms), QString::fromLatin1(c.item)) << c.ms;
  }
}

}  // namespace
}  // namespace zentio::framework
