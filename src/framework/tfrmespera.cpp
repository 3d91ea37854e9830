/*
 * Builds a small fixed window with a message, an elapsed-time label and a progress bar. Showing it
 * records the start time and starts a one-second timer, each tick writes the time passed since
 * then, and hiding it stops the timer. Both the showing and the tick process pending events
 * themselves, so the window can repaint while its caller keeps the thread busy.
 */
#include "framework/tfrmespera.h"

#include "framework/tfrminfop50.h"
#include "ui/services/fixed_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace zentio::framework {

TFrmEspera::TFrmEspera(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmEspera"));
  setWindowTitle(QStringLiteral("Procesando"));
  auto* layout = new QVBoxLayout(this);
  ui::makeFixedDialog(*this);
  LblMensaje_ = new QLabel(QStringLiteral("Exportando a Excel, espere un momento por favor."), this);
  LblMensaje_->setObjectName(QStringLiteral("LblMensaje"));
  LblTimeEllapsed_ = new QLabel(this);
  LblTimeEllapsed_->setObjectName(QStringLiteral("LblTimeEllapsed"));
  ProgressBar1_ = new QProgressBar(this);
  ProgressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1_->setRange(0, 100);
  ProgressBar1_->setValue(0);
  layout->addWidget(LblMensaje_);
  layout->addWidget(LblTimeEllapsed_);
  layout->addWidget(ProgressBar1_);

  Timer1_ = new QTimer(this);
  Timer1_->setObjectName(QStringLiteral("Timer1"));
  Timer1_->setInterval(1000);
  QObject::connect(Timer1_, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TFrmEspera::~TFrmEspera() = default;

void TFrmEspera::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  QApplication::processEvents();
  gDtHorInic = now();
  Timer1_->start();
  // The bar moves one step per showing, 0 to 1 the first time. The cap matters at 100, because
  // QProgressBar ignores a value above its maximum.
  ProgressBar1_->setValue(std::min(ProgressBar1_->maximum(), ProgressBar1_->value() + 1));
  QApplication::processEvents();
}

void TFrmEspera::hideEvent(QHideEvent* event) {
  Timer1_->stop();
  QDialog::hideEvent(event);
}

void TFrmEspera::Timer1Timer() {
  LblTimeEllapsed_->setText(formatElapsedHms(gDtHorInic.msecsTo(now())));
  QApplication::processEvents();
}

}  // namespace zentio::framework
