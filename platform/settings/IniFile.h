#pragma once
// The profile functions over an INI file: texts read and written in a
// section, section and key names compared without regard to case, other
// sections and keys of the file kept. Texts are UTF-8 in the file.
//
// Writing never leaves a damaged file: the file is read anew, changed in
// memory and replaced whole (a temporary file beside it, synced, renamed over
// it), so a failure or a kill leaves the old file or the new one. Writes made
// between BeginUpdate and UpdateFile are saved together in one replacement;
// any other write is saved at once.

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
  // is missing. Of a key written twice in a section the first one counts.
  QString ReadString(const QString& section, const QString& key, const QString& def) const;
  // The value read as a decimal integer; def when absent or not an integer.
  int ReadInteger(const QString& section, const QString& key, int def) const;
  // A non-zero integer is true; def when absent or not an integer.
  bool ReadBool(const QString& section, const QString& key, bool def) const;

  // Writes the value (saved at once, or by UpdateFile inside an update).
  // platform::Exception naming the file when it cannot be written (also when
  // it cannot be read, or holds a NUL byte: the reader stops there, so a save
  // would drop the rest), and for a section, key or value that holds a line
  // break (CR or LF) or a NUL character, which could not be read back as
  // written: such a value is never written.
  void WriteString(const QString& section, const QString& key, const QString& value);
  void WriteInteger(const QString& section, const QString& key, int value);
  void WriteBool(const QString& section, const QString& key, bool value);  // "1" / "0"

  // Starts collecting writes: they are read back at once but reach the file
  // only at UpdateFile. Writes not saved by UpdateFile (an error came first,
  // or the object is destroyed) are dropped and the file stays as it was.
  void BeginUpdate();
  // Saves the writes made since BeginUpdate in one replacement of the file
  // and ends the update; platform::Exception naming the file when it cannot
  // be written, the file then unchanged.
  void UpdateFile();

 private:
  void Load() const;
  void Save();
  QString fFileName;
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
