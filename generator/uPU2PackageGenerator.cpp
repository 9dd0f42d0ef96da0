/*
 * Gives the ПУ-2 package its fixed type name and kind and an alias built from the year, the
 * quarter, the package day and the included kinds. When asked, it deletes earlier packages before
 * generating.
 */
#include "generator/uPU2PackageGenerator.h"

QString TPU2PackageGenerator::GetTypeName() { return QStringLiteral("Исходная"); }

QString TPU2PackageGenerator::GetAlias() {
  QString kinds;
  // Each chosen kind is appended with ", " between kinds, so hire and movement give "Прием,
  // Переводы" and no kind leaves the alias ending in "- ".
  if (fIncludeHire) kinds = JoinNonEmpty(kinds, QStringLiteral(", "), QStringLiteral("Прием"));
  if (fIncludeDismiss) kinds = JoinNonEmpty(kinds, QStringLiteral(", "), QStringLiteral("Увольнения"));
  if (fIncludeMovement) kinds = JoinNonEmpty(kinds, QStringLiteral(", "), QStringLiteral("Переводы"));
  return QStringLiteral("ПУ2 - %1 %2 (%3) - %4")
      .arg(QString::number(fYear), QString::number(fQuarter),
           PackageToday().toString(QStringLiteral("dd.MM.yyyy")), kinds);
}

QString TPU2PackageGenerator::GetPackageKind() { return QStringLiteral("SECOND_PU"); }

void TPU2PackageGenerator::BeforeGenerate() {
  if (fDeleteExisting) DeleteExistingPackages();
}

void TPU2PackageGenerator::BeforeGenerateRecords() {}

bool TPU2PackageGenerator::UsesPreviousPackage() { return true; }
