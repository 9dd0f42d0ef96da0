#pragma once
// The real host program (and its start script) run as child processes of a
// test: a copy of the program in a folder of the test's own (its settings file
// lies beside it), the environment it gets, and what runs under it.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <functional>

namespace hosttest {

// Copies the host program and the plug-in library into folder (made when
// missing); true when both were copied.
inline bool CopyHostProgram(const QString& folder) {
  QDir().mkpath(folder);
  const QDir dir(folder);
  const QString plugIn = QFileInfo(QStringLiteral(TORVEX_LIBRARY)).fileName();
  return QFile::copy(QStringLiteral(DPUHOST_PROGRAM), dir.filePath(QStringLiteral("dpuhost"))) &&
         QFile::copy(QStringLiteral(TORVEX_LIBRARY), dir.filePath(plugIn));
}

// The test's environment without the given variables.
inline QProcessEnvironment EnvironmentWithout(std::initializer_list<const char*> names) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : names) env.remove(QString::fromLatin1(name));
  return env;
}

// Polls condition every 100 ms for up to seconds; true once it holds.
inline bool WaitUntil(const std::function<bool()>& condition, int seconds) {
  for (int i = 0; i < seconds * 10; ++i) {
    if (condition()) return true;
    QThread::msleep(100);
  }
  return condition();
}

// A process as /proc/<pid>/stat shows it: its program name and its parent;
// an empty name for a process that has ended (also one not yet reaped).
struct TProcessInfo {
  QString Name;
  qint64 Parent = 0;
};
inline TProcessInfo ProcessInfo(qint64 pid) {
  QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return {};
  // "pid (name) state ppid ...": the name may hold blanks and brackets.
  const QByteArray line = stat.readAll();
  const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
  if (open < 0 || close < open) return {};
  const QList<QByteArray> rest = line.mid(close + 2).split(' ');
  if (rest.size() < 2 || rest[0] == "Z" || rest[0] == "X") return {};
  return {QString::fromUtf8(line.mid(open + 1, close - open - 1)), rest[1].toLongLong()};
}

// The running processes whose parent is pid: their ids and program names.
inline QMap<qint64, QString> ChildProcesses(qint64 pid) {
  QMap<qint64, QString> children;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool number = false;
    const qint64 child = entry.toLongLong(&number);
    if (!number) continue;
    const TProcessInfo info = ProcessInfo(child);
    if (!info.Name.isEmpty() && info.Parent == pid) children.insert(child, info.Name);
  }
  return children;
}

// True while a process of that id runs under that program name.
inline bool Running(qint64 pid, const QString& name) { return ProcessInfo(pid).Name == name; }

}  // namespace hosttest
