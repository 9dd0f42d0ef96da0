#pragma once
// The version record of a library file.
//
// The record is a 52-byte fixed file-information block (thirteen
// little-endian 32-bit words, signature 0xFEEF04BD first) kept in the ELF
// section ".fileversion". The build writes it from the project version
// (CMake function dpu_embed_file_version); ReadFileVersion reads it back from
// any file on disk.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

constexpr uint32_t FILE_INFO_SIGNATURE = 0xFEEF04BDu;
constexpr int FIXED_FILE_INFO_SIZE = 52;
inline constexpr const char* FILE_VERSION_SECTION = ".fileversion";

// The fixed file-information block, word by word.
struct TFixedFileInfo {
  uint32_t dwSignature = FILE_INFO_SIGNATURE;
  uint32_t dwStrucVersion = 0x00010000u;
  uint32_t dwFileVersionMS = 0;  // major << 16 | minor
  uint32_t dwFileVersionLS = 0;  // release << 16 | build
  uint32_t dwProductVersionMS = 0;
  uint32_t dwProductVersionLS = 0;
  uint32_t dwFileFlagsMask = 0x3Fu;
  uint32_t dwFileFlags = 0;
  uint32_t dwFileOS = 0;
  uint32_t dwFileType = 2;  // a library
  uint32_t dwFileSubtype = 0;
  uint32_t dwFileDateMS = 0;
  uint32_t dwFileDateLS = 0;

  // The 52 bytes as stored (little-endian).
  QByteArray ToBytes() const;
  // Parses 52 or more bytes; empty when too short or the signature differs.
  static std::optional<TFixedFileInfo> FromBytes(const QByteArray& bytes);
};

struct TFileVersion {
  uint16_t Major = 0;
  uint16_t Minor = 0;
  uint16_t Release = 0;
  uint16_t Build = 0;

  static TFileVersion FromFixedInfo(const TFixedFileInfo& info);
  TFixedFileInfo ToFixedInfo() const;  // file and product version alike
  // "major.minor.release.build", no leading zeros.
  QString ToString() const;
  friend bool operator==(const TFileVersion&, const TFileVersion&) = default;
};

// The raw content of a named section of an ELF64 little-endian file; empty
// when the file cannot be read, is no such ELF file, is malformed or has no
// section of that name (or only one without content in the file).
std::optional<QByteArray> ReadElfSection(const QString& fileName, const QByteArray& sectionName);

// The fixed file information of a file: present only when the file has the
// section with at least 52 bytes and the right signature.
std::optional<TFixedFileInfo> ReadFixedFileInfo(const QString& fileName);

// The version of a file, or none ("no record").
std::optional<TFileVersion> ReadFileVersion(const QString& fileName);

}  // namespace platform
