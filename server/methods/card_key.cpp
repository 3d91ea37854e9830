/*
 * Keeps the signing seed in a file that belongs to the server's user alone. loadOrCreateCardKey
 * checks the folder, creates the file when it is absent and then reads it back through
 * readKeyFile, so the seed returned is the one on disk even when another process created it first.
 * Failures raise std::runtime_error: fail adds the system's error text, refuse reports a broken
 * rule.
 */
#include "methods/card_key.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sodium.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zentio::server::cards {

namespace {

constexpr qsizetype kSeedBytes = crypto_sign_SEEDBYTES;

// The default takes errno at the call. A caller that makes another system call after the failure
// must save the value and pass it.
[[noreturn]] void fail(const QString& what, const QString& path, int error = errno) {
  throw std::runtime_error(
      QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))).toStdString());
}

[[noreturn]] void refuse(const QString& what, const QString& path) {
  throw std::runtime_error(QStringLiteral("%1: %2").arg(what, path).toStdString());
}

// Closes the descriptor whatever happens.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// One group or other bit is enough to refuse: 0640 leaves 0040 under the mask, 0600 leaves 0. The
// owner is checked too, since an owner can change the mode at will.
void checkPrivate(const struct stat& info, const QString& path) {
  if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
    refuse(QStringLiteral("The card signing key or its folder is open to other users (make it owner-only)"), path);
  }
  if (info.st_uid != ::geteuid()) refuse(QStringLiteral("The card signing key belongs to another user"), path);
}

void ensureKeyFolder(const QString& folder) {
  const QByteArray name = QFile::encodeName(folder);
  // Makes the last level only, so a missing parent fails. A folder that already exists is not
  // repaired but goes through the checks below.
  if (::mkdir(name.constData(), S_IRWXU) != 0 && errno != EEXIST) {
    fail(QStringLiteral("Cannot create the folder"), folder);
  }
  struct stat info {};
  // lstat does not follow a symbolic link, so a link to a folder is refused as not a folder.
  if (::lstat(name.constData(), &info) != 0) fail(QStringLiteral("Cannot read"), folder);
  if (!S_ISDIR(info.st_mode)) refuse(QStringLiteral("Not a folder"), folder);
  checkPrivate(info, folder);
}

QByteArray readKeyFile(const QString& path) {
  Descriptor file;
  // O_NOFOLLOW refuses a link as the last part of the path. The checks below use the descriptor,
  // so they concern the very file that is read even if the path is replaced meanwhile.
  file.fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file.fd < 0) fail(QStringLiteral("Cannot open the card signing key"), path);
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) fail(QStringLiteral("Cannot read"), path);
  if (!S_ISREG(info.st_mode)) refuse(QStringLiteral("The card signing key is not a regular file"), path);
  checkPrivate(info, path);
  // One byte more than the seed, so a longer file shows: it fills all 33 bytes and fails the size
  // test.
  QByteArray seed(kSeedBytes + 1, '\0');
  qsizetype got = 0;
  while (got < seed.size()) {
    // A read may return fewer bytes than asked or be interrupted by a signal; the loop goes on
    // until the buffer is full or the file ends.
    const ssize_t n = ::read(file.fd, seed.data() + got, static_cast<std::size_t>(seed.size() - got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) fail(QStringLiteral("Cannot read the card signing key"), path);
    if (n == 0) break;
    got += n;
  }
  if (got != kSeedBytes) refuse(QStringLiteral("The card signing key must hold 32 bytes"), path);
  seed.resize(kSeedBytes);
  return seed;
}

// Written under a private temporary name and linked into place: a server starting at the same moment either
// finds no key or the whole one, and the first link wins.
bool createKeyFile(const QString& path) {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  // The process number keeps servers starting together apart, and the same folder keeps the name
  // on one file system, as a hard link needs. A leftover of that name is removed first, or O_EXCL
  // would fail on it.
  const QString temporary = QStringLiteral("%1.part-%2").arg(path).arg(::getpid());
  const QByteArray temporaryName = QFile::encodeName(temporary);
  ::unlink(temporaryName.constData());
  {
    Descriptor file;
    file.fd =
        ::open(temporaryName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file.fd < 0) fail(QStringLiteral("Cannot create the card signing key"), temporary);
    QByteArray seed(kSeedBytes, '\0');
    randombytes_buf(seed.data(), static_cast<std::size_t>(seed.size()));
    // Flushed before the link below, so the final name is not given to bytes still on their way to
    // the disk.
    const bool written = ::write(file.fd, seed.constData(), static_cast<std::size_t>(seed.size())) == seed.size() &&
                         ::fsync(file.fd) == 0;
    sodium_memzero(seed.data(), static_cast<std::size_t>(seed.size()));
    if (!written) {
      // Saved because unlink may overwrite errno.
      const int error = errno;
      ::unlink(temporaryName.constData());
      fail(QStringLiteral("Cannot write the card signing key"), temporary, error);
    }
  }
  // link fails with EEXIST where rename would replace the file, so a key already in place is never
  // overwritten. Losing that race is no error and returns false.
  const int linked = ::link(temporaryName.constData(), QFile::encodeName(path).constData());
  const int error = errno;
  ::unlink(temporaryName.constData());
  if (linked != 0 && error != EEXIST) fail(QStringLiteral("Cannot create the card signing key"), path, error);
  return linked == 0;
}

}  // namespace

QString cardKeyPath(const QString& dataDir) {
  return QDir(dataDir).filePath(QStringLiteral("db/card-signing.key"));
}

QByteArray loadOrCreateCardKey(const QString& path) {
  ensureKeyFolder(QFileInfo(path).absolutePath());
  struct stat info {};
  // A dangling link counts as present here; readKeyFile then refuses it.
  if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
    if (errno != ENOENT) fail(QStringLiteral("Cannot read"), path);
    // The result is not needed: whether this process or another linked the key, the file is there
    // to read.
    createKeyFile(path);
  }
  return readKeyFile(path);
}

QByteArray readCardKey(const QString& path) {
  // A missing file raises here, and the folder is neither made nor checked.
  return readKeyFile(path);
}

}  // namespace zentio::server::cards
