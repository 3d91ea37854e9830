#pragma once

// The waiting window of long exports: a message, the time elapsed since it was shown and a progress bar. Its
// clock is a timer that runs only while the window is shown; the exporter shows and closes it around its work.

#include <QDateTime>
#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QTimer;

namespace zentio::framework {

class TFrmEspera : public QDialog {
 public:
  explicit TFrmEspera(QWidget* parent = nullptr);
  ~TFrmEspera() override;

  QDateTime gDtHorInic;
  // The clock read at showing and at each tick; replaceable for tests.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

  QTimer& timer() const { return *Timer1_; }
  // One tick of the clock: the elapsed time into LblTimeEllapsed.
  void Timer1Timer();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QLabel* LblMensaje_ = nullptr;
  QLabel* LblTimeEllapsed_ = nullptr;
  QProgressBar* ProgressBar1_ = nullptr;
  QTimer* Timer1_ = nullptr;
};

}  // namespace zentio::framework
