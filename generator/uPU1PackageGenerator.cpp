/*
 * Implements the ПУ-1 package generators. The shared base sets the package kind "FIRST_PU" and an
 * alias built from the package date, uses no previous package, and runs one record generator whose
 * class each subclass supplies. CreatePU1Generator picks the subclass from a kind number.
 */
#include "generator/uPU1PackageGenerator.h"

#include "generator/uPU1RecordGenerator.h"
#include "platform/core/DateTime.h"

using namespace platform;

QString TPU1PackageGenerator::GetTypeName() { return QStringLiteral("null"); }

QString TPU1PackageGenerator::GetAlias() { return QStringLiteral("ПУ1 - %1").arg(FormatShortDate(PackageToday())); }

QString TPU1PackageGenerator::GetPackageKind() { return QStringLiteral("FIRST_PU"); }

bool TPU1PackageGenerator::GenerateRecords() {
  const TRecordsGeneratorClass cls = GetRecordGeneratorClass();
  // The class is a factory function; it gives the record generator this package's connection,
  // remote server and progress.
  std::unique_ptr<TRecordsGenerator> generator = cls(fConnection, fRemoteServer, fProgress);
  // Prepare runs before the package id, ids and extra filter are handed over, and Generate then
  // fills the package.
  generator->Prepare();
  generator->SetPackageId(fPackageId);
  generator->SetIds(fIds);
  generator->SetExtraFilter(fExtraFilter);
  generator->Generate();
  // Always true; a failure comes out of Generate as an exception.
  return true;
}

void TPU1PackageGenerator::BeforeGenerate() {}

// Nothing calls it for ПУ-1.
void TPU1PackageGenerator::BeforeGenerateRecords() {}

bool TPU1PackageGenerator::UsesPreviousPackage() { return false; }

TRecordsGeneratorClass TRegisterGenerator::GetRecordGeneratorClass() {
  return &RecordsGeneratorOf<TRegisterRecordGenerator>;
}
TRecordsGeneratorClass TChangeGenerator::GetRecordGeneratorClass() { return &RecordsGeneratorOf<TChangeRecordGenerator>; }
TRecordsGeneratorClass TRestoreGenerator::GetRecordGeneratorClass() {
  return &RecordsGeneratorOf<TRestoreRecordGenerator>;
}

TIntfPtr<IPackageGenerator> CreatePU1Generator(uint8_t Kind, TDpuConnection* Connection,
                                               const TIntfPtr<IAppServer>& RemoteServer,
                                               const TOrganization* Organization) {
  switch (Kind) {
    case 0:
      return TIntfPtr<IPackageGenerator>(new TRegisterGenerator(Connection, RemoteServer, Organization));
    case 1:
      return TIntfPtr<IPackageGenerator>(new TChangeGenerator(Connection, RemoteServer, Organization));
    case 2:
      return TIntfPtr<IPackageGenerator>(new TRestoreGenerator(Connection, RemoteServer, Organization));
    default:
      return nullptr;
  }
}
