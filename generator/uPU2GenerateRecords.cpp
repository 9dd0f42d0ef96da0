// The ПУ-2 record step of the package generator: makes the ПУ-2 record
// generator, hands it the run's options, loads and normalises the host data,
// shows the review form when asked, and writes the persons.

#include "generator/uPU2PackageGenerator.h"
#include "generator/uDateWordFunc.h"
#include "generator/uPU2RecordGenerator.h"

namespace {

QString FlagText(bool Value) { return ChooseVariant(Value, QStringLiteral("1"), QStringLiteral("0")).toString(); }

}  // namespace

bool TPU2PackageGenerator::GenerateRecords() {
  BeforeGenerateRecords();
  // Freed on every way out, by a return or by an error.
  auto records = CreateRecordsGenerator<TPU2Section2RecordGenerator>(fConnection, fRemoteServer, fProgress);

  records->SetPackageId(fPackageId);
  records->SetPrevPackageId(fPrevPackageId);
  records->SetYear(fYear);
  records->SetQuarter(fQuarter);
  records->SetFilterByDivisions(fFilterByDivisions);
  records->SetExtraFilter(fExtraFilter);
  records->SetIds(fIds);
  records->SetInternalWorkers(fInternalWorkers);
  records->SetExternalWorkers(fExternalWorkers);
  records->SetGeneralPlace(fGeneralPlace);
  records->SetWorkerCategories(fWorkerCategories);
  records->SetExcludedOperations(fExcludedOperations);
  records->SetPositionOutput(fPositionOutput);
  records->SetDivisionOutput(fDivisionOutput);
  records->SetInclude2019(fInclude2019);
  records->SetDateFrom(fDateFrom);
  records->SetDateTo(fDateTo);
  records->SetIncludeHire(FlagText(fIncludeHire));
  records->SetIncludeDismiss(FlagText(fIncludeDismiss));
  records->SetIncludeMovement(FlagText(fIncludeMovement));

  records->Prepare();
  records->Load();

  if (fShowEditor &&
      !ShowDpuEditor(records->Main(), records->HireDismiss(), records->Position(), records->Qualification(),
                     fReportTemplate))
    return false;

  records->Generate();
  fSkippedPersons = records->SkippedCount();
  return true;
}
