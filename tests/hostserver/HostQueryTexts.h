#pragma once
// The export's host SELECT texts with their placeholders filled as the
// generator fills them, for running them on a host database.

#include "generator/uPU2Queries.h"

#include <QList>
#include <QPair>
#include <QString>

namespace hostqueries {

// Placeholders filled as the generator does: dates quoted, the rest bare.
struct TOptions {
  QString from = QStringLiteral("01.04.2025"), to = QStringLiteral("30.06.2025");
  QString assignmentFrom = QStringLiteral("01.04.2025"), assignmentTo = QStringLiteral("31.03.2025");
  QString generalPlace = QStringLiteral("2201"), externalWorker = QStringLiteral("2203"),
          internalWorker = QStringLiteral("2202"), workers = QStringLiteral("1"),
          operations = QStringLiteral("-9876543");
  int positionOutput = 1, divisionOutput = 3, hire = 1, dismiss = 1, movement = 1;
};

inline QString Fill(QString sql, const TOptions& o) {
  const QList<QPair<QString, QString>> values = {
      {":FROM", "'" + o.from + "'"},
      {":TO", "'" + o.to + "'"},
      {":ASSIGNMENT_FROM", "'" + o.assignmentFrom + "'"},
      {":ASSIGNMENT_TO", "'" + o.assignmentTo + "'"},
      {":GENERAL_PLACE", o.generalPlace},
      {":EXTERNAL_WORKER", o.externalWorker},
      {":INTRERNAL_WORKER", o.internalWorker},
      {":WORKERS_IDS", o.workers},
      {":OPERATIONS", o.operations},
      {":POSITION_OUTPUT", QString::number(o.positionOutput)},
      {":DIVISION_OUTPUT", QString::number(o.divisionOutput)},
      {":INCLUDE_HIRE", QString::number(o.hire)},
      {":INCLUDE_DISMISS", QString::number(o.dismiss)},
      {":INCLUDE_MOVEMENT", QString::number(o.movement)},
  };
  for (const auto& [name, value] : values) sql.replace(name, value, Qt::CaseInsensitive);
  return sql;
}

// Option sets that reach every branch of the texts: the second quarter of
// 2025; the first with the sentinel id lists; no hires, dismissals or
// position names and another division mode; the July 2019 window.
inline QList<TOptions> Pu2OptionSets() {
  TOptions sentinels;
  sentinels.from = sentinels.assignmentFrom = QStringLiteral("01.01.2025");
  sentinels.to = QStringLiteral("31.03.2025");
  sentinels.assignmentTo = QStringLiteral("31.12.2024");
  sentinels.generalPlace = sentinels.externalWorker = sentinels.internalWorker = sentinels.workers =
      QStringLiteral("-1");
  TOptions noHire, include2019;
  noHire.hire = noHire.dismiss = 0;
  noHire.positionOutput = 0;
  noHire.divisionOutput = 6;
  include2019.assignmentFrom = include2019.assignmentTo = QStringLiteral("01.07.2019");
  return {TOptions(), sentinels, noHire, include2019};
}

// The five ПУ-2 texts with the alias that the division condition names.
struct TPu2Text {
  const char* name;
  QString sql;
  const char* alias;
};

inline QList<TPu2Text> Pu2Texts() {
  return {{"Main", pu2queries::MainSQL(), "ASSIGNMENT"},
          {"HireDismiss", pu2queries::HireDismissSQL(), "A"},
          {"PositionIds", pu2queries::PositionIdsSQL(), "ASSIGNMENT"},
          {"Position", pu2queries::PositionSQL(), "ASSIGNMENT"},
          {"Qualification", pu2queries::QualificationSQL(), "A"}};
}

// A text with the division condition and one more condition appended, as
// the generator appends the divisions and the extra filter.
inline QString WithDivisions(const QString& sql, const TPu2Text& text) {
  return sql + QStringLiteral(" AND (%1.ID_DIVISION IN (11,12))").arg(QLatin1String(text.alias)) +
         QStringLiteral(" AND P.SEX = 'М'");
}

}  // namespace hostqueries
