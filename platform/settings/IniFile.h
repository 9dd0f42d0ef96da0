#pragma once
// The profile functions over an INI file: texts read and written in a
// section, section and key names compared without regard to case, other
// sections and keys of the file kept. Each write goes to the file at once, so
// a failure leaves the keys written before it in place. Texts are UTF-8 in
// the file.

#include <QString>
#include <memory>

namespace platform {

class TIniFile {
 public:
  // Longest value text that is read back (longer values are cut).
  static constexpr int MaxValueLength = 2047;

  explicit TIniFile(const QString& fileName);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const QString& FileName() const { return fFileName; }

  // The value of key in section, or def when the file, the section or the key
  // is missing.
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // The value read as a decimal integer; def when absent or not an integer.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // A non-zero integer is true; def when absent or not an integer.
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  // Writes the value and saves the file; platform::Exception naming the file
  // when it cannot be written.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"

 private:
  void Load() const;
  QString fFileName;
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
