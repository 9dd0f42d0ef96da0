#pragma once
// Where the tests leave their pictures (and printouts) for the eye:
// build/<preset>/screenshots.

#include <QDir>
#include <QString>

namespace testsupport {

inline QString ShotPath(const QString& name) {
  const QString dir = QStringLiteral(DPU_BINARY_DIR) + QStringLiteral("/screenshots");
  QDir().mkpath(dir);
  return dir + QLatin1Char('/') + name;
}

}  // namespace testsupport
