#pragma once
// The stand-in host as a whole: command-line options, the demo data made on
// first start, the application server over the host database, the
// application object, the main window and the loaded plug-ins.
//
// Options: see HostOptions.h.
//
// First start: a missing host database file is built with the demo data
// (hostdata::CreateHostDatabase), a missing DIR/dpu/data.db is made with the
// demo organisation, the default report folder gets the review form's report
// template (dpureport.fr3, from host/reports) when it has none, and when the
// settings file beside the executable (its path with ".ini") does not exist
// yet, WriteFirstStartSettings fills it for the demo.

#include "host/HostMainForm.h"
#include "host/HostOptions.h"
#include "platform/app/QtApplication.h"
#include "platform/pluginfw/PlugInManager.h"

#include <QString>
#include <QStringList>
#include <memory>

namespace platform {
class THostServer;
}

namespace host {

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

// Saves widget as a PNG picture into file, whole or not at all; empty when
// saved, else the reason (the system's text).
QString SavePicture(QWidget* widget, const QString& file);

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
  // Shows the main window, then the plug-ins that failed to load (in a box
  // each, or among Failures() in a run that takes pictures); runs
  // --run-command and --screenshot when given.
  void Show();

  const THostOptions& Options() const { return fOptions; }
  QString DpuFolder() const;  // DIR/dpu
  THostMainForm* MainForm() const { return fMainForm.get(); }
  platform::TQtApplicationObject& ApplicationObject() { return fApplicationObject; }
  platform::TPlugInManager& Manager() { return *fManager; }
  const QStringList& LoadErrors() const { return fLoadErrors; }
  // What went wrong in a run that takes pictures (--screenshot): a picture
  // that could not be saved, a plug-in that could not be loaded, a command
  // not found. The program then ends with status 1.
  const QStringList& Failures() const { return fFailures; }

 private:
  void PrepareData();
  void TakeScreenshots();
  void Report(const QString& text);  // a failure after the window is shown

  THostOptions fOptions;
  platform::TQtApplicationObject fApplicationObject;
  platform::TApplicationObject* fPreviousApplication = nullptr;
  platform::TIntfPtr<platform::THostServer> fServer;
  std::unique_ptr<THostMainForm> fMainForm;
  std::unique_ptr<platform::TPlugInManager> fManager;
  QStringList fLoadErrors;
  QStringList fFailures;
  bool fReportDirIsDemo = false;  // no --report-dir: DIR/reports
};

}  // namespace host
