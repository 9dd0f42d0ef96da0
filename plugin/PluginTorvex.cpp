#include "plugin/PluginTorvex.h"

#include "hostintf/uDirectoryIntf.h"
#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/fileversion/FileVersion.h"
#include "plugin/frmExportDataToDPU.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <memory>

namespace {

// <?xml version="1.0" encoding="windows-1251"?>
// <plugin>
//   <name>Export в ДПУ</name>
//   <type>CardListIndex</type>
//
// </plugin>
// stored as windows-1251 bytes, as its declaration says ("в" E2, "Д" C4,
// "П" CF, "У" D3), CR LF line ends, no line end after the last line.
constexpr char kDescriptor[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
    "<plugin>\r\n"
    "  <name>Export \xE2 \xC4\xCF\xD3</name>\r\n"
    "  <type>CardListIndex</type>\r\n"
    "  \r\n"
    "</plugin>";

const QString kNoDirectoryAccess = QStringLiteral(
    "Программа не предоставляет доступ к справочникам.\nЭкспорт данных в ДПУ невозможен.");
const QString kNoPersonalDirectory = QStringLiteral(
    "Программа не предоставила справочник сотрудников.\nЭкспорт данных в ДПУ невозможен.");

}  // namespace

TPluginTorvex::TPluginTorvex() {
  SetDescription(QStringLiteral("Export data to DPU"));
  SetPluginID(QStringLiteral("VarnelPlugin"));
  platform::TPluginCommand command;
  command.Name = QStringLiteral("DPUExport");
  command.Caption = QStringLiteral("Экспорт данных в ДПУ");
  command.ShortCut = 0;
  command.Data = CommandDescriptor();
  command.OnExecute = [this](platform::TPluginCommand* sender) { PluginTorvexCommands0Execute(sender); };
  Commands().append(command);
  OnDestroy = [this](platform::TPlugIn* sender) { JvPlugInDestroy(sender); };
}

TPluginTorvex::~TPluginTorvex() {
  // The destroy event needs this object's fields: fire it while they exist.
  DoDestroy();
}

QByteArray TPluginTorvex::CommandDescriptor() { return QByteArray(kDescriptor, sizeof(kDescriptor) - 1); }

QString TPluginTorvex::SettingsFileFor(const QString& executablePath) {
  const qsizetype nameStart = executablePath.lastIndexOf(QLatin1Char('/')) + 1;
  const qsizetype dot = executablePath.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot >= nameStart ? executablePath.left(dot) : executablePath;
  return stem + QStringLiteral(".ini");
}

bool TPluginTorvex::Initialize(platform::TPlugInManager* manager, platform::TApplicationObject* hostApplication,
                               const QString& fileName) {
  return AttachHost(manager, hostApplication, fileName);
}

bool TPluginTorvex::AttachHost(platform::TPlugInManager* manager, platform::TApplicationObject* hostApplication,
                               const QString& fileName) {
  if (!fApplicationSwapped) {
    fSavedApplication = platform::SetApplication(hostApplication);
    fApplicationSwapped = true;
  } else {
    platform::SetApplication(hostApplication);
  }
  // The plug-in's message boxes and Qt's dialogs live in the host's process:
  // a host whose Qt texts or default locale are not Russian gets them from
  // the plug-in.
  if (!fQtTranslation) fQtTranslation = std::make_unique<platform::TQtTranslation>();
  if (!fRussianLocale) fRussianLocale = std::make_unique<platform::TRussianLocale>();
  if (const auto version = platform::ReadFileVersion(fileName)) fVersionText = version->ToString();
  return platform::TPlugIn::Initialize(manager, hostApplication, fileName);
}

void TPluginTorvex::JvPlugInDestroy(platform::TPlugIn*) {
  fRussianLocale.reset();
  fQtTranslation.reset();
  if (fApplicationSwapped) {
    platform::SetApplication(fSavedApplication);
    fApplicationSwapped = false;
  }
}

void TPluginTorvex::PluginTorvexCommands0Execute(platform::TPluginCommand*) {
  platform::TIntfPtr<IDirectoryAccess> directoryAccess;
  platform::TIntfPtr<IPersonalDirectory> personalDirectory;

  platform::TApplicationObject* host = HostApplication();
  platform::IInterface* mainForm = host ? host->MainForm() : nullptr;
  if (mainForm && platform::Supports(mainForm, directoryAccess)) {
    const TIntfRef directory = directoryAccess->GetPersonalDirectory();
    personalDirectory = platform::IntfCast<IPersonalDirectory>(directory.get());
  }
  // The dialog works with both references from its first showing on.
  if (!directoryAccess) {
    platform::ShowError(kNoDirectoryAccess);
    return;
  }
  if (!personalDirectory) {
    platform::ShowError(kNoPersonalDirectory);
    return;
  }

  auto dialog = std::make_unique<TExportDataToDPUFrm>();
  struct TReleaseReferences {
    TExportDataToDPUFrm* Dialog;
    ~TReleaseReferences() {
      Dialog->SetDirectoryAccess(nullptr);
      Dialog->SetPersonalDirectory(nullptr);
    }
  } release{dialog.get()};

  dialog->setWindowTitle(dialog->windowTitle() + QStringLiteral("  [ v.") + fVersionText + QStringLiteral(" ]"));
  dialog->SetDirectoryAccess(directoryAccess);
  dialog->SetPersonalDirectory(personalDirectory);
  dialog->SetIniFileName(SettingsFileFor(QCoreApplication::applicationFilePath()));
  dialog->exec();
}
