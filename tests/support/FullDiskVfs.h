#pragma once
// A full disk for one data.db, in-process: SQLite's file system wrapped so
// that, once the disk is "filled", the database file's journal cannot be
// written and the file itself cannot grow. Writes then fail with SQLITE_FULL
// ("database or disk is full"), as on a file system with no room left, while
// every other file of the process (the host database, the settings) is left
// alone.
//
//   testsupport::TFullDisk disk;        // the default file system from now on
//   ... open data.db (the code under test) ...
//   disk.Fill(path);                    // no room from here on
//   disk.Free();                        // room again
//
// Connections opened while a TFullDisk lived keep working after it has gone
// (the wrapper itself stays in place, only no longer as the default).

#include <QString>

namespace testsupport {

class TFullDisk {
 public:
  TFullDisk();
  ~TFullDisk();
  TFullDisk(const TFullDisk&) = delete;
  TFullDisk& operator=(const TFullDisk&) = delete;

  void Fill(const QString& databasePath);
  void Free();
  // Writes refused since the disk was filled.
  int Refused() const;
};

}  // namespace testsupport
