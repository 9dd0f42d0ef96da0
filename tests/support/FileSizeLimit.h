#pragma once
// A full disk for the tests: while an object of this class lives, this
// process cannot make any file longer than the given size (a write past it
// fails with EFBIG, as a full disk fails with ENOSPC). Unlike a read-only
// file or folder it also stops a process that runs as root.

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &fOld);
    fOldHandler = std::signal(SIGXFSZ, SIG_IGN);  // the failed write returns an error instead
    rlimit limit = fOld;
    limit.rlim_cur = bytes;
    fSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~TFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &fOld);
    std::signal(SIGXFSZ, fOldHandler);
  }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  bool IsSet() const { return fSet; }

 private:
  rlimit fOld{};
  void (*fOldHandler)(int) = nullptr;
  bool fSet = false;
};

}  // namespace testsupport
