#pragma once

// The about box ("Acerca de ZENTIO HCM"): the screen's title and program file, the client's and the server's
// versions and dates, the computer's memory and the free space of the current drive.

#include <QDialog>

#include <cstdint>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace zentio::framework {

// What the about box shows of the computer; read from the system when the box is shown.
struct MachineInfo {
  std::uint64_t totalPhysicalKb = 0;
  int memoryLoadPercent = 0;
  std::uint64_t freeDiskBytes = 0;
};

// Total and available memory from the kernel's /proc/meminfo text; nothing when it lacks them.
std::optional<MachineInfo> machineInfoFromMeminfo(const QString& meminfo);
MachineInfo currentMachineInfo();

class TFrmGnAcerc : public QDialog {
 public:
  explicit TFrmGnAcerc(QWidget* parent = nullptr);
  ~TFrmGnAcerc() override;

  // Stores the six texts; the caller then shows the box modally (through the dialogs service).
  void PGn_Acercade(const QString& pApplicationName, const QString& pFileName, const QString& pVersionServidor,
                    const QString& pFechaServidor, const QString& pVersionCliente, const QString& pFechaCliente);

  // What the master form's about commands do: the box with these texts, shown modally through the dialogs
  // service.
  static void Mostrar(QWidget* parent, const QString& pApplicationName, const QString& pFileName,
                      const QString& pVersionServidor, const QString& pFechaServidor, const QString& pVersionCliente,
                      const QString& pFechaCliente);

  // Fills the labels; runs on every showing.
  void FormShow();

  // Replaceable for tests: the computer's figures and the running program's path.
  std::function<MachineInfo()> machineInfo = currentMachineInfo;
  std::function<QString()> programPath;

  QString FApplicationName;
  QString FFileName;
  QString FVersionServidor;
  QString FFechaServidor;
  QString FVersionCliente;
  QString FFechaCliente;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* valueLabel(const char* name);

  QLabel* LblCaption_ = nullptr;
  QLabel* lblArchivo_ = nullptr;
  QLabel* LblFechaCliente_ = nullptr;
  QLabel* LblFechaServidor_ = nullptr;
  QLabel* nVersionCliente_ = nullptr;
  QLabel* nVersionServidor_ = nullptr;
  QLabel* LblMemoriaTotal_ = nullptr;
  QLabel* LblMemoriaUsada_ = nullptr;
  QLabel* lblLibre_ = nullptr;
  QLabel* LblCprght_ = nullptr;
  QPushButton* BtnCerrar_ = nullptr;
};

}  // namespace zentio::framework
