/*
 * Reports the progress of a long loop that runs on the same thread as the window, so the buttons,
 * the one-second clock and the repainting work only while Qt delivers events. The caller starts
 * with Inicializar, names each item, reports it finished, and ends with Finalizar. The gauge's
 * value counts the finished items, and the next item's number follows from it. The stop button
 * ends nothing by itself: it clears a flag that the caller has to poll.
 */
#include "framework/tfrminfop50.h"

#include "ui/services/fixed_dialog.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zentio::framework {

namespace {

QLabel* addLabel(QWidget* parent, const char* name, const QString& text) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  return label;
}

}  // namespace

// A negative span, as when the system clock is set back, counts as zero. The hours are neither
// wrapped nor padded: 3,725,000 ms are 3725 s, shown as "1h:02m:05s".
QString formatElapsedHms(qint64 milliseconds) {
  const qint64 seconds = std::max<qint64>(0, milliseconds) / 1000;
  return QStringLiteral("%1h:%2m:%3s")
      .arg(seconds / 3600)
      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The minutes wrap at 60, and the milliseconds are padded to at least two digits: 3,661,007 ms
// give "01m:01s:07ms".
QString formatElapsedMsMs(qint64 milliseconds) {
  const qint64 ms = std::max<qint64>(0, milliseconds);
  return QStringLiteral("%1m:%2s:%3ms")
      .arg((ms / 60000) % 60, 2, 10, QLatin1Char('0'))
      .arg((ms / 1000) % 60, 2, 10, QLatin1Char('0'))
      .arg(ms % 1000, 2, 10, QLatin1Char('0'));
}

TFrmInfoP50::TFrmInfoP50(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmInfoP50"));
  setWindowTitle(QStringLiteral("Información del Proceso"));
  buildControls();
  clock_ = new QTimer(this);
  clock_->setInterval(1000);
  QObject::connect(clock_, &QTimer::timeout, this, [this] { updateTotalTime(); });
  sinceEvents_.start();
}

// Nothing to release: the controls and the timer have the dialog or one of its panels as parent,
// and Qt deletes them with it.
TFrmInfoP50::~TFrmInfoP50() = default;

void TFrmInfoP50::buildControls() {
  auto* layout = new QVBoxLayout(this);
  ui::makeFixedDialog(*this);

  auto* current = new QGridLayout;
  LNombreItemActual_ = addLabel(this, "LNombreItemActual", QString());
  LItemActual_ = addLabel(this, "LItemActual", QString());
  current->addWidget(LNombreItemActual_, 0, 0);
  current->addWidget(LItemActual_, 0, 1, Qt::AlignRight);
  current->addWidget(addLabel(this, "Label3", QStringLiteral("Ultimo Error:")), 1, 0);
  LUltimoError_ = addLabel(this, "LUltimoError", QString());
  current->addWidget(LUltimoError_, 2, 0, 1, 2);
  current->addWidget(addLabel(this, "Label4", QStringLiteral("Número de errores producidos:")), 3, 0);
  LNumeroDeErroresProducidos_ = addLabel(this, "LNumeroDeErroresProducidos", QStringLiteral("0"));
  current->addWidget(LNumeroDeErroresProducidos_, 3, 1);
  layout->addLayout(current);

  GBarraDeAvance_ = new QProgressBar(this);
  GBarraDeAvance_->setObjectName(QStringLiteral("GBarraDeAvance"));
  GBarraDeAvance_->setTextVisible(true);
  layout->addWidget(GBarraDeAvance_);

  PDetalles_ = new QWidget(this);
  PDetalles_->setObjectName(QStringLiteral("PDetalles"));
  auto* details = new QVBoxLayout(PDetalles_);
  details->setContentsMargins(0, 0, 0, 0);
  details->addWidget(addLabel(PDetalles_, "Label1", QStringLiteral("Mensaje del Proceso:")));
  LMensajeDelProceso_ = addLabel(PDetalles_, "LMensajeDelProceso", QString());
  LMensajeDelProceso_->setWordWrap(true);
  details->addWidget(LMensajeDelProceso_);
  layout->addWidget(PDetalles_);

  GEstadisticas_ = new QGroupBox(QStringLiteral(" Estadísticas "), this);
  GEstadisticas_->setObjectName(QStringLiteral("GEstadisticas"));
  auto* stats = new QGridLayout(GEstadisticas_);
  stats->addWidget(addLabel(GEstadisticas_, "Label5", QStringLiteral("Ultimo tiempo Registrado:")), 0, 0);
  LUltimoTiempo_ = addLabel(GEstadisticas_, "LUltimoTiempo", QString());
  stats->addWidget(LUltimoTiempo_, 0, 1);
  stats->addWidget(addLabel(GEstadisticas_, "Label6", QStringLiteral("Tiempo Transcurrido:")), 1, 0);
  LTiempoTranscurrido_ = addLabel(GEstadisticas_, "LTiempoTranscurrido", QString());
  stats->addWidget(LTiempoTranscurrido_, 1, 1);
  layout->addWidget(GEstadisticas_);

  auto* buttons = new QHBoxLayout;
  BDetenerProceso_ = new QPushButton(QStringLiteral("Detener Proceso"), this);
  BDetenerProceso_->setObjectName(QStringLiteral("BDetenerProceso"));
  BSalir_ = new QPushButton(QStringLiteral("&Salir"), this);
  BSalir_->setObjectName(QStringLiteral("BSalir"));
  BVerDetalles_ = new QPushButton(QStringLiteral("&Ver Detalles"), this);
  BVerDetalles_->setObjectName(QStringLiteral("BVerDetalles"));
  buttons->addWidget(BDetenerProceso_);
  buttons->addStretch();
  buttons->addWidget(BVerDetalles_);
  buttons->addWidget(BSalir_);
  layout->addLayout(buttons);

  QObject::connect(BDetenerProceso_, &QPushButton::clicked, this, [this] { stopProcess(); });
  QObject::connect(BSalir_, &QPushButton::clicked, this, [this] { close(); });
  QObject::connect(BVerDetalles_, &QPushButton::clicked, this, [this] { toggleDetails(); });
}

// Starts a run or, with pResetAll false, a further stage of it: the item count, message and gauge
// start again, while the error count, the start of the total time and a stop request are kept.
void TFrmInfoP50::Inicializar(int pCantidadDeRegistros, bool pResetAll) {
  LNombreItemActual_->clear();
  FItemsAProcesar = pCantidadDeRegistros;
  FItemActual = 0;
  LItemActual_->setText(QStringLiteral("0 de %1").arg(FItemsAProcesar));
  if (pResetAll) {
    FNumeroDeErroresProducidos = 0;
    LNumeroDeErroresProducidos_->setText(QStringLiteral("0"));
    LUltimoError_->clear();
    LUltimoTiempo_->setText(QStringLiteral("00m:00s:00ms"));
    LTiempoTranscurrido_->setText(QStringLiteral("0h:00m:00s"));
    BSalir_->setEnabled(false);
    BDetenerProceso_->setEnabled(true);
    FHoraDeInicioTransSet = false;
    FContinuarProceso = true;
  }
  LMensajeDelProceso_->clear();
  // Qt resets the bar when its old value lies beyond the new maximum, so the value is set
  // afterwards. A count of zero gives the range 0 to 0, which Qt shows as a busy bar.
  GBarraDeAvance_->setMaximum(std::max(0, FItemsAProcesar));
  GBarraDeAvance_->setValue(0);
  FColorRojo = 0;
  FColorVerde = 255;
  // Half the items take the gauge from green to yellow, the other half from yellow to red.
  FPasosDeColor = FItemsAProcesar > 0 ? 255.0 / (FItemsAProcesar / 2.0) : 255.0;
  setGaugeColor(QColor(0, 255, 0));
  show();
  processEvents(true);
}

// The first item after a full reset fixes the start of the total time, so the time between
// Inicializar and that item is not counted.
void TFrmInfoP50::setNombreItem(const QString& text, int counter) {
  LNombreItemActual_->setText(text);
  LItemActual_->setText(QStringLiteral("%1 de %2").arg(counter).arg(FItemsAProcesar));
  const QDateTime moment = now();
  if (!FHoraDeInicioTransSet) {
    FHoraDeInicioTrans = moment;
    FHoraDeInicioTransSet = true;
    clock_->start();
  }
  FHoraDeInicioItem = moment;
  processEvents();
}

// The gauge holds the finished items, so with 4 of 10 done FItemActual becomes 4 and the label
// reads "5 de 10".
void TFrmInfoP50::NombreItemActual(const QString& text) {
  FItemActual = GBarraDeAvance_->value();
  setNombreItem(text, FItemActual + 1);
}

// The identification is rounded to print without decimals or exponent. The name is put in last, so
// a "%1" inside it is not taken for a place marker.
void TFrmInfoP50::EmpleadoActual(const QString& pNombre, double pIdentificacion) {
  NombreItemActual(QStringLiteral("%1   %2").arg(std::llround(pIdentificacion)).arg(pNombre));
}

// The number is shown as given, not increased by one, so the caller counts from 1.
void TFrmInfoP50::EmpleadoActual(const QString& pNombre, double pIdentificacion, int pInRegActu) {
  FItemActual = pInRegActu;
  setNombreItem(QStringLiteral("%1   %2").arg(std::llround(pIdentificacion)).arg(pNombre), pInRegActu);
}

void TFrmInfoP50::updateTotalTime() {
  if (!FHoraDeInicioTransSet) return;
  LTiempoTranscurrido_->setText(formatElapsedHms(FHoraDeInicioTrans.msecsTo(now())));
}

void TFrmInfoP50::ItemActualTerminado() {
  EmpleadoActualTerminado(GBarraDeAvance_->value() + 1);
}

// The number passed moves the gauge, but the colour advances one step per call whatever the number
// is, so each item should be reported once.
void TFrmInfoP50::EmpleadoActualTerminado(int pInRegActu) {
  const QDateTime moment = now();
  if (FHoraDeInicioItem.isValid()) LUltimoTiempo_->setText(formatElapsedMsMs(FHoraDeInicioItem.msecsTo(moment)));
  updateTotalTime();
  // QProgressBar ignores a value outside its range, so the number is clamped first. The colour
  // test below reads the new value.
  GBarraDeAvance_->setValue(std::clamp(pInRegActu, 0, GBarraDeAvance_->maximum()));
  // With 100 items the step is 255 / 50 = 5.1: item 10 leaves red at 51 and green at 255, item 50
  // reaches yellow, and from item 51 on green falls until it is 0 at item 100.
  if (GBarraDeAvance_->value() <= GBarraDeAvance_->maximum() / 2.0) {
    FColorRojo = std::min(255.0, FColorRojo + FPasosDeColor);
  } else {
    FColorVerde = std::max(0.0, FColorVerde - FPasosDeColor);
  }
  setGaugeColor(QColor(static_cast<int>(std::lround(FColorRojo)), static_cast<int>(std::lround(FColorVerde)), 0));
  processEvents();
}

void TFrmInfoP50::MensajeDelProceso(const QString& text) {
  // Once the user asked to stop, the stop message stays until the loop ends.
  if (!FContinuarProceso) return;
  LMensajeDelProceso_->setText(text);
  processEvents();
}

// The item has to be named first, since its name is put before the text. An empty text clears the
// shown error and leaves the count alone.
void TFrmInfoP50::UltimoError(const QString& text) {
  if (text.isEmpty()) {
    LUltimoError_->clear();
    return;
  }
  LUltimoError_->setText(LNombreItemActual_->text() + QStringLiteral(": ") + text);
  ++FNumeroDeErroresProducidos;
  LNumeroDeErroresProducidos_->setText(QString::number(FNumeroDeErroresProducidos));
  processEvents();
}

// The closing text is written directly, since MensajeDelProceso drops its text after a stop
// request.
void TFrmInfoP50::Finalizar() {
  updateTotalTime();
  clock_->stop();
  LMensajeDelProceso_->setText(QStringLiteral("PROCESO TERMINADO"));
  BSalir_->setEnabled(true);
  BDetenerProceso_->setEnabled(false);
  setGaugeColor(QColor(0, 0, 255));
  processEvents(true);
}

void TFrmInfoP50::stopProcess() {
  LMensajeDelProceso_->setText(QStringLiteral("DETENIENDO EL PROCESO..."));
  FContinuarProceso = false;
}

// The panels follow FVerDetalles only here, so setting the field from outside does not move them.
// adjustSize then fits the window to what is still visible.
void TFrmInfoP50::toggleDetails() {
  FVerDetalles = !FVerDetalles;
  PDetalles_->setVisible(FVerDetalles);
  GEstadisticas_->setVisible(FVerDetalles);
  adjustSize();
}

void TFrmInfoP50::setGaugeColor(const QColor& color) {
  gaugeColor_ = color;
  GBarraDeAvance_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: %1; }").arg(color.name()));
}

void TFrmInfoP50::processEvents(bool force) {
  if (!force && sinceEvents_.isValid() && sinceEvents_.elapsed() < kEventIntervalMs) return;
  // Restarting the timer before the pass puts calls nested in an event handler under the interval
  // too. User input is delivered as well, so slots may change this object before the call returns.
  sinceEvents_.restart();
  QApplication::processEvents();
}

}  // namespace zentio::framework
