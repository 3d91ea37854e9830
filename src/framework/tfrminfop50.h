#pragma once

// The process-information window that long loops (photo export, document merge) update item by item: the current
// item and its number, the last error and the error count, the item and total times, and a gauge that runs from
// green through yellow to red and turns blue when the process ends. The loop polls FContinuarProceso, which
// "Detener Proceso" clears.

#include <QDateTime>
#include <QDialog>
#include <QElapsedTimer>

#include <functional>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QWidget;

namespace zentio::framework {

class TFrmInfoP50 : public QDialog {
 public:
  explicit TFrmInfoP50(QWidget* parent = nullptr);
  ~TFrmInfoP50() override;

  void Inicializar(int pCantidadDeRegistros, bool pResetAll);
  void NombreItemActual(const QString& text);
  void EmpleadoActual(const QString& pNombre, double pIdentificacion);
  void EmpleadoActual(const QString& pNombre, double pIdentificacion, int pInRegActu);
  void ItemActualTerminado();
  void EmpleadoActualTerminado(int pInRegActu);
  void MensajeDelProceso(const QString& text);
  void UltimoError(const QString& text);
  void Finalizar();

  // Polled by the calling loop after each item.
  bool FContinuarProceso = true;
  bool FVerDetalles = true;

  int itemsAProcesar() const { return FItemsAProcesar; }
  int itemActual() const { return FItemActual; }
  int numeroDeErroresProducidos() const { return FNumeroDeErroresProducidos; }
  // The gauge's colour as last set (green to red while running, blue at the end).
  QColor gaugeColor() const { return gaugeColor_; }

  // Events of the window are processed at most this often, so the window stays live without slowing the loop.
  static constexpr int kEventIntervalMs = 100;

  // The clock that keeps "Tiempo Transcurrido" current between items; replaceable for tests.
  std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

 private:
  void buildControls();
  void setNombreItem(const QString& text, int counter);
  void updateTotalTime();
  void setGaugeColor(const QColor& color);
  void toggleDetails();
  void stopProcess();
  // Processes pending events when the last pass is older than kEventIntervalMs (or always when forced).
  void processEvents(bool force = false);

  QLabel* LMensajeDelProceso_ = nullptr;
  QLabel* LNombreItemActual_ = nullptr;
  QLabel* LItemActual_ = nullptr;
  QLabel* LUltimoError_ = nullptr;
  QLabel* LNumeroDeErroresProducidos_ = nullptr;
  QLabel* LUltimoTiempo_ = nullptr;
  QLabel* LTiempoTranscurrido_ = nullptr;
  QGroupBox* GEstadisticas_ = nullptr;
  QWidget* PDetalles_ = nullptr;
  QProgressBar* GBarraDeAvance_ = nullptr;
  QPushButton* BDetenerProceso_ = nullptr;
  QPushButton* BSalir_ = nullptr;
  QPushButton* BVerDetalles_ = nullptr;
  QTimer* clock_ = nullptr;

  int FItemsAProcesar = 0;
  int FItemActual = 0;
  int FNumeroDeErroresProducidos = 0;
  QDateTime FHoraDeInicioTrans;
  bool FHoraDeInicioTransSet = false;
  QDateTime FHoraDeInicioItem;
  double FColorRojo = 0;
  double FColorVerde = 255;
  double FPasosDeColor = 0;
  QColor gaugeColor_;
  QElapsedTimer sinceEvents_;
};

// "0h:00m:05s": the suite's h"h":nn"m":ss"s" for an elapsed time.
QString formatElapsedHms(qint64 milliseconds);
// "01m:05s:250ms": an item's time as minutes, seconds and milliseconds.
QString formatElapsedMsMs(qint64 milliseconds);

}  // namespace zentio::framework
