/*
 * Reads and writes a 52-byte version record. TFixedFileInfo converts to and from little-endian
 * bytes by walking its fields as an array of 13 words, and TFileVersion packs its four 16-bit
 * parts into two of those words. ReadElfSection uses TFileReader's bounds-checked reads to walk an
 * ELF64 file header, the section header table and the section name table to find a section by
 * name. ReadFixedFileInfo and ReadFileVersion chain these steps, and any failure along the way
 * yields an empty result.
 */
#include "platform/fileversion/FileVersion.h"

#include <QFile>
#include <QtEndian>

#include <limits>

namespace platform {

namespace {

// 52 / 4 = 13 words.
constexpr int WORDS = FIXED_FILE_INFO_SIZE / 4;

// The struct is treated as contiguous words starting at dwSignature. The static_assert below holds
// the size at 52, so indexes 0 to 12 reach each field in declaration order.
uint32_t* Words(TFixedFileInfo& info) { return &info.dwSignature; }
const uint32_t* Words(const TFixedFileInfo& info) { return &info.dwSignature; }
static_assert(sizeof(TFixedFileInfo) == FIXED_FILE_INFO_SIZE, "fixed file info is 13 packed words");

// Reads pieces of a file by offset, never past its end.
class TFileReader {
 public:
  explicit TFileReader(const QString& fileName) : fFile(fileName) {
    fOpen = fFile.open(QIODevice::ReadOnly);
    fSize = fOpen ? uint64_t(fFile.size()) : 0;
  }
  bool Open() const { return fOpen; }
  uint64_t Size() const { return fSize; }
  // Written as size <= fSize - offset so that offset + size cannot overflow, with offset checked
  // first so the subtraction cannot wrap. With fSize 100, offset 90 and size 20: 20 > 10, so the
  // read does not fit.
  bool Fits(uint64_t offset, uint64_t size) const { return offset <= fSize && size <= fSize - offset; }
  std::optional<QByteArray> Read(uint64_t offset, uint64_t size) {
    // A size beyond qsizetype could not be held in a QByteArray.
    if (!Fits(offset, size) || size > uint64_t(std::numeric_limits<qsizetype>::max())) return std::nullopt;
    if (!fFile.seek(qint64(offset))) return std::nullopt;
    QByteArray bytes = fFile.read(qint64(size));
    // A short read counts as a failure.
    if (uint64_t(bytes.size()) != size) return std::nullopt;
    return bytes;
  }

 private:
  QFile fFile;
  bool fOpen = false;
  uint64_t fSize = 0;
};

template <class T>
T LE(const QByteArray& bytes, qsizetype offset) {
  // Reads unaligned bytes; the caller must keep offset + sizeof(T) within bytes.
  return qFromLittleEndian<T>(bytes.constData() + offset);
}

struct TSection {
  uint32_t Name = 0;
  uint32_t Type = 0;
  uint64_t Offset = 0;
  uint64_t Size = 0;
  uint32_t Link = 0;
};

// A section of this type takes no bytes in the file, so its offset and size describe no file
// content.
constexpr uint32_t SHT_NOBITS = 8;
// This value says the real name-table index is in section 0's link field.
constexpr uint16_t SHN_XINDEX = 0xFFFF;
// This is the ELF64 section header size; smaller entries are rejected so that SectionAt stays
// inside each entry.
constexpr int SECTION_HEADER_SIZE = 64;

TSection SectionAt(const QByteArray& headers, uint64_t index, uint16_t entrySize) {
  // Offsets 0, 4, 24, 32 and 40 are sh_name, sh_type, sh_offset, sh_size and sh_link of an ELF64
  // section header.
  const qsizetype base = qsizetype(index * entrySize);
  return TSection{LE<uint32_t>(headers, base + 0), LE<uint32_t>(headers, base + 4), LE<uint64_t>(headers, base + 24),
                  LE<uint64_t>(headers, base + 32), LE<uint32_t>(headers, base + 40)};
}

}  // namespace

QByteArray TFixedFileInfo::ToBytes() const {
  QByteArray bytes(FIXED_FILE_INFO_SIZE, '\0');
  const uint32_t* w = Words(*this);
  // Word i goes to bytes 4i to 4i+3; the signature fills bytes 0 to 3.
  for (int i = 0; i < WORDS; ++i) qToLittleEndian<uint32_t>(w[i], bytes.data() + 4 * i);
  return bytes;
}

std::optional<TFixedFileInfo> TFixedFileInfo::FromBytes(const QByteArray& bytes) {
  // Bytes beyond the first 52 are ignored.
  if (bytes.size() < FIXED_FILE_INFO_SIZE) return std::nullopt;
  TFixedFileInfo info;
  uint32_t* w = Words(info);
  for (int i = 0; i < WORDS; ++i) w[i] = qFromLittleEndian<uint32_t>(bytes.constData() + 4 * i);
  if (info.dwSignature != FILE_INFO_SIGNATURE) return std::nullopt;
  return info;
}

TFileVersion TFileVersion::FromFixedInfo(const TFixedFileInfo& info) {
  // dwFileVersionMS 0x00020005 gives Major 2 and Minor 5.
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
  TFileReader file(fileName);
  if (!file.Open()) return std::nullopt;
  // 64 bytes is the ELF64 file header; a shorter file fails here.
  const auto header = file.Read(0, 64);
  if (!header || !header->startsWith("\x7F" "ELF")) return std::nullopt;
  if ((*header)[4] != 2 /* 64-bit */ || (*header)[5] != 1 /* little-endian */) return std::nullopt;

  // These are e_shoff (0x28), e_shentsize (0x3A), e_shnum (0x3C) and e_shstrndx (0x3E) in the
  // ELF64 file header.
  const uint64_t shoff = LE<uint64_t>(*header, 0x28);
  const uint16_t shentsize = LE<uint16_t>(*header, 0x3A);
  const uint16_t shnum16 = LE<uint16_t>(*header, 0x3C);
  const uint16_t shstrndx16 = LE<uint16_t>(*header, 0x3E);
  if (shoff == 0 || shentsize < SECTION_HEADER_SIZE) return std::nullopt;

  // Large section counts live in section 0 (sh_size, sh_link).
  const auto first = file.Read(shoff, shentsize);
  if (!first) return std::nullopt;
  const TSection zero = SectionAt(*first, 0, shentsize);
  // A count of 0 in the header means the real count is in section 0's size.
  const uint64_t shnum = shnum16 != 0 ? shnum16 : zero.Size;
  const uint64_t shstrndx = shstrndx16 != SHN_XINDEX ? shstrndx16 : zero.Link;
  // A count that could not fit in the file is rejected, which also keeps shnum * shentsize from
  // overflowing.
  if (shnum == 0 || shstrndx >= shnum || shnum > file.Size() / shentsize) return std::nullopt;
  const auto headers = file.Read(shoff, shnum * shentsize);
  if (!headers) return std::nullopt;

  const TSection names = SectionAt(*headers, shstrndx, shentsize);
  // A name table with no bytes in the file cannot be read.
  if (names.Type == SHT_NOBITS) return std::nullopt;
  const auto strtab = file.Read(names.Offset, names.Size);
  if (!strtab) return std::nullopt;

  // The search starts at 1 because section 0 is the null entry.
  for (uint64_t i = 1; i < shnum; ++i) {
    const TSection s = SectionAt(*headers, i, shentsize);
    // A name offset outside the table is skipped.
    if (s.Name >= uint64_t(strtab->size())) continue;
    const char* name = strtab->constData() + s.Name;
    // qstrnlen stops at the table's end, so an unterminated last name is not read past it. The
    // comparison is exact and case-sensitive.
    if (QByteArray(name, qstrnlen(name, size_t(strtab->size() - s.Name))) != sectionName) continue;
    // The first section with the name decides; if it has no content, the result is empty and later
    // sections are not searched.
    if (s.Type == SHT_NOBITS) return std::nullopt;
    return file.Read(s.Offset, s.Size);
  }
  return std::nullopt;
}

std::optional<TFixedFileInfo> ReadFixedFileInfo(const QString& fileName) {
  const auto bytes = ReadElfSection(fileName, FILE_VERSION_SECTION);
  if (!bytes) return std::nullopt;
  // FromBytes checks both the length and the signature.
  return TFixedFileInfo::FromBytes(*bytes);
}

std::optional<TFileVersion> ReadFileVersion(const QString& fileName) {
  const auto info = ReadFixedFileInfo(fileName);
  if (!info) return std::nullopt;
  return TFileVersion::FromFixedInfo(*info);
}

}  // namespace platform
