// The export dialog's preparation and its saved settings: the DPU folders
// (saved, or found through the installer's uninstall keys), the DPU database
// with its organisations, the five host check lists, the choices restored at
// showing and saved at destruction, and the two folder pickers.

#include "plugin/frmExportDataToDPU.h"

#include "platform/app/Application.h"
#include "platform/controls/Controls.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/registry/Registry.h"
#include "platform/settings/IniFile.h"
#include "platform/shell/Shell.h"
#include "platform/shell/WinePrefix.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSet>
#include <QTimer>

using namespace platform;

namespace {

const QString kSection = QStringLiteral("DPU_EXPORT");

const QString kNotInstalled = QStringLiteral("Скорее всего на вашем компьютере не установлена программа ДПУ версии 3.0");

const QString kInProgramFiles = QStringLiteral(
    "Скоорее всего программа ДПУ установлена в Program Files.\n"
    "Рекомендуется установить ее в другой каталог,\n"
    "т.к. могут возникнуть проблемы с экспортом данных");

// The installer product codes of the DPU program, newest first.
const QString kProductCodes[] = {
    QStringLiteral("{888B9802-4FDC-48C9-AB3C-3706F3D0700E}"),
    QStringLiteral("{70A72FDE-33F3-4B6D-B4ED-32BA66E01511}"),
};

const QString kUninstallKey = QStringLiteral("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\%1");

const QString kWorkKindsSql = QStringLiteral("SELECT ID, SENSE FROM OK_DIRECTORY WHERE ID_DIRECTORY = 22");
const QString kOperationsSql = QStringLiteral(
    "SELECT ID, NAME FROM OK_OPERATION WHERE IS_APPLY = 1 AND APPLY_TO = 0 AND IS_DISABLED = 0 ORDER BY 2");
const QString kPostCategoriesSql = QStringLiteral("SELECT ID, NAME FROM COM_KATEGORIES");
const QString kOrganizationSql = QStringLiteral("SELECT id, name, unp_tax, unp_fond FROM organization");

// The folder part of a file path, its trailing separator kept.
QString ExtractFilePath(const QString& path) {
  const int sep = qMax(path.lastIndexOf('\\'), path.lastIndexOf('/'));
  return path.left(sep + 1);
}

}  // namespace

// --- showing ---------------------------------------------------------------------

void TExportDataToDPUFrm::FormShow() {
  // 1. The two saved folders.
  QString savedDatabasePath;
  QString savedProgramPath;
  {
    const TIniFile ini(fIniFileName);
    savedDatabasePath = ini.ReadString(kSection, QStringLiteral("DatabasePath"), QString());
    savedProgramPath = ini.ReadString(kSection, QStringLiteral("ProgramPath"), QString());
  }

  // 2. The saved database folder when it still holds data.db, else the
  // installation the registry names.
  if (!savedDatabasePath.isEmpty() && FileExists(savedDatabasePath + QStringLiteral("\\data.db"))) {
    ExportPath->setText(savedDatabasePath);
    ProgramPath->setText(savedProgramPath);
  } else {
    DiscoverDpuInstallation();
  }
  fFoldersSettled = true;

  // 3. The DPU database and its organisations.
  ConnectDpuDatabase();

  // 4.-7. The check lists from the host. Each list is filled once; the query
  // is closed after each list, so every list runs it anew.
  cdsQuery.SetRemoteServer(fPersonalDirectory ? fPersonalDirectory->GetRemoteServer() : TIntfPtr<IAppServer>());
  cdsQuery.SetCommandText(kWorkKindsSql);
  FillCheckList(ExternalWorkers, &cdsQuery);
  FillCheckList(InternalWorkers, &cdsQuery);
  FillCheckList(GeneralPlace, &cdsQuery);
  cdsQuery.SetCommandText(kOperationsSql);
  FillCheckList(eExcludeOperations, &cdsQuery);
  cdsQuery.SetCommandText(kPostCategoriesSql);
  FillCheckList(eWorkers, &cdsQuery);

  // 8. The saved choices (the lists hold their items by now).
  RestoreChoices();

  // 9. The version gate.
  Timer1->start();
}

void TExportDataToDPUFrm::DiscoverDpuInstallation() {
  TRegistry registry;
  bool opened = false;
  for (const QString& code : kProductCodes) {
    if (registry.OpenKeyReadOnly(kUninstallKey.arg(code))) {
      opened = true;
      break;
    }
  }
  if (opened && registry.ValueExists(QStringLiteral("InstallLocation"))) {
    ProgramPath->setText(registry.ReadString(QStringLiteral("InstallLocation")));
    const QString localAppData = LocalAppDataFolder();
    QString candidate = localAppData + QStringLiteral("\\VirtualStore\\Program Files\\vvod\\data\\data.db");
    if (FileExists(candidate)) {
      // The program writes into Program Files, so Windows has redirected its
      // database into the user's virtual store.
      ShowInformation(kInProgramFiles);
    } else {
      candidate = localAppData + QStringLiteral("\\VirtualStore\\Program Files (x86)\\vvod\\data\\data.db");
      if (FileExists(candidate)) {
        ShowInformation(kInProgramFiles);
      } else {
        candidate = ProgramPath->text() + QStringLiteral("\\data\\data.db");
      }
    }
    ExportPath->setText(ExtractFilePath(candidate));
  } else {
    ShowError(kNotInstalled);
  }
  registry.CloseKey();
}

void TExportDataToDPUFrm::ConnectDpuDatabase() {
  Organization.Close();
  DpuConnection.Close();
  DpuConnection.SetDatabase(NativePath(ExportPath->text() + QStringLiteral("\\data.db")));
  try {
    DpuConnection.Open();
    TDpuQuery query(&DpuConnection);
    query.SetSQL(kOrganizationSql);
    query.Open();
    Organization.LoadFromPacket(query.Packet());
    query.Close();
    if (Organization.RecordCount() == 1) {
      Organization.First();
      OrganizationLookup->SetValue(Organization.FieldByName(QStringLiteral("id"))->Value());
    }
  } catch (const std::exception& e) {
    Organization.Close();
    ShowError(kNotInstalled + QStringLiteral("\n") + ExceptionMessage(e));
  }
}

void TExportDataToDPUFrm::RefreshButtonClick() { ConnectDpuDatabase(); }

// --- check lists -----------------------------------------------------------------

void TExportDataToDPUFrm::FillCheckList(TCheckComboBox* List, TClientDataSet* Query) {
  Query->Open();
  try {
    for (Query->First(); !Query->Eof(); Query->Next())
      List->AddItem(Query->Field(1)->AsString(), Query->Field(0)->AsInteger());
  } catch (...) {
    Query->Close();
    throw;
  }
  Query->Close();
}

QString TExportDataToDPUFrm::GetCheckedIds(TCheckComboBox* List, const QString& Default) {
  QStringList ids;
  for (int i = 0; i < List->Count(); ++i)
    if (List->Checked(i)) ids << QString::number(List->ItemTag(i));
  return ids.isEmpty() ? Default : ids.join(QStringLiteral(", "));
}

void TExportDataToDPUFrm::SetCheckedIds(TCheckComboBox* List, const QString& Text) {
  if (Text.isEmpty()) return;
  const QStringList parts = SplitCommaText(Text);
  const QSet<QString> named(parts.begin(), parts.end());
  for (int i = 0; i < List->Count(); ++i)
    if (named.contains(QString::number(List->ItemTag(i)))) List->SetChecked(i, true);
}

QString TExportDataToDPUFrm::GetWorkerIds() { return GetCheckedIds(eWorkers, QStringLiteral("-1")); }

void TExportDataToDPUFrm::SetWorkerIds(const QString& Text) { SetCheckedIds(eWorkers, Text); }

// --- saved choices -----------------------------------------------------------------

void TExportDataToDPUFrm::RestoreChoices() {
  const TIniFile ini(fIniFileName);
  eRunVvod->setChecked(ini.ReadBool(kSection, QStringLiteral("Run"), true));
  eCloseAfterExport->setChecked(ini.ReadBool(kSection, QStringLiteral("Close"), true));
  fPU1Filter = ini.ReadString(kSection, QStringLiteral("PU1 FILTER"), QString());
  fPU2Filter = ini.ReadString(kSection, QStringLiteral("PU2 FILTER"), QString());
  // Checking a mode button runs the mode switch and unchecks the other one;
  // so CHANGE=1 wins over CREATE, and both 0 leave neither checked.
  SetRadioChecked(rbCreate, ini.ReadBool(kSection, QStringLiteral("CREATE"), false));
  SetRadioChecked(rbChange, ini.ReadBool(kSection, QStringLiteral("CHANGE"), true));
  SetCheckedIds(ExternalWorkers, ini.ReadString(kSection, QStringLiteral("EXTERNAL_ID"), QString()));
  SetCheckedIds(InternalWorkers, ini.ReadString(kSection, QStringLiteral("INTERNAL_ID"), QString()));
  SetCheckedIds(GeneralPlace, ini.ReadString(kSection, QStringLiteral("GENERAL_ID"), QString()));
  SetCheckedIds(eExcludeOperations, ini.ReadString(kSection, QStringLiteral("EXCLUDE_OPERATIONS"), QString()));
  SetWorkerIds(ini.ReadString(kSection, QStringLiteral("WORKERS"), QString()));
  eShowDpuEditor->setChecked(ini.ReadBool(kSection, QStringLiteral("SHOW EDITOR"), true));
  eDeleteFromPU2->setChecked(ini.ReadBool(kSection, QStringLiteral("DELETE_PU"), false));
  ePostName->setChecked(ini.ReadBool(kSection, QStringLiteral("POST_OUTPUT"), true));
  eDivisionOutputType->SetValue(ini.ReadInteger(kSection, QStringLiteral("DIV_OUTPUT"), 1));
  fChoicesRestored = true;
}

// --- destruction -------------------------------------------------------------------

void TExportDataToDPUFrm::FormDestroy() { SaveChoices(); }

void TExportDataToDPUFrm::SaveChoices() {
  // A dialog that was never shown, or whose showing stopped before its
  // folders or choices were in place, holds nothing worth saving: the saved
  // values stay as they are.
  if (!fFoldersSettled && !fChoicesRestored) return;
  // All keys reach the file in one save: after an error none of them is
  // written and the file is as it was.
  TIniFile ini(fIniFileName);
  ini.BeginUpdate();
  if (fFoldersSettled) {
    ini.WriteString(kSection, QStringLiteral("DatabasePath"), ExportPath->text());
    ini.WriteString(kSection, QStringLiteral("ProgramPath"), ProgramPath->text());
  }
  if (fChoicesRestored) {
    ini.WriteBool(kSection, QStringLiteral("Run"), eRunVvod->isChecked());
    ini.WriteBool(kSection, QStringLiteral("Close"), eCloseAfterExport->isChecked());
    ini.WriteBool(kSection, QStringLiteral("SHOW EDITOR"), eShowDpuEditor->isChecked());
    ini.WriteString(kSection, QStringLiteral("GENERAL_ID"), GetCheckedIds(GeneralPlace, QString()));
    ini.WriteString(kSection, QStringLiteral("EXTERNAL_ID"), GetCheckedIds(ExternalWorkers, QString()));
    ini.WriteString(kSection, QStringLiteral("INTERNAL_ID"), GetCheckedIds(InternalWorkers, QString()));
    ini.WriteString(kSection, QStringLiteral("WORKERS"), GetWorkerIds());
    ini.WriteString(kSection, QStringLiteral("EXCLUDE_OPERATIONS"), GetCheckedIds(eExcludeOperations, QString()));
    ini.WriteBool(kSection, QStringLiteral("DELETE_PU"), eDeleteFromPU2->isChecked());
    ini.WriteBool(kSection, QStringLiteral("POST_OUTPUT"), ePostName->isChecked());
    // No division mode chosen (a saved value that no item has): the saved
    // value stays.
    const QVariant divisionOutput = eDivisionOutputType->Value();
    if (!VarIsClear(divisionOutput)) ini.WriteInteger(kSection, QStringLiteral("DIV_OUTPUT"), divisionOutput.toInt());
  }
  ini.UpdateFile();
}

// --- folder pickers ------------------------------------------------------------------

void TExportDataToDPUFrm::bProgramPathClick() {
  const QString folder = BrowseForFolder(this, QStringLiteral("Выберите директорию, где установлена программа ДПУ"));
  if (folder.isEmpty()) return;
  ProgramPath->setText(folder);
  fFoldersSettled = true;
}

void TExportDataToDPUFrm::bExportPathClick() {
  const QString folder = BrowseForFolder(this, QStringLiteral("Выберите директорию ДПУ"));
  if (folder.isEmpty()) return;
  ExportPath->setText(folder);
  fFoldersSettled = true;
}
