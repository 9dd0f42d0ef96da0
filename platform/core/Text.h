#pragma once
// Text helpers. "Without regard to case" folds Cyrillic and Latin letters
// alike (Unicode case folding).

#include <QString>
#include <QStringList>

namespace platform {

bool SameText(const QString& a, const QString& b);
// Trims blanks and control characters (code points <= 32) from both ends.
QString Trim(const QString& s);
// The same, as a view into the text (no copy).
QStringView TrimView(QStringView s);
// Replaces every occurrence of from by to, letters compared without regard to case.
QString ReplaceTextIgnoreCase(const QString& s, const QString& from, const QString& to);
// Integer from decimal text; EConvertError naming the text when it is not one
// (empty, not a whole number, out of 32-bit range).
int StrToInt(const QString& text);
// Splits a comma text into its parts: "," separates parts, and so do blanks
// and control characters, which never belong to a part; a part enclosed in
// double quotes is taken whole (a doubled quote inside stands for one); an
// empty part between two commas, or after a final comma, counts.
QStringList SplitCommaText(const QString& text);

}  // namespace platform
