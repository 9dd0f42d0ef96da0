/*
 * Changes Qt's default locale only when its language is not Russian. fPrevious is set only then
 * and tells the destructor to restore it.
 */
#include "platform/app/RussianLocale.h"

namespace platform {

TRussianLocale::TRussianLocale() {
  const QLocale current;
  if (current.language() == QLocale::Russian) return;
  fPrevious = current;
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
}

TRussianLocale::~TRussianLocale() {
  if (fPrevious) QLocale::setDefault(*fPrevious);
}

}  // namespace platform
