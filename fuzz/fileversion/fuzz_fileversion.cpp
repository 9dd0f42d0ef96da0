// The file-version reader: any file either gives a version record or none,
// without fault; the same bytes read as a fixed file-information block.

#include "../FuzzSupport.h"
#include "platform/fileversion/FileVersion.h"

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzzsupport::WriteInput(data, size, QStringLiteral("library.so"));
  const auto section = ReadElfSection(path, FILE_VERSION_SECTION);
  const auto version = ReadFileVersion(path);
  if (version && !section) __builtin_trap();  // a version comes only from the section
  if (version) version->ToString();
  if (const auto info = TFixedFileInfo::FromBytes(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))))
    if (TFixedFileInfo::FromBytes(info->ToBytes())->ToBytes() != info->ToBytes()) __builtin_trap();
  return 0;
}
