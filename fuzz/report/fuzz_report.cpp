// The report reader: any definition either loads or is refused in an error
// box, and a loaded one prepares (or stops at the limits) without fault. Two
// bound datasets, the second a detail of the first, feed the data bands.

#include "platform/app/ScriptedApplication.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/report/Report.h"

#include <QBuffer>
#include <QGuiApplication>
#include <cstdlib>

using namespace platform;

namespace {

struct TWorld {
  TScriptedApplicationObject app;
  TScopedApplication scope{&app};
  TClientDataSet master, detail;

  TWorld() {
    TDataPacket m;
    m.Fields = {{"ID", TFieldType::String, 10}, {"LAST_NAME", TFieldType::String, 40}};
    m.Rows = {{"A1", QString::fromUtf8("ИВАНОВ")}, {"B2", "[Page#] [R.\"ID\"]"}, {"C3", VarNull()}};
    master.LoadFromPacket(m);
    TDataPacket d;
    d.Fields = {{"ID", TFieldType::String, 10}, {"hire_emp_date", TFieldType::String, 10}};
    d.Rows = {{"A1", "01/04/2025"}, {"B2", "02/05/2025"}, {"A1", "03/06/2025"}};
    detail.LoadFromPacket(d);
    detail.SetIndexFieldNames("ID");
    detail.SetMasterSource(&master, "ID");
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication app(*argc, *argv);  // fonts need the GUI application
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TWorld* world = new TWorld();
  world->app.ClearRecords();
  TReport report;
  report.AddDataSet(QStringLiteral("R"), &world->master);
  report.AddDataSet(QStringLiteral("D"), &world->detail);
  QBuffer buffer;
  buffer.setData(reinterpret_cast<const char*>(data), qsizetype(size));
  buffer.open(QIODevice::ReadOnly);
  const bool loaded = report.LoadFromStream(buffer);
  if (loaded != world->app.Messages().isEmpty()) __builtin_trap();  // refused exactly with a box
  if (loaded) report.PrepareReport();
  return 0;
}
