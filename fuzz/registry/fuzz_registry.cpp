// The registry reader over a system.reg file: any file content reads without
// fault. The first line of the input is the key to open (below
// HKEY_LOCAL_MACHINE) and the value name, separated by "|"; the rest is the
// file.

#include "../FuzzSupport.h"
#include "platform/registry/Registry.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [names, path] = fuzzsupport::HeadAndFile(data, size, QStringLiteral("system.reg"));
  const qsizetype bar = names.indexOf(QLatin1Char('|'));
  const QString key = bar < 0 ? names : names.left(bar);
  const QString value = bar < 0 ? QString() : names.mid(bar + 1);
  TRegistry reg(path);
  for (const QString& k : {key, QStringLiteral("Software\\Program\\Setup")}) {
    if (!reg.OpenKeyReadOnly(k)) continue;
    for (const QString& v : {value, QStringLiteral("Path"), QString()}) {
      if (!reg.ValueExists(v)) continue;
      try {
        reg.ReadString(v);
      } catch (const ERegistryException&) {
      }
    }
    reg.CloseKey();
  }
  return 0;
}
