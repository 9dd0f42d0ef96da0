// The stand-in host: a personnel card list that loads plug-ins.

#include "host/EngineLockFolder.h"
#include "host/HostApplication.h"
#include "host/HostSignals.h"
#include "platform/app/QtTranslation.h"
#include "platform/app/RussianLocale.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
  // Before any thread starts: SIGINT and SIGTERM are read by the main loop.
  host::THostSignals::Block();
  QApplication app(argc, argv);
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
    host::UseEngineLockFolder(host.Options().HostDb);
    host.Start();
    host.Show();
    result = QApplication::exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dpuhost: %s\n", e.what());
    result = 1;
  }
  host::ShutdownDatabaseEngine();
  return result;
}
