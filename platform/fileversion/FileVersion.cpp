#include "platform/fileversion/FileVersion.h"

#include <QFile>
#include <QtEndian>

namespace platform {

namespace {

constexpr int WORDS = FIXED_FILE_INFO_SIZE / 4;

uint32_t* Words(TFixedFileInfo& info) { return &info.dwSignature; }
const uint32_t* Words(const TFixedFileInfo& info) { return &info.dwSignature; }
static_assert(sizeof(TFixedFileInfo) == FIXED_FILE_INFO_SIZE, "fixed file info is 13 packed words");

// Little-endian reads with bounds checks against the whole file image.
template <class T>
bool ReadLE(const QByteArray& image, quint64 offset, T& value) {
  if (offset > quint64(image.size()) || quint64(image.size()) - offset < sizeof(T)) return false;
  value = qFromLittleEndian<T>(image.constData() + offset);
  return true;
}

struct TSection {
  uint32_t Name = 0;
  uint32_t Type = 0;
  uint64_t Offset = 0;
  uint64_t Size = 0;
  uint32_t Link = 0;
};

constexpr uint32_t SHT_NOBITS = 8;
constexpr uint16_t SHN_XINDEX = 0xFFFF;

bool ReadSection(const QByteArray& image, uint64_t shoff, uint16_t shentsize, uint64_t index, TSection& s) {
  if (shentsize < 64) return false;
  const uint64_t base = shoff + index * shentsize;
  if (index > (uint64_t(-1) - shoff) / shentsize) return false;
  return ReadLE(image, base + 0, s.Name) && ReadLE(image, base + 4, s.Type) && ReadLE(image, base + 24, s.Offset) &&
         ReadLE(image, base + 32, s.Size) && ReadLE(image, base + 40, s.Link);
}

}  // namespace

QByteArray TFixedFileInfo::ToBytes() const {
  QByteArray bytes(FIXED_FILE_INFO_SIZE, '\0');
  const uint32_t* w = Words(*this);
  for (int i = 0; i < WORDS; ++i) qToLittleEndian<uint32_t>(w[i], bytes.data() + 4 * i);
  return bytes;
}

std::optional<TFixedFileInfo> TFixedFileInfo::FromBytes(const QByteArray& bytes) {
  if (bytes.size() < FIXED_FILE_INFO_SIZE) return std::nullopt;
  TFixedFileInfo info;
  uint32_t* w = Words(info);
  for (int i = 0; i < WORDS; ++i) w[i] = qFromLittleEndian<uint32_t>(bytes.constData() + 4 * i);
  if (info.dwSignature != FILE_INFO_SIGNATURE) return std::nullopt;
  return info;
}

TFileVersion TFileVersion::FromFixedInfo(const TFixedFileInfo& info) {
  return TFileVersion{uint16_t(info.dwFileVersionMS >> 16), uint16_t(info.dwFileVersionMS & 0xFFFF),
                      uint16_t(info.dwFileVersionLS >> 16), uint16_t(info.dwFileVersionLS & 0xFFFF)};
}

TFixedFileInfo TFileVersion::ToFixedInfo() const {
  TFixedFileInfo info;
  info.dwFileVersionMS = info.dwProductVersionMS = (uint32_t(Major) << 16) | Minor;
  info.dwFileVersionLS = info.dwProductVersionLS = (uint32_t(Release) << 16) | Build;
  return info;
}

QString TFileVersion::ToString() const {
  return QString::asprintf("%d.%d.%d.%d", int(Major), int(Minor), int(Release), int(Build));
}

std::optional<QByteArray> ReadElfSection(const QString& fileName, const QByteArray& sectionName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  // Library files are small; map the whole image and check every offset
  // against it.
  const QByteArray image = file.readAll();
  if (image.size() < 64 || !image.startsWith("\x7F" "ELF")) return std::nullopt;
  if (image[4] != 2 /* 64-bit */ || image[5] != 1 /* little-endian */) return std::nullopt;

  uint64_t shoff = 0;
  uint16_t shentsize = 0, shnum16 = 0, shstrndx16 = 0;
  if (!ReadLE(image, 0x28, shoff) || !ReadLE(image, 0x3A, shentsize) || !ReadLE(image, 0x3C, shnum16) ||
      !ReadLE(image, 0x3E, shstrndx16) || shoff == 0)
    return std::nullopt;

  // Large section counts live in section 0 (sh_size, sh_link).
  TSection first;
  if (!ReadSection(image, shoff, shentsize, 0, first)) return std::nullopt;
  const uint64_t shnum = shnum16 != 0 ? shnum16 : first.Size;
  const uint64_t shstrndx = shstrndx16 != SHN_XINDEX ? shstrndx16 : first.Link;
  if (shnum == 0 || shstrndx >= shnum || shnum > uint64_t(image.size()) / 64) return std::nullopt;

  TSection names;
  if (!ReadSection(image, shoff, shentsize, shstrndx, names) || names.Type == SHT_NOBITS) return std::nullopt;
  if (names.Offset > uint64_t(image.size()) || names.Size > uint64_t(image.size()) - names.Offset)
    return std::nullopt;
  const char* strtab = image.constData() + names.Offset;

  for (uint64_t i = 1; i < shnum; ++i) {
    TSection s;
    if (!ReadSection(image, shoff, shentsize, i, s)) return std::nullopt;
    if (s.Name >= names.Size) continue;
    const uint64_t maxLen = names.Size - s.Name;
    const QByteArray name(strtab + s.Name, qstrnlen(strtab + s.Name, uint(qMin<uint64_t>(maxLen, 4096))));
    if (name != sectionName) continue;
    if (s.Type == SHT_NOBITS) return std::nullopt;
    if (s.Offset > uint64_t(image.size()) || s.Size > uint64_t(image.size()) - s.Offset) return std::nullopt;
    return image.mid(qsizetype(s.Offset), qsizetype(s.Size));
  }
  return std::nullopt;
}

std::optional<TFixedFileInfo> ReadFixedFileInfo(const QString& fileName) {
  const auto bytes = ReadElfSection(fileName, FILE_VERSION_SECTION);
  if (!bytes) return std::nullopt;
  return TFixedFileInfo::FromBytes(*bytes);
}

std::optional<TFileVersion> ReadFileVersion(const QString& fileName) {
  const auto info = ReadFixedFileInfo(fileName);
  if (!info) return std::nullopt;
  return TFileVersion::FromFixedInfo(*info);
}

}  // namespace platform
