#pragma once
// Ends the host cleanly on SIGINT and SIGTERM (Ctrl+C in a terminal, a
// service manager's stop).
//
// The embedded database engine puts handlers of its own in place for these
// two signals, and a signal that interrupts one of the engine's threads leaves
// the engine unable to close its database. So the two signals are blocked in
// every thread of the process (Block, first thing in main, before any thread
// starts: threads inherit the mask) and read from a signal descriptor in the
// main loop instead: THostSignals emits Received there, where the host closes
// its windows and leaves its event loop, so that main returns and the
// plug-ins, the window and the database connection are released in order. A
// signal that comes before the event loop runs is read as soon as it does.
// Only one THostSignals may exist at a time.

#include <QObject>

class QSocketNotifier;

namespace host {

class THostSignals : public QObject {
  Q_OBJECT
 public:
  // Blocks SIGINT and SIGTERM in the calling thread and in every thread it
  // starts from now on, and ignores SIGXFSZ, so that a write past the
  // file-size limit (ulimit -f) fails with an error instead of killing the
  // process.
  static void Block();

  explicit THostSignals(QObject* parent = nullptr);  // also blocks
  ~THostSignals() override;

 Q_SIGNALS:
  // A signal arrived (its number); emitted in the main loop.
  void Received(int signalNumber);

 private:
  void Read();
  int fDescriptor = -1;
  QSocketNotifier* fNotifier = nullptr;
};

}  // namespace host
