// The stand-in host: a personnel card list that loads plug-ins.
//
// Exit status: 0 when the host was closed, 1 for a failure of the host (told
// on stderr, in Russian, with the engine's or the system's text), 2 for a
// wrong command line.

#include "host/EngineLockFolder.h"
#include "host/HostApplication.h"
#include "host/HostOptions.h"
#include "host/HostSignals.h"
#include "platform/app/QtTranslation.h"
#include "platform/app/RussianLocale.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

void Print(const QString& text) { std::fputs(text.toLocal8Bit().constData(), stderr); }

// Qt's own messages while QApplication starts are held back: a platform that
// cannot start (no display, a display that does not answer) ends the program
// through a fatal message, which would abort it; the host says so in Russian
// first, then gives Qt's text, and ends with status 1. Once Qt has started,
// what it said goes out as it would have.
QStringList gStartupMessages;
void StartupMessages(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  gStartupMessages << qFormatLogMessage(type, context, message);
  if (type != QtFatalMsg) return;
  Print(QStringLiteral("dpuhost: Хост не может открыть окно: графическая платформа Qt не запустилась "
                       "(нет дисплея или он не отвечает; без дисплея хост запускает scripts/start-host.sh, "
                       "на виртуальном X-сервере).\n"));
  Print(gStartupMessages.join(QLatin1Char('\n')) + QLatin1Char('\n'));
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before any thread starts: SIGINT and SIGTERM are read by the main loop.
  host::THostSignals::Block();

  // --help and a wrong option are answered before Qt looks for a display.
  QStringList rawArguments;
  for (int i = 0; i < argc; ++i) rawArguments << QString::fromLocal8Bit(argv[i]);
  try {
    if (host::ParseHostOptions(rawArguments, host::THostArguments::Raw).Help) {
      std::fputs(host::HostUsage().toLocal8Bit().constData(), stdout);
      return 0;
    }
  } catch (const host::EHostOptionError& e) {
    Print(e.Message() + QLatin1Char('\n'));
    return 2;
  }

  const QtMessageHandler qtHandler = qInstallMessageHandler(StartupMessages);
  QApplication app(argc, argv);
  qInstallMessageHandler(qtHandler);
  for (const QString& message : std::exchange(gStartupMessages, {})) Print(message + QLatin1Char('\n'));
  QApplication::setApplicationName(QStringLiteral("Кадры"));
  // Qt's own dialogs and buttons in Russian, for the host and its plug-ins,
  // with Russian month and day names, dates and paper.
  const platform::TQtTranslation qtTranslation;
  const platform::TRussianLocale russianLocale;
  int result = 0;
  try {
    host::THostSignals endSignals;
    QObject::connect(&endSignals, &host::THostSignals::Received, &app, [] {
      QApplication::closeAllWindows();
      QCoreApplication::exit(0);
    });
    host::THostApplication host(host::ParseHostOptions(QApplication::arguments()));
    // Before the first connection starts the engine.
    const QString lockFolder = host::UseEngineLockFolder(host.Options().HostDb);
    const QString problem = host::HostDatabaseAccessProblem(host.Options().HostDb, lockFolder);
    if (!problem.isEmpty()) throw platform::Exception(problem);
    host.Start();
    host.Show();
    result = QApplication::exec();
    for (const QString& failure : host.Failures()) {
      Print(QStringLiteral("dpuhost: %1\n").arg(failure));
      result = 1;
    }
  } catch (const host::EHostOptionError& e) {
    Print(e.Message() + QLatin1Char('\n'));
    result = 2;
  } catch (const std::exception& e) {
    Print(QStringLiteral("dpuhost: %1\n").arg(platform::ExceptionMessage(e)));
    result = 1;
  }
  host::ShutdownDatabaseEngine();
  return result;
}
