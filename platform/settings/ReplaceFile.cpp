#include "platform/settings/ReplaceFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

QString ErrorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes all of data to fd; false with errno set on failure.
bool WriteAll(int fd, const QByteArray& data) {
  const char* p = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= n;
  }
  return true;
}

// Creates a new file beside target, named after it; -1 with errno set when
// none can be created.
int CreateTemporary(const QByteArray& target, QByteArray* name) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    *name = target + ".tmp" + QByteArray::number(QRandomGenerator::global()->generate(), 36);
    const int fd = ::open(name->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The temporary files of saves that were killed before their rename: named
// as CreateTemporary names them and untouched for a while (a save of another
// process may be writing a newer one right now). Removed quietly.
void RemoveLeftoverTemporaries(const QString& targetName) {
  constexpr qint64 kAbandonedAfterSeconds = 60;
  const QFileInfo target(targetName);
  const QString prefix = target.fileName() + QStringLiteral(".tmp");
  const QDateTime abandoned = QDateTime::currentDateTimeUtc().addSecs(-kAbandonedAfterSeconds);
  const QFileInfoList candidates =
      target.dir().entryInfoList({prefix + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QFileInfo& file : candidates) {
    const QString suffix = file.fileName().mid(prefix.size());
    const bool named = !suffix.isEmpty() && std::all_of(suffix.begin(), suffix.end(), [](QChar c) {
      return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z');
    });
    if (named && !file.isSymLink() && file.lastModified().toUTC() < abandoned)
      ::unlink(QFile::encodeName(file.absoluteFilePath()).constData());
  }
}

}  // namespace

QString ReplaceFileContents(const QString& fileName, const QByteArray& data) {
  // A link is kept: the file it points to is replaced.
  const QFileInfo info(fileName);
  const QString targetName = info.isSymLink() && info.exists() ? info.canonicalFilePath() : fileName;
  const QByteArray target = QFile::encodeName(targetName);

  struct stat old {};
  const bool existed = ::stat(target.constData(), &old) == 0 && S_ISREG(old.st_mode);

  RemoveLeftoverTemporaries(targetName);
  QByteArray tmpName;
  const int fd = CreateTemporary(target, &tmpName);
  if (fd < 0) return ErrorText(errno);

  auto fail = [&](int error, bool open) {
    if (open) ::close(fd);
    ::unlink(tmpName.constData());
    return ErrorText(error);
  };
  if (existed) {
    // Best effort: the owner can only be given back by a privileged process.
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
      [[maybe_unused]] const int kept = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) return fail(errno, true);
  }
  if (!WriteAll(fd, data)) return fail(errno, true);
  if (::fsync(fd) != 0) return fail(errno, true);
  if (::close(fd) != 0) return fail(errno, false);
  if (::rename(tmpName.constData(), target.constData()) != 0) return fail(errno, false);

  // Make the rename itself durable; a folder that cannot be synced (some file
  // systems refuse) still holds the whole new file.
  const QByteArray folder = QFile::encodeName(QFileInfo(targetName).absolutePath());
  const int dirFd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return QString();
}

}  // namespace platform
