#include "host/HostSignals.h"

#include "platform/core/Exceptions.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace host {

namespace {

sigset_t EndSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

bool gInUse = false;

}  // namespace

void THostSignals::Block() {
  const sigset_t set = EndSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  // A write past the file-size limit fails with an error the host and its
  // plug-ins report, instead of the signal ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
}

THostSignals::THostSignals(QObject* parent) : QObject(parent) {
  if (gInUse) throw platform::Exception(QStringLiteral("Сигналы завершения уже читаются"));
  Block();
  const sigset_t set = EndSignals();
  // Close-on-exec: programs the host starts do not inherit the descriptor.
  fDescriptor = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (fDescriptor < 0)
    throw platform::Exception(
        QStringLiteral("Не удалось читать сигналы завершения: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
  gInUse = true;
  fNotifier = new QSocketNotifier(fDescriptor, QSocketNotifier::Read, this);
  connect(fNotifier, &QSocketNotifier::activated, this, &THostSignals::Read);
}

THostSignals::~THostSignals() {
  delete fNotifier;
  ::close(fDescriptor);
  gInUse = false;
}

void THostSignals::Read() {
  signalfd_siginfo info;
  while (::read(fDescriptor, &info, sizeof info) == ssize_t(sizeof info)) Q_EMIT Received(int(info.ssi_signo));
}

}  // namespace host
