#pragma once
// The five host SELECT texts of a ПУ-2 run. Each is a fixed text of the
// program; TPU2CommonRecordGenerator::BuildSQL fills in its placeholders
// (":FROM", ":TO", ":ASSIGNMENT_FROM", ":ASSIGNMENT_TO", the id lists, the
// mode numbers and the include flags) and appends the division condition
// and the extra filter. Every text ends with the last condition of its outer
// WHERE clause, so what BuildSQL appends joins that clause.

#include <QString>

namespace pu2queries {

// Person list Main: one row per personal number and combination of names.
QString MainSQL();
// Hire and dismissal rows HireDismiss: one row per card group whose work
// began or ended in the period.
QString HireDismissSQL();
// Card list PositionIds: distinct card, post code, post and division.
QString PositionIdsSQL();
// Position rows Position: the assignments that the run takes.
QString PositionSQL();
// Qualification rows Qualification: qualifications given in the period.
QString QualificationSQL();

}  // namespace pu2queries
