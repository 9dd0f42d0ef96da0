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
#include <QImageWriter>
#include <QPixmap>
#include <QSaveFile>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <system_error>

#include <ibase.h>

namespace host {

QString SettingsFileOf(const QString& executablePath) {
  const qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
  // A dot counts only inside the file name: "/opt/app/host.bin" gives nameStart 9 and dot 13, so
  // "/opt/app/host.ini"; "/opt/v1.2/host" has its dot at 7, before nameStart 10, so ".ini" is
  // appended.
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
  // An existing template, possibly edited by the user, is never overwritten.
  if (QFileInfo::exists(target)) return false;
  auto fail = [&](const QString& reason) {
    return platform::Exception(QStringLiteral("Не удалось записать шаблон отчёта \"%1\": %2").arg(target, reason));
  };
  QFile source(QStringLiteral(":/host/dpureport.fr3"));
  if (!source.open(QIODevice::ReadOnly)) throw fail(source.errorString());
  // Written whole or not at all: a template cut short would be kept by the
  // next start, which writes none where one is found.
  QSaveFile out(target);
  // QSaveFile writes to a temporary file and replaces target only on commit; if it is destroyed
  // uncommitted, the temporary is discarded.
  if (!out.open(QIODevice::WriteOnly)) throw fail(out.errorString());
  const QByteArray bytes = source.readAll();
  // A short write and a failed commit both raise, so target is either complete or absent.
  if (out.write(bytes) != bytes.size() || !out.commit()) throw fail(out.errorString());
  return true;
}

QString SavePicture(QWidget* widget, const QString& file) {
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly)) return out.errorString();
  QImageWriter writer(&out, "png");
  if (!writer.write(widget->grab().toImage())) {
    // When the file device itself failed, its error is reported; otherwise the encoder's.
    const QString reason = out.error() != QFileDevice::NoError ? out.errorString() : writer.errorString();
    // Discards the temporary file, so file keeps whatever it held before.
    out.cancelWriting();
    return reason;
  }
  if (!out.commit()) return out.errorString();
  return {};
}

void ShutdownDatabaseEngine() { fb_shutdown(0, fb_shutrsn_app_stopped); }

THostApplication::THostApplication(THostOptions options) : fOptions(std::move(options)) {
  const QString exeDir = QCoreApplication::applicationDirPath();
  if (fOptions.DataDir.isEmpty()) fOptions.DataDir = exeDir + QStringLiteral("/demo");
  // A relative --data is resolved against the current folder here, before HostDb and ReportDir are
  // derived from it; with no options all three sit under applicationDir/demo.
  fOptions.DataDir = QDir(fOptions.DataDir).absolutePath();
  if (fOptions.HostDb.isEmpty()) fOptions.HostDb = fOptions.DataDir + QStringLiteral("/host.fdb");
  fReportDirIsDemo = fOptions.ReportDir.isEmpty();
  if (fReportDirIsDemo) fOptions.ReportDir = fOptions.DataDir + QStringLiteral("/reports");
  // The application object that was current is kept so the destructor can put it back.
  fPreviousApplication = platform::SetApplication(&fApplicationObject);
}

THostApplication::~THostApplication() {
  // Plug-ins go first: they restore their library's own application object
  // and may still hold references into the window's directories.
  fManager.reset();
  // The application object must drop its pointer to the form before the form is destroyed.
  fApplicationObject.SetMainForm(nullptr);
  fMainForm.reset();
  // Releases only the host's reference; the window took its own reference in Start.
  fServer = nullptr;
  platform::SetApplication(fPreviousApplication);
}

QString THostApplication::DpuFolder() const { return fOptions.DataDir + QStringLiteral("/dpu"); }

namespace {

// Makes folder and the folders above it that are missing; raises with the
// system's reason when it cannot.
void MakeFolder(const QString& folder, const QString& what) {
  std::error_code error;
  // With an error_code, create_directories reports failure instead of throwing, and a folder that
  // already exists is not an error.
  std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
  if (error)
    throw platform::Exception(QStringLiteral("Не удалось создать %1 \"%2\": %3")
                                  .arg(what, folder, QString::fromLocal8Bit(error.message().c_str())));
}

// Runs step; its error raises again behind what, in Russian, with the text
// of the layer below (the engine's, SQLite's, the system's) as it came.
template <typename TStep>
void WithContext(const QString& what, TStep step) {
  try {
    step();
  } catch (const platform::EAbort&) {
    throw;
  } catch (const std::exception& e) {
    throw platform::Exception(QStringLiteral("%1:\n%2").arg(what, platform::ExceptionMessage(e)));
  }
}

}  // namespace

void THostApplication::PrepareData() {
  MakeFolder(fOptions.DataDir, QStringLiteral("папку данных"));
  MakeFolder(fOptions.ReportDir, QStringLiteral("папку отчётов"));
  // The server is created before the file check because only it can tell whether HostDb is a
  // server address.
  fServer = platform::TIntfPtr<platform::THostServer>(new platform::THostServer(fOptions.HostDb));
  // Only a local, missing file is built; a remote database is never created from here.
  if (!fServer->IsRemote() && !QFileInfo::exists(fOptions.HostDb)) {
    WithContext(QStringLiteral("Не удалось сделать демонстрационную базу данных хоста \"%1\"").arg(fOptions.HostDb),
                [&] { hostdata::CreateHostDatabase(fOptions.HostDb, true); });
  }
  fServer->SetServerVersion(fOptions.ServerVersion);
  fServer->SetReportFolder(fOptions.ReportDir);

  const QString dpuDb = DpuFolder() + QStringLiteral("/data.db");
  // The folder is made only when the database is missing, just before the database is created in
  // it.
  if (!QFileInfo::exists(dpuDb)) {
    MakeFolder(DpuFolder(), QStringLiteral("папку базы данных ДПУ"));
    WithContext(QStringLiteral("Не удалось сделать демонстрационную базу данных ДПУ \"%1\"").arg(dpuDb),
                [&] { hostdata::CreateDemoDpuDatabase(dpuDb); });
  }

  // Only the default report folder gets the demo template; a folder given by --report-dir is left
  // as it is. The return value is not needed.
  if (fReportDirIsDemo) WriteDemoReportTemplate(fOptions.ReportDir);

  const QString ini = SettingsFileOf(QCoreApplication::applicationFilePath());
  // An existing settings file is never rewritten, so the user's settings survive later starts.
  if (!QFileInfo::exists(ini)) {
    WithContext(QStringLiteral("Не удалось записать файл настроек \"%1\"").arg(ini),
                [&] { WriteFirstStartSettings(ini, DpuFolder()); });
  }
}

void THostApplication::Start() {
  // Data and server must exist before the window, which reads the card list through the server.
  PrepareData();
  // The window holds its own counted reference to the server.
  fMainForm = std::make_unique<THostMainForm>(platform::TIntfPtr<platform::IAppServer>(fServer.get()));
  fApplicationObject.SetMainWindow(fMainForm.get());
  fApplicationObject.SetMainForm(static_cast<IDirectoryAccess*>(fMainForm.get()));
  fMainForm->LoadCardList();

  // Plug-ins are loaded only after the application object has its main window and main form.
  fManager = std::make_unique<platform::TPlugInManager>(&fApplicationObject);
  for (const QString& dir : fOptions.PluginDirs) {
    // A missing folder is recorded as an error instead of raising, so the remaining folders and
    // files still load.
    if (QFileInfo(dir).isDir()) fLoadErrors << fManager->LoadFolder(dir);
    else fLoadErrors << QStringLiteral("Нет папки модулей \"%1\"").arg(dir);
  }
  for (const QString& file : fOptions.PluginFiles) {
    // A single file that fails is recorded and skipped; the rest still load.
    try {
      fManager->LoadPlugin(file);
    } catch (const std::exception& e) {
      fLoadErrors << platform::ExceptionMessage(e);
    }
  }
  // Commands are added once, after every plug-in has been loaded.
  fMainForm->AddPluginCommands(*fManager);
}

void THostApplication::Report(const QString& text) {
  // A run that takes pictures ends by itself: what went wrong is told when
  // it ends, and its status is 1. Otherwise the user reads it in a box.
  if (!fOptions.Screenshot.isEmpty()) fFailures << text;
  else fApplicationObject.MessageBox(platform::TMsgKind::Warning, text);
}

void THostApplication::Show() {
  fMainForm->show();
  // The screenshot timer is started before the others, but its 2.5 s delay makes it fire after
  // them.
  if (!fOptions.Screenshot.isEmpty()) TakeScreenshots();
  if (!fLoadErrors.isEmpty()) {
    // With a zero delay the reports come after the window is shown and the event loop is running;
    // tying the timer to the form drops it if the form is gone.
    QTimer::singleShot(0, fMainForm.get(), [this] {
      for (const QString& error : fLoadErrors) Report(error);
    });
  }
  if (!fOptions.RunCommand.isEmpty()) {
    // After 300 ms the command runs; its exceptions go to the application object instead of
    // escaping the event loop.
    QTimer::singleShot(300, fMainForm.get(), [this] {
      try {
        if (!fManager->ExecuteCommand(fOptions.RunCommand))
          Report(QStringLiteral("Команда %1 не найдена").arg(fOptions.RunCommand));
      } catch (const std::exception& e) {
        fApplicationObject.HandleException(e);
      }
    });
  }
}

void THostApplication::TakeScreenshots() {
  QTimer::singleShot(2500, fMainForm.get(), [this] {
    auto save = [this](QWidget* widget, const QString& file) {
      const QString reason = SavePicture(widget, file);
      if (!reason.isEmpty()) fFailures << QStringLiteral("Не удалось сохранить снимок окна в \"%1\": %2").arg(file, reason);
    };
    save(fMainForm.get(), fOptions.Screenshot);
    const QFileInfo info(fOptions.Screenshot);
    // A dialog left open is saved beside the main picture: "/tmp/shot.png" gives
    // "/tmp/shot-dialog.png".
    const QString dialogShot = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-dialog.png");
    QWidget* modal = QApplication::activeModalWidget();
    if (modal) {
      save(modal, dialogShot);
      // The dialog is closed so its own event loop ends and the exit below can take effect.
      modal->close();
    }
    // Load errors and command failures have already gone to fFailures through Report, so they
    // count here too.
    const int status = fFailures.isEmpty() ? 0 : 1;
    // After 200 ms more, all windows are closed and the program exits with 0, or with 1 when
    // anything failed.
    QTimer::singleShot(200, qApp, [status] {
      QApplication::closeAllWindows();
      QCoreApplication::exit(status);
    });
  });
}

}  // namespace host
