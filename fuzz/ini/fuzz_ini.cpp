// The settings file reader: any file content reads without fault. The first
// line of the input names the section and key to read ("section=key"); the
// rest is the file.

#include "../FuzzSupport.h"
#include "platform/settings/IniFile.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto [names, path] = fuzzsupport::HeadAndFile(data, size, QStringLiteral("settings.ini"));
  const qsizetype eq = names.indexOf(QLatin1Char('='));
  const QString section = eq < 0 ? names : names.left(eq);
  const QString key = eq < 0 ? QStringLiteral("Path") : names.mid(eq + 1);
  TIniFile ini(path);
  const QString value = ini.ReadString(section, key, QStringLiteral("default"));
  if (value.size() > TIniFile::MaxValueLength) __builtin_trap();
  ini.ReadInteger(section, key, -1);
  ini.ReadBool(section, key, false);
  ini.ReadString(QStringLiteral("Settings"), QStringLiteral("DataBase"), QString());
  return 0;
}
