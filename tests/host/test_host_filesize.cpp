// A write past the file-size limit (ulimit -f) is an error that the host and
// its plug-ins report, not the end of the process: a child process set up as
// the host sets itself up writes past its limit and carries on, where one
// without it is ended by the signal.

#include "host/HostSignals.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(HostSignalsTest, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProcess) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("data.db")));
  for (const bool asTheHost : {true, false}) {
    SCOPED_TRACE(asTheHost ? "set up as the host" : "without the host's set-up");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (asTheHost) host::THostSignals::Block();
      rlimit limit{};
      ::getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 4096;
      ::setrlimit(RLIMIT_FSIZE, &limit);
      const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      static char page[8192];
      const ssize_t first = ::write(fd, page, sizeof page);   // up to the limit
      const ssize_t second = ::write(fd, page, sizeof page);  // past it
      const bool refused = second < 0 && errno == EFBIG;
      ::_exit(fd >= 0 && first == 4096 && refused ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (asTheHost) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "status " << status;
    }
  }
}

}  // namespace
