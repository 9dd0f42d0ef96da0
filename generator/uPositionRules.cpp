#include "generator/uPositionRules.h"

#include "platform/core/Text.h"
#include "platform/dataset/ClientDataSet.h"

namespace {

const QString kEmptyPositionCode = QStringLiteral("0000-000-00-0-00");

// Assigns a text to a field of the current row and posts it; a failed post
// cancels the edit so that the row does not stay in edit state.
void WriteFieldText(platform::TClientDataSet* DataSet, const QString& FieldName, const QString& Value) {
  DataSet->Edit();
  try {
    DataSet->FieldByName(FieldName)->SetAsString(Value);
    DataSet->Post();
  } catch (...) {
    DataSet->Cancel();
    throw;
  }
}

// The class text without the grade words, trimmed.
QString CleanClass(const QString& ClassText) {
  QString s = ClassText;
  for (const QString& word : {QStringLiteral("разряда"), QStringLiteral("разряд"), QStringLiteral("раз"),
                              QStringLiteral("р")}) {
    s = platform::ReplaceTextIgnoreCase(s, word, QString());
  }
  return platform::Trim(s);
}

}  // namespace

void NormalizePositionCode(platform::TClientDataSet* DataSet) {
  QString code = DataSet->FieldByName(QStringLiteral("position_code"))->AsString();
  if (code.isEmpty()) {
    code = kEmptyPositionCode;
  } else {
    const QString categories = DataSet->FieldByName(QStringLiteral("categories"))->AsString();
    const QString classText = CleanClass(DataSet->FieldByName(QStringLiteral("class"))->AsString());
    const QString fillIn = categories == QLatin1String("01")
                               ? classText
                               : DataSet->FieldByName(QStringLiteral("ok_qualification"))->AsString();
    if (code.size() == 16) {
      // Cyrillic ha (small, capital), then Latin x (small, capital); each
      // pass fills the first remaining occurrence of either case.
      for (const QChar letter : {QChar(0x0445), QChar(0x0425), QChar('x'), QChar('X')}) {
        const qsizetype at = code.indexOf(letter, 0, Qt::CaseInsensitive);
        if (at >= 0) code.replace(at, 1, fillIn);
      }
    } else {
      if (code.size() == 8) code += QLatin1Char('-') + categories;
      if (code.size() == 11) code += QLatin1Char('-') + fillIn;
      if (code.size() == 13) code += QLatin1String("-00");
    }
  }
  WriteFieldText(DataSet, QStringLiteral("position_code"), code);
}

void FormatSubdivisionName(platform::TClientDataSet* DataSet, int DivisionOutput) {
  if (DivisionOutput != 3 && DivisionOutput != 4) return;
  QString name = DataSet->FieldByName(QStringLiteral("SUBDIVISION_NAME"))->AsString();
  if (DivisionOutput == 4) {
    QString reversed;
    ReverseDivisionPath(name, reversed);
    name = reversed;
  }
  name.replace(QStringLiteral(" \\ "), QStringLiteral(", "));
  WriteFieldText(DataSet, QStringLiteral("SUBDIVISION_NAME"), name);
}

void ReverseDivisionPath(const QString& Path, QString& Result) {
  // The words between backslashes, last first, each trimmed;
  // empty ones dropped. One pass from the end of the path.
  const QLatin1Char delimiter('\\');
  const QStringView path(Path);
  qsizetype end = path.size();
  while (end > 0) {
    while (end > 0 && path.at(end - 1) == delimiter) --end;
    qsizetype start = end;
    while (start > 0 && path.at(start - 1) != delimiter) --start;
    const QStringView word = platform::TrimView(path.mid(start, end - start));
    if (!word.isEmpty()) {
      if (!Result.isEmpty()) Result += QLatin1String(" \\ ");
      Result += word;
    }
    end = start;
  }
}
