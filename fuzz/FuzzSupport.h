#pragma once
// Shared by the fuzz targets: the readers that take a file name get the input
// through a file of this process in the temporary folder.

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace fuzzsupport {

// Writes the input to this process's own file (replaced on every call) and
// returns its path; the file keeps the given name so that readers that look at
// names see a plausible one.
inline QString WriteInput(const uint8_t* data, size_t size, const QString& fileName) {
  static const QString folder = [] {
    const QString path = QDir::temp().filePath(QStringLiteral("dpu-fuzz-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(path);
    std::atexit([] { QDir(QDir::temp().filePath(QStringLiteral("dpu-fuzz-%1").arg(QCoreApplication::applicationPid()))).removeRecursively(); });
    return path;
  }();
  const QString path = QDir(folder).filePath(fileName);
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) std::abort();  // the harness itself failed
  file.write(reinterpret_cast<const char*>(data), qint64(size));
  file.close();
  return path;
}

// Harnesses that look names up take them from the first line of the input
// (up to a line break) and write the rest to the file to read.
struct THeadAndFile {
  QString Head;  // the first line as UTF-8 text
  QString Path;  // the file holding the rest
};
inline THeadAndFile HeadAndFile(const uint8_t* data, size_t size, const QString& fileName) {
  const QByteArray all(reinterpret_cast<const char*>(data), qsizetype(size));
  const qsizetype nl = all.indexOf('\n');
  const QByteArray rest = nl < 0 ? all : all.mid(nl + 1);
  return {nl < 0 ? QString() : QString::fromUtf8(all.left(nl)),
          WriteInput(reinterpret_cast<const uint8_t*>(rest.constData()), size_t(rest.size()), fileName)};
}

}  // namespace fuzzsupport
