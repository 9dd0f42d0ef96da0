#pragma once
// The ПУ-2 package generator: package type "Исходная", kind "SECOND_PU", the
// alias of year, quarter, day and included kinds, the previous quarter's
// package, and the deletion of earlier packages with the same alias.

#include "generator/uPackageGenerator.h"

class TPU2PackageGenerator : public TAbstractPackageGenerator {
 public:
  using TAbstractPackageGenerator::TAbstractPackageGenerator;

 protected:
  QString GetTypeName() override;
  QString GetAlias() override;
  QString GetPackageKind() override;
  // Defined with the ПУ-2 record generator (uPU2GenerateRecords.cpp).
  bool GenerateRecords() override;
  void BeforeGenerate() override;
  void BeforeGenerateRecords() override;
  bool UsesPreviousPackage() override;
};
