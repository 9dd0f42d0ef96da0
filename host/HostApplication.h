#pragma once
// The stand-in host as a whole: command-line options, the demo data made on
// first start, the application server over the host database, the
// application object, the main window and the loaded plug-ins.
//
// Options:
//   --data DIR            demo data folder (default: "demo" beside the executable)
//   --hostdb DB           host database: a file or "host:path" (default DIR/host.fdb)
//   --server-version V    the application server's version text (default 3.16.0.0)
//   --report-dir DIR      folder of report files (default DIR/reports, where
//                         the first start writes the review form's template)
//   --plugins DIR         load every plug-in library of DIR (repeatable)
//   --run-command NAME    run a plug-in command once the window is shown
//   --screenshot FILE     save the main window (and the dialog a command
//                         opened, as FILE with "-dialog" before the extension)
//                         as PNG, then quit
//   PATH...               plug-in libraries to load
//
// First start: a missing host database file is built with the demo data
// (hostdata::CreateHostDatabase), a missing DIR/dpu/data.db is made with the
// demo organisation, the default report folder gets the review form's report
// template (dpureport.fr3, from host/reports) when it has none, and when the
// settings file beside the executable (its path with ".ini") does not exist
// yet, WriteFirstStartSettings fills it for the demo.

#include "host/HostMainForm.h"
#include "platform/app/QtApplication.h"
#include "platform/pluginfw/PlugInManager.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {
class THostServer;
}

namespace host {

struct THostOptions {
  QString DataDir;
  QString HostDb;
  QString ServerVersion = QStringLiteral("3.16.0.0");
  QString ReportDir;
  QStringList PluginDirs;
  QStringList PluginFiles;
  QString RunCommand;
  QString Screenshot;
};

// Parses the arguments (the first is the program); platform::Exception with
// the reason for an unknown option or a missing value.
THostOptions ParseHostOptions(const QStringList& arguments);

// The settings file of an executable: its path with the extension replaced
// by ".ini" (appended when the file name has none).
QString SettingsFileOf(const QString& executablePath);

// The settings the export dialog finds on first start: its section
// "DPU_EXPORT" gets "DatabasePath" = dpuFolder, so the dialog opens the demo
// DPU database, and the demo's work kinds ("GENERAL_ID" main place of work,
// "INTERNAL_ID" internal and "EXTERNAL_ID" external part-time) and its post
// category counted as workers ("WORKERS"), so that an export of the demo
// period is complete without further choices.
void WriteFirstStartSettings(const QString& iniFile, const QString& dpuFolder);

// Writes the review form's report template into folder as "dpureport.fr3"
// unless a file of that name is there; true when it wrote it. Errors raise.
bool WriteDemoReportTemplate(const QString& folder);

// Shuts the embedded database engine down (its threads and files) at the end
// of the program; no connection can be made afterwards.
void ShutdownDatabaseEngine();

class THostApplication {
 public:
  explicit THostApplication(THostOptions options);
  ~THostApplication();  // frees the plug-ins first, then the window

  // Makes the demo data that are missing, opens the server, builds the main
  // window, fills the card list and loads the plug-ins. Errors raise; plug-ins
  // that fail to load are reported in LoadErrors() and skipped.
  void Start();
  // Shows the main window; runs --run-command and --screenshot when given.
  void Show();

  const THostOptions& Options() const { return fOptions; }
  QString DpuFolder() const;  // DIR/dpu
  THostMainForm* MainForm() const { return fMainForm.get(); }
  platform::TQtApplicationObject& ApplicationObject() { return fApplicationObject; }
  platform::TPlugInManager& Manager() { return *fManager; }
  const QStringList& LoadErrors() const { return fLoadErrors; }

 private:
  void PrepareData();
  void TakeScreenshots();

  THostOptions fOptions;
  platform::TQtApplicationObject fApplicationObject;
  platform::TApplicationObject* fPreviousApplication = nullptr;
  platform::TIntfPtr<platform::THostServer> fServer;
  std::unique_ptr<THostMainForm> fMainForm;
  std::unique_ptr<platform::TPlugInManager> fManager;
  QStringList fLoadErrors;
  bool fReportDirIsDemo = false;  // no --report-dir: DIR/reports
};

}  // namespace host
