/*
 * Finds the Wine prefix folder and turns Windows-style path texts into native paths inside it.
 * NativePath calls WinePrefixPath for every drive-letter match, so WINEPREFIX is read anew at each
 * call.
 */
#include "platform/shell/WinePrefix.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace platform {

QString WinePrefixPath() {
  QString prefix = qEnvironmentVariable("WINEPREFIX");
  if (prefix.isEmpty()) prefix = QDir::homePath() + QStringLiteral("/.wine");
  while (prefix.size() > 1 && prefix.endsWith('/')) prefix.chop(1);
  return prefix;
}

QString NativePath(const QString& path) {
  QString p = path;
  p.replace('\\', '/');
  // The colon must end the text or be followed by a separator: "C:/a" and "C:" match, "C:a" does
  // not.
  static const QRegularExpression drive(QStringLiteral("^([A-Za-z]):(/|$)"));
  const auto m = drive.match(p);
  if (m.hasMatch()) {
    const QString letter = m.captured(1).toLower();
    QString root = WinePrefixPath() + QStringLiteral("/dosdevices/") + letter + QStringLiteral(":");
    // Only drive c falls back to drive_c when the prefix has no dosdevices entry for it.
    if (!QFileInfo::exists(root) && letter == QStringLiteral("c"))
      root = WinePrefixPath() + QStringLiteral("/drive_c");
    p = root + QStringLiteral("/") + p.mid(m.capturedLength());
  }
  static const QRegularExpression doubled(QStringLiteral("/{2,}"));
  p.replace(doubled, QStringLiteral("/"));
  return p;
}

}  // namespace platform
