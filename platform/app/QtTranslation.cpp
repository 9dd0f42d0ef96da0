#include "platform/app/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

TQtTranslation::TQtTranslation() {
  if (!QCoreApplication::instance() || QtSpeaksRussian()) return;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(FileName()) || !QCoreApplication::installTranslator(translator.get())) return;
  fTranslator = std::move(translator);
}

TQtTranslation::~TQtTranslation() {
  if (fTranslator && QCoreApplication::instance()) QCoreApplication::removeTranslator(fTranslator.get());
}

bool TQtTranslation::QtSpeaksRussian() {
  // The context and text of QPlatformTheme's standard button.
  return QCoreApplication::translate("QPlatformTheme", "Cancel") == QStringLiteral("Отмена");
}

QString TQtTranslation::FileName() {
  return QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_ru.qm"));
}

}  // namespace platform
