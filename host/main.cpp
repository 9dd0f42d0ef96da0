// The stand-in host: a personnel card list that loads plug-ins.

#include "host/HostApplication.h"
#include "platform/core/Exceptions.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Кадры"));
  try {
    host::THostApplication host(host::ParseHostOptions(QApplication::arguments()));
    host.Start();
    host.Show();
    return QApplication::exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "dpuhost: %s\n", e.what());
    return 1;
  }
}
