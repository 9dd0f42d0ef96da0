#include "platform/app/QtTranslation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace platform {

namespace {

// Qt's translation file with one gap filled: Qt 6 asks for the kinds of files
// and folders in its file dialogs ("Folder") under a context of their own,
// which the file may not have yet; they are the texts it has for its file
// dialogs.
class TQtTranslator : public QTranslator {
 public:
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
      text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
    return text;
  }
};

}  // namespace

TQtTranslation::TQtTranslation() {
  if (!QCoreApplication::instance() || QtSpeaksRussian()) return;
  auto translator = std::make_unique<TQtTranslator>();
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
