#include "platform/core/Text.h"

#include "platform/core/Exceptions.h"

namespace platform {

bool SameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

QString Trim(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s.at(b).unicode() <= 32) ++b;
  while (e > b && s.at(e - 1).unicode() <= 32) --e;
  return s.mid(b, e - b);
}

QString ReplaceTextIgnoreCase(const QString& s, const QString& from, const QString& to) {
  QString r = s;
  return r.replace(from, to, Qt::CaseInsensitive);
}

int StrToInt(const QString& text) {
  bool ok = false;
  const int v = Trim(text).toInt(&ok, 10);
  if (!ok) throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return v;
}

}  // namespace platform
