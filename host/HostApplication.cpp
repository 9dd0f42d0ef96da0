#include "host/HostApplication.h"

#include "host/data/DpuDatabase.h"
#include "host/data/HostDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/hostserver/HostServer.h"
#include "platform/settings/IniFile.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <ibase.h>

namespace host {

THostOptions ParseHostOptions(const QStringList& arguments) {
  THostOptions o;
  auto value = [&](int& i) -> QString {
    if (i + 1 >= arguments.size())
      throw platform::Exception(QStringLiteral("Option %1 needs a value").arg(arguments[i]));
    return arguments[++i];
  };
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& a = arguments[i];
    if (a == QLatin1String("--data")) o.DataDir = value(i);
    else if (a == QLatin1String("--hostdb")) o.HostDb = value(i);
    else if (a == QLatin1String("--server-version")) o.ServerVersion = value(i);
    else if (a == QLatin1String("--report-dir")) o.ReportDir = value(i);
    else if (a == QLatin1String("--plugins")) o.PluginDirs << value(i);
    else if (a == QLatin1String("--run-command")) o.RunCommand = value(i);
    else if (a == QLatin1String("--screenshot")) o.Screenshot = value(i);
    else if (a.startsWith(QLatin1String("--")))
      throw platform::Exception(QStringLiteral("Unknown option %1").arg(a));
    else o.PluginFiles << a;
  }
  return o;
}

QString SettingsFileOf(const QString& executablePath) {
  const qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = executablePath.lastIndexOf(QLatin1Char('.'));
  return (dot >= nameStart ? executablePath.left(dot) : executablePath) + QStringLiteral(".ini");
}

void WriteFirstStartSettings(const QString& iniFile, const QString& dpuFolder) {
  platform::TIniFile settings(iniFile);
  const QString section = QStringLiteral("DPU_EXPORT");
  settings.WriteString(section, QStringLiteral("DatabasePath"), QDir::toNativeSeparators(dpuFolder));
  // The work kinds and the post category of the demo host database.
  settings.WriteString(section, QStringLiteral("GENERAL_ID"), QStringLiteral("2201"));
  settings.WriteString(section, QStringLiteral("INTERNAL_ID"), QStringLiteral("2202"));
  settings.WriteString(section, QStringLiteral("EXTERNAL_ID"), QStringLiteral("2203"));
  settings.WriteString(section, QStringLiteral("WORKERS"), QStringLiteral("1"));
}

bool WriteDemoReportTemplate(const QString& folder) {
  const QString target = QDir(folder).filePath(QStringLiteral("dpureport.fr3"));
  if (QFileInfo::exists(target)) return false;
  QFile source(QStringLiteral(":/host/dpureport.fr3"));
  QFile out(target);
  if (!source.open(QIODevice::ReadOnly) || !out.open(QIODevice::WriteOnly))
    throw platform::Exception(QStringLiteral("Cannot write the report template %1: %2").arg(target, out.errorString()));
  const QByteArray bytes = source.readAll();
  if (out.write(bytes) != bytes.size() || !out.flush())
    throw platform::Exception(QStringLiteral("Cannot write the report template %1: %2").arg(target, out.errorString()));
  return true;
}

void ShutdownDatabaseEngine() { fb_shutdown(0, fb_shutrsn_app_stopped); }

THostApplication::THostApplication(THostOptions options) : fOptions(std::move(options)) {
  const QString exeDir = QCoreApplication::applicationDirPath();
  if (fOptions.DataDir.isEmpty()) fOptions.DataDir = exeDir + QStringLiteral("/demo");
  fOptions.DataDir = QDir(fOptions.DataDir).absolutePath();
  if (fOptions.HostDb.isEmpty()) fOptions.HostDb = fOptions.DataDir + QStringLiteral("/host.fdb");
  fReportDirIsDemo = fOptions.ReportDir.isEmpty();
  if (fReportDirIsDemo) fOptions.ReportDir = fOptions.DataDir + QStringLiteral("/reports");
  fPreviousApplication = platform::SetApplication(&fApplicationObject);
}

THostApplication::~THostApplication() {
  // Plug-ins go first: they restore their library's own application object
  // and may still hold references into the window's directories.
  fManager.reset();
  fApplicationObject.SetMainForm(nullptr);
  fMainForm.reset();
  fServer = nullptr;
  platform::SetApplication(fPreviousApplication);
}

QString THostApplication::DpuFolder() const { return fOptions.DataDir + QStringLiteral("/dpu"); }

void THostApplication::PrepareData() {
  QDir().mkpath(fOptions.DataDir);
  QDir().mkpath(fOptions.ReportDir);
  fServer = platform::TIntfPtr<platform::THostServer>(new platform::THostServer(fOptions.HostDb));
  if (!fServer->IsRemote() && !QFileInfo::exists(fOptions.HostDb))
    hostdata::CreateHostDatabase(fOptions.HostDb, true);
  fServer->SetServerVersion(fOptions.ServerVersion);
  fServer->SetReportFolder(fOptions.ReportDir);

  const QString dpuDb = DpuFolder() + QStringLiteral("/data.db");
  if (!QFileInfo::exists(dpuDb)) {
    QDir().mkpath(DpuFolder());
    hostdata::CreateDemoDpuDatabase(dpuDb);
  }

  if (fReportDirIsDemo) WriteDemoReportTemplate(fOptions.ReportDir);

  const QString ini = SettingsFileOf(QCoreApplication::applicationFilePath());
  if (!QFileInfo::exists(ini)) WriteFirstStartSettings(ini, DpuFolder());
}

void THostApplication::Start() {
  PrepareData();
  fMainForm = std::make_unique<THostMainForm>(platform::TIntfPtr<platform::IAppServer>(fServer.get()));
  fApplicationObject.SetMainWindow(fMainForm.get());
  fApplicationObject.SetMainForm(static_cast<IDirectoryAccess*>(fMainForm.get()));
  fMainForm->LoadCardList();

  fManager = std::make_unique<platform::TPlugInManager>(&fApplicationObject);
  for (const QString& dir : fOptions.PluginDirs) fLoadErrors << fManager->LoadFolder(dir);
  for (const QString& file : fOptions.PluginFiles) {
    try {
      fManager->LoadPlugin(file);
    } catch (const std::exception& e) {
      fLoadErrors << platform::ExceptionMessage(e);
    }
  }
  fMainForm->AddPluginCommands(*fManager);
}

void THostApplication::Show() {
  fMainForm->show();
  for (const QString& error : fLoadErrors) fApplicationObject.MessageBox(platform::TMsgKind::Warning, error);
  if (!fOptions.RunCommand.isEmpty()) {
    QTimer::singleShot(300, fMainForm.get(), [this] {
      try {
        if (!fManager->ExecuteCommand(fOptions.RunCommand))
          fApplicationObject.MessageBox(platform::TMsgKind::Warning,
                                        QStringLiteral("Команда %1 не найдена").arg(fOptions.RunCommand));
      } catch (const std::exception& e) {
        fApplicationObject.HandleException(e);
      }
    });
  }
  if (!fOptions.Screenshot.isEmpty()) TakeScreenshots();
}

void THostApplication::TakeScreenshots() {
  QTimer::singleShot(2500, fMainForm.get(), [this] {
    fMainForm->grab().save(fOptions.Screenshot, "PNG");
    const QFileInfo info(fOptions.Screenshot);
    const QString dialogShot = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-dialog.png");
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) {
      modal->grab().save(dialogShot, "PNG");
      modal->close();
    }
    QTimer::singleShot(200, qApp, [] { QApplication::closeAllWindows(); QCoreApplication::quit(); });
  });
}

}  // namespace host
