/*
 * Installs a wrapper SQLite VFS as the default. It passes every file call to the previous default
 * VFS, but it refuses growing writes to one chosen database file and all writes to its journals,
 * returning SQLITE_FULL. The constructor builds the wrapper once in process-wide state, and the
 * destructor makes the real VFS the default again. Fill names the file and resets the refusal
 * count, and Free lifts the refusal. Open places the real file handle right after the wrapper's
 * own record in the allocation SQLite makes.
 */
#include "tests/support/FullDiskVfs.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstring>

namespace testsupport {

namespace {

// This state is shared by every TFullDisk object and by all the callbacks. The fields real and
// wrapper are filled only once per process.
struct TState {
  sqlite3_vfs* real = nullptr;
  sqlite3_vfs wrapper{};
  QByteArray full;  // the database file whose disk is full; empty: room
  int refused = 0;
};

TState& State() {
  static TState state;
  return state;
}

// A file of the wrapper: the real file follows it in the same allocation.
struct TFile {
  // base must be the first member so that the sqlite3_file pointer SQLite passes can be cast to a
  // TFile.
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // valid until xClose
};

TFile* Of(sqlite3_file* f) { return reinterpret_cast<TFile*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Of(f)->real; }

// On the full disk: the database file or one of its journals.
bool OnFullDisk(const char* name, bool* journal) {
  const QByteArray& full = State().full;
  // This is a prefix match. With full set to "/d/data.db", the name "/d/data.db" is the database
  // itself (journal false), and "/d/data.db-journal" counts as a journal.
  if (full.isEmpty() || !name || std::strncmp(name, full.constData(), size_t(full.size())) != 0) return false;
  *journal = name[full.size()] != '\0';
  return true;
}

int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
int Read(sqlite3_file* f, void* buf, int amt, sqlite3_int64 off) {
  return Real(f)->pMethods->xRead(Real(f), buf, amt, off);
}
// Journal writes are always refused. Writes to the database are refused only if they go past its
// current size. For example, with a size of 4096, writing 1024 bytes at offset 3072 ends at 4096
// and goes through, while writing them at offset 4096 is refused.
int Write(sqlite3_file* f, const void* buf, int amt, sqlite3_int64 off) {
  bool journal = false;
  if (OnFullDisk(Of(f)->name, &journal)) {
    sqlite3_int64 size = 0;
    Real(f)->pMethods->xFileSize(Real(f), &size);
    if (journal || off + amt > size) {
      ++State().refused;
      return SQLITE_FULL;
    }
  }
  return Real(f)->pMethods->xWrite(Real(f), buf, amt, off);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
int Sync(sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); }
int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
int ShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out) {
  return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 off, int amt, void** out) {
  return Real(f)->pMethods->xFetch(Real(f), off, amt, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 off, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), off, p); }

// Version 3 of the method table, which includes the fetch and unfetch slots. Each slot forwards to
// the real file except Write.
const sqlite3_io_methods kMethods = {3,          Close,    Read,     Write,      Truncate,   Sync,
                                     FileSize,   Lock,     Unlock,   CheckReservedLock,     FileControl,
                                     SectorSize, DeviceCharacteristics, ShmMap, ShmLock, ShmBarrier, ShmUnmap,
                                     Fetch,      Unfetch};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  TFile* file = Of(f);
  // file + 1 points just past the TFile record, inside the szOsFile bytes that SQLite allocated.
  // That size is sizeof(TFile) plus the real VFS's own size, so the real file fits there.
  file->real = reinterpret_cast<sqlite3_file*>(file + 1);
  file->name = name;
  sqlite3_vfs* real = State().real;
  const int rc = real->xOpen(real, name, file->real, flags, outFlags);
  // pMethods stays null whenever the real open left it null, so SQLite treats the wrapper exactly
  // as it would treat the real file.
  file->base.pMethods = file->real->pMethods ? &kMethods : nullptr;
  return rc;
}

}  // namespace

TFullDisk::TFullDisk() {
  TState& s = State();
  // real is taken only the first time. On later calls the wrapper may be the default, and
  // sqlite3_vfs_find(nullptr) would then return the wrapper itself.
  if (!s.real) {
    s.real = sqlite3_vfs_find(nullptr);
    s.wrapper = *s.real;
    s.wrapper.pNext = nullptr;
    s.wrapper.zName = "full_disk";
    s.wrapper.szOsFile = int(sizeof(TFile)) + s.real->szOsFile;
    s.wrapper.xOpen = Open;
  }
  sqlite3_vfs_register(&s.wrapper, 1);
}

TFullDisk::~TFullDisk() {
  Free();
  // The wrapper stays registered, but from here on it is no longer the default, so connections
  // opened afterwards use the real VFS.
  sqlite3_vfs_register(State().real, 1);
}

void TFullDisk::Fill(const QString& databasePath) {
  // The canonical path matches the full names SQLite opens files with. For a file that does not
  // exist, the canonical path is empty, and then no write is refused.
  State().full = QFile::encodeName(QFileInfo(databasePath).canonicalFilePath());
  State().refused = 0;
}

void TFullDisk::Free() { State().full.clear(); }

int TFullDisk::Refused() const { return State().refused; }

}  // namespace testsupport
