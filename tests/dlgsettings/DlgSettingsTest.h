#pragma once
// Shared parts of the dialog settings tests: a Wine prefix of the test's own
// (a real system.reg and the user's local application data folder), a
// settings file, the host lists from the real host database and the DPU
// database, and a personal directory that hands the dialog the host server.

#include "hostintf/uDirectoryIntf.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/controls/Controls.h"
#include "platform/core/Exceptions.h"
#include "platform/settings/IniFile.h"
#include "host/HostDirectories.h"
#include "plugin/frmExportDataToDPU.h"
#include "tests/support/DpuDbFixture.h"
#include "tests/support/HostDbFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// Readable texts in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace dlgsettings {

inline const QString kSection = QStringLiteral("DPU_EXPORT");
inline const QString kNotInstalled =
    QStringLiteral("Скорее всего на вашем компьютере не установлена программа ДПУ версии 3.0");
inline const QString kInProgramFiles = QStringLiteral(
    "Скоорее всего программа ДПУ установлена в Program Files.\n"
    "Рекомендуется установить ее в другой каталог,\n"
    "т.к. могут возникнуть проблемы с экспортом данных");
inline const QString kProduct1 = QStringLiteral("{888B9802-4FDC-48C9-AB3C-3706F3D0700E}");
inline const QString kProduct2 = QStringLiteral("{70A72FDE-33F3-4B6D-B4ED-32BA66E01511}");

inline void EnsureQtApplication() {
  if (QApplication::instance()) return;
  // Test discovery runs the binary without CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "test_dlgsettings";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

// The host's personal directory as far as the dialog uses it: the server
// (none stands for a host without a connection); it offers no views.
class TServerDirectory : public host::TPersonalDirectory {
 public:
  explicit TServerDirectory(platform::TIntfPtr<IHostRemoteServer> server) : TPersonalDirectory(std::move(server)) {}
  platform::TIntfPtr<IDirectoryView> OpenDirectoryView(int) override {
    throw platform::Exception(QStringLiteral("no views here"));
  }
};

// One registry value line of system.reg.
struct TRegValue {
  QString Name;
  QString Data;  // as written after "=", e.g. "\"C:\\\\vvod\"" or "dword:00000001"
};

// A quoted system.reg text: backslashes and quotes escaped.
inline QString RegText(const QString& s) {
  QString e = s;
  e.replace('\\', QStringLiteral("\\\\"));
  e.replace('"', QStringLiteral("\\\""));
  return '"' + e + '"';
}

class SettingsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    EnsureQtApplication();
    fHost = new testsupport::THostDbFixture();
  }
  static void TearDownTestSuite() {
    delete fHost;
    fHost = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(fDir.isValid());
    fOldPrefix = qgetenv("WINEPREFIX");
    fHadPrefix = qEnvironmentVariableIsSet("WINEPREFIX");
    qputenv("WINEPREFIX", Prefix().toUtf8());
    QDir().mkpath(LocalAppData());
    QDir().mkpath(Prefix() + QStringLiteral("/drive_c/Program Files"));
    app.SetDefaultAnswer(false);
  }
  void TearDown() override {
    if (fHadPrefix)
      qputenv("WINEPREFIX", fOldPrefix);
    else
      qunsetenv("WINEPREFIX");
  }

  QString Prefix() const { return fDir.filePath(QStringLiteral("prefix")); }
  QString LocalAppData() const {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = QFileInfo(QDir::homePath()).fileName();
    return Prefix() + QStringLiteral("/drive_c/users/") + user + QStringLiteral("/AppData/Local");
  }
  QString IniPath() const { return fDir.filePath(QStringLiteral("host.ini")); }

  // Writes system.reg with the uninstall keys given (product code -> values),
  // in the layout of a 64-bit prefix (the 32-bit view under Wow6432Node).
  void WriteRegistry(const QList<QPair<QString, QList<TRegValue>>>& keys) {
    QFile f(Prefix() + QStringLiteral("/system.reg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QString text = QStringLiteral("WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n");
    for (const auto& [code, values] : keys) {
      text += QStringLiteral("[Software\\\\Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\%1] "
                             "1700000000\n#time=1d9e5c3a2b4f6e0\n")
                  .arg(code);
      for (const TRegValue& v : values) text += RegText(v.Name) + '=' + v.Data + '\n';
      text += '\n';
    }
    f.write(text.toUtf8());
  }
  // An installed DPU program under the given product code.
  void WriteInstalled(const QString& code, const QString& installLocation) {
    WriteRegistry({{code, {{QStringLiteral("DisplayName"), RegText(QStringLiteral("ДПУ"))},
                           {QStringLiteral("InstallLocation"), RegText(installLocation)}}}});
  }

  // Writes the settings file as text (UTF-8).
  void WriteIni(const QString& text) {
    QFile f(IniPath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
  }
  QString Saved(const QString& key, const QString& def = QStringLiteral("<absent>")) const {
    return platform::TIniFile(IniPath()).ReadString(kSection, key, def);
  }

  // A DPU database (the demo organisation, or none) at folder/data.db.
  static void MakeDpuDatabase(const QString& folder, bool withOrganization = true) {
    QDir().mkpath(folder);
    if (withOrganization)
      hostdata::CreateDemoDpuDatabase(folder + QStringLiteral("/data.db"));
    else
      hostdata::CreateDpuDatabase(folder + QStringLiteral("/data.db"));
  }

  std::unique_ptr<TExportDataToDPUFrm> MakeDialog(platform::TIntfPtr<IHostRemoteServer> server) {
    auto dlg = std::make_unique<TExportDataToDPUFrm>();
    dlg->SetIniFileName(IniPath());
    dlg->SetPersonalDirectory(platform::TIntfPtr<IPersonalDirectory>(new TServerDirectory(std::move(server))));
    return dlg;
  }
  std::unique_ptr<TExportDataToDPUFrm> MakeDialog() { return MakeDialog(fHost->AppServer()); }
  // Creates and shows a dialog (showing runs at once).
  std::unique_ptr<TExportDataToDPUFrm> Show() {
    auto dlg = MakeDialog();
    dlg->show();
    return dlg;
  }

  static QList<int> Ticked(platform::TCheckComboBox* list) {
    QList<int> ids;
    for (int i = 0; i < list->Count(); ++i)
      if (list->Checked(i)) ids << list->ItemTag(i);
    return ids;
  }
  static void Tick(platform::TCheckComboBox* list, std::initializer_list<int> ids) {
    for (int id : ids) list->SetChecked(list->IndexOfTag(id), true);
  }

  static testsupport::THostDbFixture* fHost;
  QTemporaryDir fDir;
  QByteArray fOldPrefix;
  bool fHadPrefix = false;
  platform::TScriptedApplicationObject app;
  platform::TScopedApplication scope{&app};
};

// With a DPU database (the demo organisation) in the folder fFolder.
class WithDatabaseTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    fFolder = fDir.filePath(QStringLiteral("dpu"));
    MakeDpuDatabase(fFolder);
  }
  QString fFolder;
};

}  // namespace dlgsettings
