#include "methods/data_files.h"

#include "methods/method_support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace zentio::server::methods {

namespace {

// Files sent through one call are small pictures and documents; this keeps a call from exhausting memory.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

}  // namespace

QString resolveDataFile(const QString& dataDir, const QString& path) {
  const QString root = QDir(dataDir).canonicalPath();
  if (dataDir.trimmed().isEmpty() || root.isEmpty()) {
    throw MethodError(QStringLiteral("El servidor no tiene carpeta de datos configurada"));
  }
  QString wanted = path.trimmed();
  wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (wanted.isEmpty()) throw MethodError(QStringLiteral("No se indicó la ruta del archivo"));
  const QString candidate = QDir::isAbsolutePath(wanted) ? wanted : root + QLatin1Char('/') + wanted;
  // canonicalFilePath follows every symbolic link, so the check below sees where the file really is.
  const QString real = QFileInfo(candidate).canonicalFilePath();
  if (real.isEmpty()) throw MethodError(QStringLiteral("El archivo no existe en el servidor: %1").arg(path));
  if (!real.startsWith(root + QLatin1Char('/'))) {
    throw MethodError(QStringLiteral("Acceso denegado: el archivo está fuera de la carpeta de datos del servidor"));
  }
  if (!QFileInfo(real).isFile()) throw MethodError(QStringLiteral("La ruta no es un archivo: %1").arg(path));
  return real;
}

QByteArray readDataFile(const QString& dataDir, const QString& path) {
  QFile file(resolveDataFile(dataDir, path));
  if (file.size() > kMaxFileBytes) {
    throw MethodError(QStringLiteral("El archivo excede el tamaño máximo que el servidor entrega: %1").arg(path));
  }
  if (!file.open(QIODevice::ReadOnly)) {
    throw MethodError(QStringLiteral("No fue posible leer el archivo %1: %2").arg(path, file.errorString()));
  }
  return file.readAll();
}

void validateLogoImage(const QString& dataDir, const QString& path) {
  QImageReader reader(resolveDataFile(dataDir, path));
  reader.setDecideFormatFromContent(true);
  const QByteArray format = reader.format().toLower();
  if (format != "jpeg" && format != "jpg" && format != "bmp") {
    throw MethodError(QStringLiteral("El archivo %1 no es una imagen JPG o BMP válida").arg(path));
  }
  const QSize size = reader.size();
  if (!size.isValid()) throw MethodError(QStringLiteral("No fue posible leer la imagen %1").arg(path));
  if (size.width() > kLogoMaxWidth || size.height() > kLogoMaxHeight) {
    throw MethodError(QStringLiteral("La imagen excede las dimensiones máximas permitidas (%1 x %2) pixeles; "
                                     "la imagen tiene (%3 x %4) pixeles.")
                          .arg(kLogoMaxWidth)
                          .arg(kLogoMaxHeight)
                          .arg(size.width())
                          .arg(size.height()));
  }
}

}  // namespace zentio::server::methods
