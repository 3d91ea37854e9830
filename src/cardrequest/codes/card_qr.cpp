/*
 * Turns text into a QR picture with libqrencode and gets texts back out of pictures and PDFs with
 * zbar. A file is told apart by its first bytes: a PDF is rasterised by the external pdftoppm into
 * a temporary folder and each page picture decoded in turn, anything else is loaded as one image.
 * Both ways end in the same zbar routine, so an empty list means nothing was found, while an
 * unreadable file raises an exception.
 */
#include "cardrequest/codes/card_qr.h"

#include "util/exceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <qrencode.h>
#include <zbar.h>

#include <memory>

namespace zentio::cardrequest {

namespace {

// The code is allocated inside libqrencode, so its own function has to release it rather than
// delete.
struct QrFree {
  void operator()(QRcode* code) const { QRcode_free(code); }
};

// QImage pads each scan line to a multiple of four bytes, while zbar expects width times height
// bytes without gaps. The rows are therefore copied one at a time: a picture 5 pixels wide has
// 8-byte lines, of which 5 are taken.
QStringList decodeWithZbar(const QImage& source) {
  const QImage gray = source.convertToFormat(QImage::Format_Grayscale8);
  const int width = gray.width();
  const int height = gray.height();
  QByteArray luminance;
  luminance.reserve(static_cast<qsizetype>(width) * height);
  for (int y = 0; y < height; ++y) luminance.append(reinterpret_cast<const char*>(gray.constScanLine(y)), width);

  zbar::ImageScanner scanner;
  // ZBAR_NONE addresses every symbology at once, so this must come before QR is enabled; in the
  // other order QR would be switched off as well.
  scanner.set_config(zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
  scanner.set_config(zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
  // zbar refers to these bytes without copying them, so the array has to outlive the image.
  zbar::Image image(static_cast<unsigned>(width), static_cast<unsigned>(height), "Y800", luminance.constData(),
                    static_cast<unsigned long>(luminance.size()));
  QStringList texts;
  if (scanner.scan(image) <= 0) return texts;
  for (auto symbol = image.symbol_begin(); symbol != image.symbol_end(); ++symbol) {
    texts << QString::fromStdString(symbol->get_data());
  }
  return texts;
}

QStringList decodePdf(const QString& path) {
  const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
  if (pdftoppm.isEmpty()) {
    throw Exception(QStringLiteral("No se encontró pdftoppm (poppler-utils) para leer el PDF: %1").arg(path));
  }
  QTemporaryDir pages;
  if (!pages.isValid()) throw Exception(QStringLiteral("No se pudo crear una carpeta temporal para leer el PDF"));
  QProcess process;
  // The pages are written as p-1.png, p-2.png and so on, with numbers padded to equal length, so
  // sorting by name below gives page order.
  process.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-gray"), QStringLiteral("-png"),
                           QStringLiteral("--"), path, pages.filePath(QStringLiteral("p"))});
  // Waits up to two minutes; a program that could not be started ends up here too.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    process.kill();
    throw Exception(QStringLiteral("No se pudo leer el PDF %1: %2")
                        .arg(path, QString::fromLocal8Bit(process.readAllStandardError()).trimmed()));
  }
  QStringList texts;
  const QStringList files = QDir(pages.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
  for (const QString& file : files) texts << decodeWithZbar(QImage(pages.filePath(file)));
  return texts;
}

}  // namespace

QImage qrImage(const QString& text, int pixelsPerModule, int quietModules) {
  const QByteArray data = text.toUtf8();
  // Version 0 lets the library pick the smallest symbol that holds the data, and the final 1 keeps
  // lower-case letters as they are.
  std::unique_ptr<QRcode, QrFree> code(QRcode_encodeString(data.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1));
  if (!code || pixelsPerModule < 1 || quietModules < 0) return {};
  const int modules = code->width;
  // The quiet zone counts on both sides: 21 modules with the defaults give (21 + 2 * 4) * 8 = 232
  // pixels.
  const int side = (modules + 2 * quietModules) * pixelsPerModule;
  QImage image(side, side, QImage::Format_Grayscale8);
  image.fill(Qt::white);
  QPainter painter(&image);
  for (int y = 0; y < modules; ++y) {
    for (int x = 0; x < modules; ++x) {
      // Bit 0 of each module byte is its colour (1 black).
      if ((code->data[y * modules + x] & 1U) == 0) continue;
      painter.fillRect((x + quietModules) * pixelsPerModule, (y + quietModules) * pixelsPerModule, pixelsPerModule,
                       pixelsPerModule, Qt::black);
    }
  }
  return image;
}

QStringList decodeQrCodes(const QImage& image) {
  if (image.isNull()) return {};
  return decodeWithZbar(image);
}

QStringList decodeQrFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    throw Exception(QStringLiteral("No se pudo abrir el archivo %1: %2").arg(path, file.errorString()));
  }
  // Peeking leaves the read position at the start, so the image loader below still sees the whole
  // file.
  if (file.peek(5) == "%PDF-") return decodePdf(QFileInfo(path).absoluteFilePath());
  QImage image;
  if (!image.load(&file, nullptr)) throw Exception(QStringLiteral("El archivo %1 no es una imagen legible").arg(path));
  return decodeWithZbar(image);
}

}  // namespace zentio::cardrequest
