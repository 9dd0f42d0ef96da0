// Qt speaks Russian in the host and in its plug-in: Qt's own buttons and the
// default locale, set by the host at start or by the plug-in when the host
// has not. In the export dialog that means Russian month and day names in the
// period's calendars and Russian kinds and dates in the folder browser, while
// the system's own dates keep their dd.MM.yyyy form.

#include "DemoHost.h"
#include "ShellTestSupport.h"
#include "platform/app/QtTranslation.h"
#include "platform/app/RussianLocale.h"
#include "platform/pluginfw/PlugInManager.h"
#include "tests/support/Screenshots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

using shelltest::VisibleModal;
using shelltest::WhenReady;
using testsupport::ShotPath;

QString CancelText() {
  QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Ok | QMessageBox::Cancel);
  return box.button(QMessageBox::Cancel)->text();
}

// Puts the process's default locale back when the test ends.
struct TDefaultLocaleGuard {
  QLocale Saved;
  ~TDefaultLocaleGuard() { QLocale::setDefault(Saved); }
};

// Qt's standard buttons and the default locale: both Russian, or both those
// of the English system the tests start from.
void ExpectQtSpeaksRussian(bool russian) {
  EXPECT_EQ(CancelText(), russian ? QStringLiteral("Отмена") : QStringLiteral("Cancel"));
  EXPECT_EQ(QLocale().name(), russian ? QStringLiteral("ru_RU") : QStringLiteral("en_US"));
}

TEST(QtSpeaksRussian, ButtonsAndLocaleComeFromTheHostOrFromThePlugIn) {
  shelltest::EnsureApplication();
  const TDefaultLocaleGuard guard;
  // An English system.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  ASSERT_EQ(CancelText(), QStringLiteral("Cancel")) << "nothing translates Qt's texts yet";
  ASSERT_TRUE(QFileInfo::exists(platform::TQtTranslation::FileName()))
      << "Qt's translations are missing (Debian package qt6-translations-l10n)";
  {
    // The host sets them at start.
    const platform::TQtTranslation hostTexts;
    const platform::TRussianLocale hostLocale;
    EXPECT_TRUE(hostTexts.Installed());
    EXPECT_TRUE(hostLocale.Installed());
    ExpectQtSpeaksRussian(true);
    // A plug-in in that host leaves them alone, also when it goes.
    {
      platform::TPlugInManager manager(nullptr);
      manager.LoadPlugin(QStringLiteral(TORVEX_LIBRARY));
      ExpectQtSpeaksRussian(true);
    }
    ExpectQtSpeaksRussian(true);
  }
  ExpectQtSpeaksRussian(false);
  {
    // A host without them gets them from the plug-in while it is loaded.
    platform::TPlugInManager manager(nullptr);
    manager.LoadPlugin(QStringLiteral(TORVEX_LIBRARY));
    ExpectQtSpeaksRussian(true);
    EXPECT_EQ(QLocale().standaloneMonthName(4), QStringLiteral("апрель"));
  }
  SCOPED_TRACE("the plug-in took its translation along and put the host's default locale back");
  ExpectQtSpeaksRussian(false);
}

// The texts of a calendar's header row: the names of the days.
QStringList DayNames(QCalendarWidget* calendar) {
  auto* view = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
  QStringList names;
  if (!view) return names;
  for (int c = 0; c < view->model()->columnCount(); ++c) {
    const QString name = view->model()->index(0, c).data().toString();
    if (!name.isEmpty()) names << name;
  }
  return names;
}

// The folder browser standing in folder: the kind and date texts of its rows,
// once it has read them.
QStringList FolderRows(QFileDialog* browser, const QString& folder) {
  browser->setDirectory(folder);
  auto* view = browser->findChild<QTreeView*>(QStringLiteral("treeView"));
  QStringList rows;
  if (!view) return rows;
  for (int i = 0; i < 3000 && rows.isEmpty(); ++i) {
    QApplication::processEvents();
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r)
      rows << view->model()->index(r, 0, root).data().toString() + QLatin1Char('|') +
                  view->model()->index(r, 2, root).data().toString() + QLatin1Char('|') +
                  view->model()->index(r, 3, root).data().toString();
    if (rows.isEmpty()) QThread::msleep(10);
  }
  return rows;
}

TEST(QtSpeaksRussian, TheDialogsCalendarAndFolderBrowserInAHostWithoutRussian) {
  shelltest::EnsureApplication();
  const TDefaultLocaleGuard guard;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  QTemporaryDir dir;
  const host::THostOptions options = hosttest::FirstStartOptions(dir);
  QString monthName, from, to;
  QStringList dayNames, folderRows;
  {
    host::THostApplication app(options);
    app.Start();
    QWidget* dialog = nullptr;
    WhenReady(
        [&] { return (dialog = VisibleModal("TExportDataToDPUFrm")) != nullptr; },
        [&] {
          dialog->findChild<QLineEdit*>(QStringLiteral("eYear"))->setText(QStringLiteral("2025"));
          dialog->findChild<QComboBox*>(QStringLiteral("cbQuarter"))->setCurrentIndex(1);
          auto* eFrom = dialog->findChild<QWidget*>(QStringLiteral("eFrom"));
          from = eFrom->findChild<QLineEdit*>()->text();
          to = dialog->findChild<QWidget*>(QStringLiteral("eTo"))->findChild<QLineEdit*>()->text();

          // The calendar of the period's first day.
          eFrom->findChild<QToolButton*>()->click();
          auto* calendar = eFrom->findChild<QCalendarWidget*>();
          ASSERT_NE(calendar, nullptr);
          ASSERT_TRUE(calendar->isVisible());
          monthName = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text();
          dayNames = DayNames(calendar);
          shelltest::SaveWithPopup(dialog, calendar->window(), ShotPath(QStringLiteral("export_dialog_calendar_open.png")));
          calendar->window()->hide();

          // The folder browser of the database folder, standing in the demo folder.
          WhenReady([] { return VisibleModal("QFileDialog") != nullptr; },
                    [&] {
                      auto* browser = qobject_cast<QFileDialog*>(VisibleModal("QFileDialog"));
                      folderRows = FolderRows(browser, dir.filePath(QStringLiteral("demo")));
                      EXPECT_TRUE(browser->grab().save(ShotPath(QStringLiteral("folder_browser.png"))));
                      browser->reject();
                    });
          dialog->findChild<QToolButton*>(QStringLiteral("bExportPath"))->click();
          dialog->close();
        });
    EXPECT_TRUE(app.Manager().ExecuteCommand(QStringLiteral("DPUExport")));
  }
  EXPECT_EQ(monthName, QStringLiteral("апрель"));
  EXPECT_EQ(dayNames, (QStringList{"пн", "вт", "ср", "чт", "пт", "сб", "вс"}));
  // The system's own dates whatever the locale.
  EXPECT_EQ(from, QStringLiteral("01.04.2025"));
  EXPECT_EQ(to, QStringLiteral("30.06.2025"));
  // The demo folder's folders, each a "Папка" with a date in the Russian form.
  ASSERT_FALSE(folderRows.isEmpty());
  const QRegularExpression folderRow(QStringLiteral("^[^|]+\\|Папка\\|\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d$"));
  for (const QString& row : folderRows) EXPECT_TRUE(folderRow.match(row).hasMatch()) << row.toStdString();
  EXPECT_EQ(QLocale().name(), QStringLiteral("en_US")) << "the plug-in put the host's default locale back";
  QFile::remove(hosttest::HostSettingsFile());
}

}  // namespace
