#pragma once
// The ПУ-1 package generators: one package per organisation and day
// (alias "ПУ1 - <date>"), filled by the record generator of the chosen kind.

#include "generator/uPackageGenerator.h"
#include "generator/uRecordsGenerator.h"

#include <cstdint>

class TPU1PackageGenerator : public TAbstractPackageGenerator {
 public:
  using TAbstractPackageGenerator::TAbstractPackageGenerator;

 protected:
  QString GetTypeName() override;
  QString GetAlias() override;
  QString GetPackageKind() override;
  bool GenerateRecords() override;
  void BeforeGenerate() override;
  void BeforeGenerateRecords() override;
  bool UsesPreviousPackage() override;
  virtual TRecordsGeneratorClass GetRecordGeneratorClass() = 0;
};

class TRegisterGenerator : public TPU1PackageGenerator {
 public:
  using TPU1PackageGenerator::TPU1PackageGenerator;

 protected:
  TRecordsGeneratorClass GetRecordGeneratorClass() override;
};

class TChangeGenerator : public TPU1PackageGenerator {
 public:
  using TPU1PackageGenerator::TPU1PackageGenerator;

 protected:
  TRecordsGeneratorClass GetRecordGeneratorClass() override;
};

class TRestoreGenerator : public TPU1PackageGenerator {
 public:
  using TPU1PackageGenerator::TPU1PackageGenerator;

 protected:
  TRecordsGeneratorClass GetRecordGeneratorClass() override;
};

// Kind 0: registration, 1: change of personal data, 2: restoration of the
// certificate. Any other kind: an empty result (run nothing).
platform::TIntfPtr<IPackageGenerator> CreatePU1Generator(uint8_t Kind, platform::TDpuConnection* Connection,
                                                         const platform::TIntfPtr<platform::IAppServer>& RemoteServer,
                                                         const TOrganization* Organization);
