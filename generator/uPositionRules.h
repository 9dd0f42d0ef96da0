#pragma once
// Position code and subdivision name rules of the ПУ-2 section 2 records.
//
// Each rule rewrites one field of the current row of the position dataset it
// is given (edit, assign, post) and returns nothing. The record generator's
// methods of the same names call these. Errors of the dataset (a missing
// field, a refused edit or post) pass to the caller unchanged; a refused post
// leaves the row cancelled, not half-edited.

#include <QString>

namespace platform {
class TClientDataSet;
}

// Brings position_code of the current row into the form "0000-000-00-0-00":
// an empty code becomes "0000-000-00-0-00"; a 16-character code gets its
// first two Cyrillic and first two Latin placeholder letters (х/Х, x/X, any
// case) filled with the fill-in value; a shorter code is completed piece by
// piece (8: "-" + categories, then 11: "-" + fill-in value, then 13: "-00").
// The fill-in value is the class without the words "разряда", "разряд",
// "раз", "р" (any case) and trimmed when categories is "01", otherwise
// ok_qualification as it stands. The row is posted on every call.
void NormalizePositionCode(platform::TClientDataSet* DataSet);

// Division modes 3 and 4 (full names): turns SUBDIVISION_NAME of the current
// row from a "\" path into a ", " list; mode 4 also reverses the levels
// (innermost first) and trims them. Other modes leave the row untouched.
void FormatSubdivisionName(platform::TClientDataSet* DataSet, int DivisionOutput);

// Appends to Result the levels of Path (separated by "\", empty levels
// skipped) in reverse order, each trimmed, joined by " \ ". Result is not
// cleared first.
void ReverseDivisionPath(const QString& Path, QString& Result);
