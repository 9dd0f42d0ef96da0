#pragma once
// A stand-in host on fresh demo data with the built plug-in, as on a first
// start: its settings file beside the test program is removed first, so that
// the first start's choices are written anew.

#include "host/HostApplication.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace hosttest {

// The host's settings file (beside the test program).
inline QString HostSettingsFile() { return host::SettingsFileOf(QCoreApplication::applicationFilePath()); }

// The options of a host whose demo data are made in dir.
inline host::THostOptions FirstStartOptions(const QTemporaryDir& dir) {
  QFile::remove(HostSettingsFile());
  host::THostOptions options;
  options.DataDir = dir.filePath(QStringLiteral("demo"));
  options.PluginFiles << QStringLiteral(TORVEX_LIBRARY);
  return options;
}

}  // namespace hosttest
