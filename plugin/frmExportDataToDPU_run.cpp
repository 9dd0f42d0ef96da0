// The export dialog's host server version gate (Timer1Timer) and its run
// (btnRunClick): input checks, what the run gathers from the host, the
// organisation, the package generator of the chosen form with its options,
// the outcome and the actions after an export.

#include "plugin/frmExportDataToDPU.h"

#include "generator/uPU1PackageGenerator.h"
#include "generator/uPU2PackageGenerator.h"
#include "generator/uPackageGenerator.h"
#include "platform/app/Application.h"
#include "platform/controls/Controls.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Text.h"
#include "platform/core/Variant.h"
#include "platform/shell/Shell.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTimer>
#include <memory>

using namespace platform;

std::function<void(const QString&, const QString&)> TExportDataToDPUFrm::StartProgram =
    [](const QString& file, const QString& workingDir) { OpenProgramFile(file, workingDir); };

namespace {

// The version that a server which cannot be asked counts as.
const QString kFallbackVersion = QStringLiteral("3.12.30.0");
const QString kRequiredVersion = QStringLiteral("3.16.00.00");
constexpr int kRequiredVersionNumber = 3160000;

const QString kReportFile = QStringLiteral("dpureport.fr3");

// The number of a version text: each part whose value is below 10 gets a "0"
// in front of its text as written, the parts are joined and read as a
// decimal number. EConvertError naming the text that failed to convert.
int VersionNumber(const QString& version) {
  QString numberText;
  for (const QString& part : SplitCommaText(QString(version).replace(QLatin1Char('.'), QLatin1Char(',')))) {
    const int value = StrToInt(part);
    numberText += value < 10 ? QStringLiteral("0") + part : part;
  }
  return StrToInt(numberText);
}

// The server's version text, or the fallback when it cannot be asked.
QString AskServerVersion(const TIntfPtr<IPersonalDirectory>& directory) {
  try {
    if (!directory) return kFallbackVersion;
    const TIntfPtr<IHostRemoteServer> server = directory->GetRemoteServer();
    if (!server) return kFallbackVersion;
    QVariantList args{QString()};
    server->Invoke(QStringLiteral("GetServerVersion"), args);
    return VarToStr(args.value(0));
  } catch (...) {
    return kFallbackVersion;
  }
}

// A date of the period; an empty edit cannot be converted.
TDateTime PeriodDate(const TDateEdit* edit) {
  const QDate date = edit->Date();
  if (!date.isValid())
    throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(edit->Text()));
  return DateToDateTime(date);
}

// The value of a list of fixed items as an integer.
int ItemValueToInt(const QVariant& value) {
  if (VarIsClear(value))
    throw EConvertError(QStringLiteral("Could not convert variant of type (%1) into type (Integer)")
                            .arg(VarIsNull(value) ? QStringLiteral("Null") : QStringLiteral("Empty")));
  bool ok = false;
  const int result = value.toInt(&ok);
  if (!ok) return StrToInt(value.toString());
  return result;
}

// Selected keys that hold no key at all.
bool NoKeys(const QVariant& keys) {
  if (VarIsClear(keys)) return true;
  return VarIsArray(keys) && keys.toList().isEmpty();
}

// Enables the run and close buttons again however the run ends.
class TButtonsGuard {
 public:
  TButtonsGuard(QPushButton* run, QPushButton* close) : fRun(run), fClose(close) {
    fRun->setEnabled(false);
    fClose->setEnabled(false);
  }
  ~TButtonsGuard() {
    fRun->setEnabled(true);
    fClose->setEnabled(true);
  }
  TButtonsGuard(const TButtonsGuard&) = delete;
  TButtonsGuard& operator=(const TButtonsGuard&) = delete;

 private:
  QPushButton* fRun;
  QPushButton* fClose;
};

}  // namespace

// --- host server version gate --------------------------------------------------

void TExportDataToDPUFrm::Timer1Timer() {
  Timer1->stop();
  const QString version = AskServerVersion(fPersonalDirectory);
  if (VersionNumber(version) >= kRequiredVersionNumber) {
    btnRun->setEnabled(true);
    return;
  }
  ShowError(QStringLiteral("Экспорт данных может работать с версией %1 и старше").arg(kRequiredVersion) +
            QStringLiteral("\nВаша версия программы - ") + version +
            QStringLiteral("\nНеобходимо обновить как минимум до %1").arg(kRequiredVersion));
  reject();
}

// --- run -------------------------------------------------------------------------

void TExportDataToDPUFrm::btnRunClick() {
  // Input checks: none of them changes anything.
  if (VarIsClear(OrganizationLookup->Value())) throw Exception(QStringLiteral("Выберите организацию!"));
  if (rbCustom->isChecked() && NoKeys(fSelectedDivisions)) {
    ShowWarning(QStringLiteral("Выберите подразделения!"));
    Abort();
  }
  if (!FileExists(ExportPath->text() + QStringLiteral("\\data.db")))
    throw Exception(QStringLiteral("Скорее всего неверно указан каталог для экспорта!"));
  if (!eIncludeHire->isChecked() && !eIncludeDismiss->isChecked() && !eIncludeMovement->isChecked()) {
    ShowWarning(QStringLiteral("Выберите кого включать в экспорт: принятых, уволенных, перемещения!"));
    Abort();
  }
  const bool pu1 = rbCreate->isChecked();
  const bool pu2 = !pu1 && rbChange->isChecked();
  if (!pu1 && !pu2) {
    ShowWarning(QStringLiteral("Выберите режим экспорта: анкеты (ПУ-1) или сведения о приеме, увольнении, "
                               "перемещении (ПУ-2)!"));
    Abort();
  }
  if (pu1 && (eKind->currentIndex() < 0 || eKind->currentIndex() > 2))
    throw Exception(QStringLiteral("Выберите вид анкет ПУ-1!"));
  if (!fPersonalDirectory)
    throw Exception(QStringLiteral("Программа не предоставила справочник сотрудников.\n"
                                   "Экспорт данных в ДПУ невозможен."));

  // The persons selected in the host's card list.
  QVariant cardKeys;
  if (fDirectoryAccess) {
    const TIntfRef cardList = fDirectoryAccess->GetActiveCardList();
    TIntfPtr<IDirectoryView> view;
    if (cardList && Supports(cardList.get(), view)) view->GetSelectedKeys(cardKeys);
  }

  // The report template.
  const TIntfPtr<IHostRemoteServer> server = fPersonalDirectory->GetRemoteServer();
  if (!server)
    throw Exception(QStringLiteral("Нет соединения с сервером приложений.\nЭкспорт данных в ДПУ невозможен."));
  QVariantList reportArgs{kReportFile, QVariant()};
  server->Invoke(QStringLiteral("GetReportFile"), reportArgs);
  const QVariant reportTemplate = reportArgs.value(1);

  // Outlives the organisation: released when the handler ends, after the
  // outcome message and the actions that follow it.
  TIntfPtr<IPackageGenerator> generator;
  bool result = false;
  {
    TButtonsGuard buttons(btnRun, btnClose);

    const QVariant organizationId = OrganizationLookup->Value();
    if (!Organization.Locate(QStringLiteral("id"), {organizationId}))
      throw Exception(QStringLiteral("Организация не найдена в базе данных ДПУ.\nВыберите организацию!"));
    const auto organization = std::make_unique<TOrganization>(
        Organization.FieldByName(QStringLiteral("id"))->AsInteger(),
        Organization.FieldByName(QStringLiteral("unp_tax"))->AsString(),
        Organization.FieldByName(QStringLiteral("unp_fond"))->AsString());

    if (pu1) {
      generator = CreatePU1Generator(static_cast<uint8_t>(eKind->currentIndex()), &DpuConnection, server,
                                     organization.get());
      if (!generator) throw Exception(QStringLiteral("Выберите вид анкет ПУ-1!"));
      result = generator->SetExtraFilter(fPU1Filter)->GenerateForIds(cardKeys);
    } else {
      generator = TIntfPtr<IPackageGenerator>(new TPU2PackageGenerator(&DpuConnection, server, organization.get()));
      // Read before the first option is handed over.
      const int year = StrToInt(eYear->text());
      const int quarter = cbQuarter->currentIndex() + 1;
      const TDateTime dateTo = PeriodDate(eTo);
      const TDateTime dateFrom = PeriodDate(eFrom);

      IPackageGenerator* g = generator.get();
      g = g->SetInternalWorkers(GetCheckedIds(InternalWorkers, QStringLiteral("-1")));
      g = g->SetExternalWorkers(GetCheckedIds(ExternalWorkers, QStringLiteral("-1")));
      g = g->SetGeneralPlace(GetCheckedIds(GeneralPlace, QStringLiteral("-1")));
      g = g->SetWorkerCategories(GetWorkerIds());
      g = g->SetProgress(TIntfPtr<IProgressIntf>(this));
      g = g->SetExtraFilter(fPU2Filter);
      g = g->SetExcludedOperations(GetCheckedIds(eExcludeOperations, QStringLiteral("-9876543")));
      g = g->SetShowEditor(eShowDpuEditor->isChecked());
      g = g->SetReportTemplate(reportTemplate);
      g = g->SetPositionOutput(ePostName->isChecked() ? 1 : 0);
      g = g->SetDivisionOutput(ItemValueToInt(eDivisionOutputType->Value()));
      g = g->SetDeleteExisting(eDeleteFromPU2->isChecked());
      g = g->SetIncludeHire(eIncludeHire->isChecked());
      g = g->SetIncludeDismiss(eIncludeDismiss->isChecked());
      g = g->SetIncludeMovement(eIncludeMovement->isChecked());
      g = g->SetInclude2019(false);
      g = g->SetDateFrom(dateFrom);
      g = g->SetDateTo(dateTo);
      result = g->Generate(!rbAll->isChecked(), fSelectedDivisions, year, quarter);
    }
  }

  ProgressBar->setVisible(false);
  if (!result) {
    ShowWarning(QStringLiteral("Экспорт прерван пользователем!"));
    return;
  }
  // Persons left out after errors: the run is not a plain success.
  if (const int skipped = generator->SkippedPersons(); skipped > 0)
    ShowWarning(QStringLiteral("Экспорт данных завершен с ошибками!\nНе выгружено сотрудников: ") +
                QString::number(skipped));
  else
    ShowInformation(QStringLiteral("Экспорт данных успешно завершен!"));
  if (eRunVvod->isChecked()) {
    const QString folder = ProgramPath->text();
    const QString exe = folder + QStringLiteral("\\dpu.exe");
    const QString bat = folder + QStringLiteral("\\run.bat");
    if (FileExists(exe))
      StartProgram(exe, folder);
    else if (FileExists(bat))
      StartProgram(bat, folder);
  }
  if (eCloseAfterExport->isChecked()) reject();
}
