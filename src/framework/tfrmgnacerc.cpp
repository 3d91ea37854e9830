/*
 * Builds a dialog of plain labels and fills them again at each showing. Mostrar makes the box,
 * hands it the six texts through PGn_Acercade and runs it modally; the show event then calls
 * FormShow, which joins those texts with the computer's figures. The texts must therefore be
 * stored before the box is shown. The figures come through the replaceable machineInfo function,
 * by default currentMachineInfo, which reads the kernel's memory text and the drive's free space.
 */
#include "framework/tfrmgnacerc.h"

#include "dialogs/dialogs.h"
#include "ui/services/fixed_dialog.h"
#include "util/delphi_format.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace zentio::framework {

// Looks for the two lines in any order and works out the load from them. A total of 8000000 kB
// with 2000000 available leaves 6000000 used, which gives 75 percent; fractions are cut off.
std::optional<MachineInfo> machineInfoFromMeminfo(const QString& meminfo) {
  // The multiline option lets "^" match at the start of each line; without it only the text's
  // first line could be found.
  static const QRegularExpression line(QStringLiteral("^(MemTotal|MemAvailable):\\s+(\\d+)\\s*kB"),
                                       QRegularExpression::MultilineOption);
  std::optional<std::uint64_t> total;
  std::optional<std::uint64_t> available;
  for (auto it = line.globalMatch(meminfo); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    const std::uint64_t value = match.captured(2).toULongLong();
    (match.captured(1) == QLatin1String("MemTotal") ? total : available) = value;
  }
  // A zero total is refused along with missing lines, since it is the divisor below.
  if (!total || !available || *total == 0) return std::nullopt;
  MachineInfo info;
  info.totalPhysicalKb = *total;
  // The numbers are unsigned, so an available figure above the total would wrap to a huge value;
  // it counts as nothing used.
  const std::uint64_t used = *total > *available ? *total - *available : 0;
  info.memoryLoadPercent = static_cast<int>(used * 100 / *total);
  return info;
}

// Never reports a failure: a figure that cannot be read stays at zero, as the memory does on a
// system without /proc.
MachineInfo currentMachineInfo() {
  MachineInfo info;
  QFile meminfo(QStringLiteral("/proc/meminfo"));
  if (meminfo.open(QIODevice::ReadOnly | QIODevice::Text)) {
    if (auto read = machineInfoFromMeminfo(QString::fromLatin1(meminfo.readAll()))) info = *read;
  }
  const QStorageInfo storage(QDir::currentPath());
  // An invalid volume has no usable byte count, and a negative one would turn into an enormous
  // unsigned number.
  if (storage.isValid()) info.freeDiskBytes = static_cast<std::uint64_t>(storage.bytesAvailable());
  return info;
}

TFrmGnAcerc::TFrmGnAcerc(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("FrmGnAcerc"));
  setWindowTitle(QStringLiteral("Acerca de ZENTIO HCM"));
  programPath = [] { return QCoreApplication::applicationFilePath(); };

  auto* layout = new QVBoxLayout(this);
  ui::makeFixedDialog(*this);
  auto* form = new QFormLayout;
  // Each row creates its label, keeps the pointer for FormShow and adds it to the form in a single
  // expression.
  form->addRow(QStringLiteral("Título:"), LblCaption_ = valueLabel("LblCaption"));
  form->addRow(QStringLiteral("Nombre del Archivo:"), lblArchivo_ = valueLabel("lblArchivo"));
  form->addRow(QStringLiteral("Fecha Archivo Cliente:"), LblFechaCliente_ = valueLabel("LblFechaCliente"));
  form->addRow(QStringLiteral("Fecha Archivo Servidor:"), LblFechaServidor_ = valueLabel("LblFechaServidor"));
  form->addRow(QStringLiteral("Versión Cliente:"), nVersionCliente_ = valueLabel("nVersionCliente"));
  form->addRow(QStringLiteral("Versión Servidor:"), nVersionServidor_ = valueLabel("nVersionServidor"));
  auto* memory = new QHBoxLayout;
  memory->addWidget(LblMemoriaTotal_ = valueLabel("LblMemoriaTotal"));
  memory->addWidget(LblMemoriaUsada_ = valueLabel("LblMemoriaUsada"));
  form->addRow(QStringLiteral("Memoria:"), memory);
  form->addRow(QString(), lblLibre_ = valueLabel("lblLibre"));
  layout->addLayout(form);
  layout->addWidget(LblCprght_ = valueLabel("LblCprght"));

  BtnCerrar_ = new QPushButton(QStringLiteral("&Cerrar"), this);
  BtnCerrar_->setObjectName(QStringLiteral("BtnCerrar"));
  BtnCerrar_->setDefault(true);
  QObject::connect(BtnCerrar_, &QPushButton::clicked, this, [this] { accept(); });
  layout->addWidget(BtnCerrar_, 0, Qt::AlignRight);
}

TFrmGnAcerc::~TFrmGnAcerc() = default;

// The dialog owns the label, and the object name lets it be found from outside.
QLabel* TFrmGnAcerc::valueLabel(const char* name) {
  auto* label = new QLabel(this);
  label->setObjectName(QLatin1String(name));
  return label;
}

// Only stores; a box already on screen keeps its old texts until it is shown again.
void TFrmGnAcerc::PGn_Acercade(const QString& pApplicationName, const QString& pFileName,
                               const QString& pVersionServidor, const QString& pFechaServidor,
                               const QString& pVersionCliente, const QString& pFechaCliente) {
  FApplicationName = pApplicationName;
  FFileName = pFileName;
  FVersionServidor = pVersionServidor;
  FFechaServidor = pFechaServidor;
  FVersionCliente = pVersionCliente;
  FFechaCliente = pFechaCliente;
}

void TFrmGnAcerc::Mostrar(QWidget* parent, const QString& pApplicationName, const QString& pFileName,
                          const QString& pVersionServidor, const QString& pFechaServidor,
                          const QString& pVersionCliente, const QString& pFechaCliente) {
  TFrmGnAcerc box(parent);
  box.PGn_Acercade(pApplicationName, pFileName, pVersionServidor, pFechaServidor, pVersionCliente, pFechaCliente);
  // The box is a local, so this call has to last until the user closes it.
  ui::dialogs().showModal(box);
}

void TFrmGnAcerc::showEvent(QShowEvent* event) {
  // Filled before the base class handles the event, so the box does not appear with empty or old
  // labels.
  FormShow();
  QDialog::showEvent(event);
}

void TFrmGnAcerc::FormShow() {
  // An emptied function gives zeros instead of an exception.
  const MachineInfo info = machineInfo ? machineInfo() : MachineInfo{};
  LblMemoriaTotal_->setText(util::formatFloat(QStringLiteral("#,##0"), static_cast<double>(info.totalPhysicalKb)) +
                            QStringLiteral(" KB"));
  LblMemoriaUsada_->setText(QStringLiteral("%1 %").arg(info.memoryLoadPercent));
  if (!FFileName.isEmpty()) {
    // The title is the screen's own name: the part of the application title after its last "-".
    LblCaption_->setText(FApplicationName.mid(FApplicationName.lastIndexOf(QLatin1Char('-')) + 1).trimmed());
    lblArchivo_->setText(FFileName);
  } else {
    // Without a file name the running program's path stands in, in small letters, and the title
    // label is not set.
    lblArchivo_->setText(programPath ? programPath().toLower() : QString());
  }
  LblFechaCliente_->setText(FFechaCliente);
  LblFechaServidor_->setText(FFechaServidor);
  nVersionCliente_->setText(FVersionCliente);
  nVersionServidor_->setText(FVersionServidor);
  // Bytes to units of 1024 x 1024: 5368709120 bytes are 5120 MB.
  const double freeMb = static_cast<double>(info.freeDiskBytes) / (1024.0 * 1024.0);
  lblLibre_->setText(util::formatFloat(QStringLiteral("#,#"), freeMb) + QStringLiteral(" MB libres"));
  LblCprght_->setText(QStringLiteral("Copyright © %1 Nortaveil - ZENTIO HCM").arg(QDate::currentDate().year()));
}

}  // namespace zentio::framework
