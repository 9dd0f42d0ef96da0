#pragma once
// The stand-in host's command line: its options, their parsing and the usage
// that "--help" prints.
//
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
//   -h, --help            print the usage and end
//   PATH...               plug-in libraries to load
//
// An option's value follows it as the next argument or after "=" ("--data=DIR").
//
// Qt's own options (-platform, -style ...) are given with a single dash and
// are taken out of the arguments by QApplication. The host reads its options
// twice: first from the program's raw arguments, before QApplication exists,
// so that "--help" and a wrong option need no display (an argument with a
// single dash may be Qt's there and is passed over), then from what
// QApplication leaves, where an argument with a dash is no longer Qt's.

#include "platform/core/Exceptions.h"

#include <QString>
#include <QStringList>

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
  bool Help = false;  // -h or --help: print HostUsage() and end
};

// A wrong command line: an unknown option or an option without its value.
// The message is one line in Russian, ending with the pointer to --help.
class EHostOptionError : public platform::Exception {
 public:
  using platform::Exception::Exception;
};

// Which arguments ParseHostOptions is given.
enum class THostArguments {
  Raw,        // the program's own, Qt's options still among them
  WithoutQt,  // what QApplication left
};

// Parses the arguments (the first is the program); EHostOptionError for an
// unknown option or a missing value.
THostOptions ParseHostOptions(const QStringList& arguments, THostArguments kind = THostArguments::WithoutQt);

// The usage "dpuhost --help" prints: one line per option, with its default.
QString HostUsage();

}  // namespace host
