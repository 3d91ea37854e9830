#include "methods/data_files.h"

#include "methods/method_support.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zentio::server::methods {

namespace {

// Files sent through one call are small pictures and documents; this keeps a call from exhausting memory.
constexpr qint64 kMaxFileBytes = 64LL * 1024 * 1024;

[[noreturn]] void notServed(const QString& path) {
  throw MethodError(QStringLiteral("El archivo no existe en el servidor: %1").arg(path));
}

// A descriptor that is closed with its scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the file is one of the database's: the same device and inode (a hard link or a link to it), or the
// same resolved path.
bool isDatabaseFile(const ServedFiles& served, const struct stat& file, const QString& canonical) {
  for (const QString& name : served.databaseFiles) {
    struct stat db {};
    if (::stat(QFile::encodeName(name).constData(), &db) == 0 && sameFile(db, file)) return true;
    const QString resolved = QFileInfo(name).canonicalFilePath();
    if (!resolved.isEmpty() && resolved == canonical) return true;
  }
  return false;
}

}  // namespace

QByteArray readServedFile(const ServedFiles& served, const QString& path) {
  const QString root = served.folder.trimmed().isEmpty() ? QString() : QDir(served.folder).canonicalPath();
  if (root.isEmpty()) throw MethodError(QStringLiteral("El servidor no tiene carpeta de datos configurada"));
  QString wanted = path.trimmed();
  wanted.replace(QLatin1Char('\\'), QLatin1Char('/'));
  if (wanted.isEmpty()) throw MethodError(QStringLiteral("No se indicó la ruta del archivo"));
  if (wanted.contains(QChar(0))) notServed(path);
  const QString candidate = QDir::isAbsolutePath(wanted) ? wanted : root + QLatin1Char('/') + wanted;
  // canonicalFilePath follows every symbolic link, so the checks below see where the file really is.
  const QString real = QFileInfo(candidate).canonicalFilePath();
  if (real.isEmpty() || !real.startsWith(root + QLatin1Char('/'))) notServed(path);

  // The checks and the read are made on one inode: a path handle (which reads nothing and, when closed, leaves the
  // process's locks alone) is checked, and only then reopened for reading.
  const Descriptor handle(::open(QFile::encodeName(real).constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (handle.get() < 0) notServed(path);
  struct stat info {};
  if (::fstat(handle.get(), &info) != 0 || !S_ISREG(info.st_mode)) notServed(path);
  if (isDatabaseFile(served, info, real)) notServed(path);
  if (info.st_size > kMaxFileBytes) {
    throw MethodError(QStringLiteral("El archivo excede el tamaño máximo que el servidor entrega: %1").arg(path));
  }
  const QByteArray reopen = "/proc/self/fd/" + QByteArray::number(handle.get());
  const Descriptor fd(::open(reopen.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  struct stat opened {};
  if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !sameFile(opened, info)) notServed(path);
  QFile file;
  if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) notServed(path);
  QByteArray bytes = file.read(kMaxFileBytes + 1);
  if (bytes.size() > kMaxFileBytes) {
    throw MethodError(QStringLiteral("El archivo excede el tamaño máximo que el servidor entrega: %1").arg(path));
  }
  return bytes;
}

void validateLogoImage(const ServedFiles& served, const QString& path) {
  QByteArray bytes = readServedFile(served, path);
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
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
