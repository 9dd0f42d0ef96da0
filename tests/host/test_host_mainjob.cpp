// The main job as a new user meets it: the first start prepares a demo that
// exports completely with the dialog's preselected choices (its drop-down
// lists open wide enough to read), and the real host program ends cleanly on
// SIGTERM and SIGINT.

#include "DemoHost.h"
#include "ShellTestSupport.h"
#include "host/HostApplication.h"
#include "platform/settings/IniFile.h"
#include "tests/support/DpuDbFixture.h"
#include "tests/support/Screenshots.h"
#include "tests/support/Tooltips.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE

namespace {

const QString kSection = QStringLiteral("DPU_EXPORT");

using testsupport::ShotPath;

// --- the demo through the host's command -----------------------------------------------

using shelltest::VisibleModal;
using shelltest::WhenReady;

using shelltest::SaveWithPopup;

// The dialog's check lists.
const char* const kCheckLists[] = {"GeneralPlace", "ExternalWorkers", "InternalWorkers", "eWorkers",
                                   "eExcludeOperations"};

// A check list of the dialog with its drop-down open, and the drop-down's
// list (null when either is missing).
struct TOpenCheckList {
  QComboBox* Combo = nullptr;
  QListView* List = nullptr;
};
TOpenCheckList OpenCheckList(QWidget* dialog, const char* name) {
  auto* combo = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
  if (!combo) return {};
  combo->showPopup();
  return {combo, combo->findChild<QListView*>(QStringLiteral("CheckList"))};
}

// Every choice of the demo's items shows whole in its closed drop-down, so
// that no tooltip is needed: each item of the check lists ticked alone, each
// division name mode and the organisation. A text that does not fit (all
// work kinds ticked) is shown whole by the tooltip. The choices are put back.
void CheckChoicesShownWhole(QWidget* dialog) {
  for (const char* name : kCheckLists) {
    SCOPED_TRACE(name);
    const auto [combo, list] = OpenCheckList(dialog, name);
    ASSERT_NE(list, nullptr);
    combo->hidePopup();
    QAbstractItemModel* items = list->model();
    ASSERT_GT(items->rowCount(), 0);
    QVariantList saved;
    for (int r = 0; r < items->rowCount(); ++r) saved << items->index(r, 0).data(Qt::CheckStateRole);
    for (int alone = 0; alone < items->rowCount(); ++alone) {
      for (int r = 0; r < items->rowCount(); ++r)
        items->setData(items->index(r, 0), r == alone ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
      const QString shown = combo->property("ShownText").toString();
      EXPECT_EQ(shown, items->index(alone, 0).data().toString());
      EXPECT_EQ(testsupport::TipOf(combo), QString()) << shown.toStdString() << " is cut";
    }
    if (QByteArray(name) == "GeneralPlace") {
      for (int r = 0; r < items->rowCount(); ++r) items->setData(items->index(r, 0), Qt::Checked, Qt::CheckStateRole);
      EXPECT_EQ(testsupport::TipOf(combo), combo->property("ShownText").toString());
    }
    for (int r = 0; r < items->rowCount(); ++r) items->setData(items->index(r, 0), saved[r], Qt::CheckStateRole);
  }
  for (const char* name : {"eDivisionOutputType", "OrganizationLookup"}) {
    SCOPED_TRACE(name);
    auto* combo = dialog->findChild<QComboBox*>(QString::fromLatin1(name));
    ASSERT_NE(combo, nullptr);
    ASSERT_GT(combo->count(), 0);
    const int saved = combo->currentIndex();
    for (int i = 0; i < combo->count(); ++i) {
      combo->setCurrentIndex(i);
      EXPECT_EQ(testsupport::TipOf(combo), QString()) << combo->currentText().toStdString() << " is cut";
    }
    combo->setCurrentIndex(saved);
  }
}

// Opens every check-list drop-down and the organisation drop-down of the
// dialog: each item can be read whole, and the drop-down lies on the screen.
void CheckDropDowns(QWidget* dialog) {
  const QRect screen = dialog->screen()->availableGeometry();
  for (const char* name : kCheckLists) {
    SCOPED_TRACE(name);
    const auto [combo, list] = OpenCheckList(dialog, name);
    ASSERT_NE(list, nullptr);
    QWidget* popup = list->window();
    ASSERT_TRUE(popup->isVisible());
    // The text's room as the style lays out a checkable item: beside the
    // check box, less the text margins.
    const QStyle* style = list->style();
    const int textMargin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    ASSERT_GT(list->model()->rowCount(), 0);
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      const QModelIndex index = list->model()->index(r, 0);
      QStyleOptionViewItem item;
      item.initFrom(list);
      item.rect = list->visualRect(index);
      item.text = index.data().toString();
      item.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
      item.font = list->font();
      item.fontMetrics = list->fontMetrics();
      const int room = style->subElementRect(QStyle::SE_ItemViewItemText, &item, list).width() - 2 * textMargin;
      EXPECT_LE(list->fontMetrics().horizontalAdvance(item.text), room) << item.text.toStdString() << " is cut";
    }
    EXPECT_TRUE(screen.contains(QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size())));
    if (QByteArray(name) == "InternalWorkers") SaveWithPopup(dialog, popup, ShotPath("export_dialog_checklist_open.png"));
    combo->hidePopup();
  }

  auto* lookup = dialog->findChild<QComboBox*>(QStringLiteral("OrganizationLookup"));
  ASSERT_NE(lookup, nullptr);
  lookup->showPopup();
  auto* view = qobject_cast<QTableView*>(lookup->view());
  ASSERT_NE(view, nullptr);
  ASSERT_GT(view->model()->rowCount(), 0);
  const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
  for (int c = 0; c < view->model()->columnCount(); ++c)
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      const QString text = view->model()->index(r, c).data().toString();
      EXPECT_LE(view->fontMetrics().horizontalAdvance(text) + margins, view->columnWidth(c) - 1)
          << text.toStdString() << " is cut";
    }
  QWidget* popup = view->window();
  EXPECT_TRUE(screen.contains(QRect(popup->mapToGlobal(QPoint(0, 0)), popup->size())));
  SaveWithPopup(dialog, popup, ShotPath("export_dialog_organization_open.png"));
  lookup->hidePopup();
}

QStringList HireDismissRows(const QString& dpuFile) {
  platform::TDpuConnection connection;
  connection.SetDatabase(dpuFile);
  connection.Open();
  QStringList rows;
  for (const QVariantMap& row : testsupport::DpuRows(connection, QStringLiteral("second_pu_hire_dismiss")))
    rows << row.value("hire_emp_date").toString() + QLatin1Char('|') + row.value("dismiss_date").toString();
  return rows;
}

TEST(MainJob, TheFirstStartsChoicesGiveTheDemoQuarterComplete) {
  shelltest::EnsureApplication();
  QTemporaryDir dir;
  const host::THostOptions options = hosttest::FirstStartOptions(dir);
  const QString ini = hosttest::HostSettingsFile();
  QStringList messages;
  bool reviewed = false;
  {
    host::THostApplication app(options);
    app.Start();

    // What the first start prepared.
    const platform::TIniFile settings(ini);
    const std::pair<const char*, const char*> expected[] = {
        {"GENERAL_ID", "2201"}, {"INTERNAL_ID", "2202"}, {"EXTERNAL_ID", "2203"}, {"WORKERS", "1"}};
    for (const auto& [key, value] : expected)
      EXPECT_EQ(settings.ReadString(kSection, QString::fromLatin1(key), QString()), QString::fromLatin1(value)) << key;
    QFile bundled(QStringLiteral(":/host/dpureport.fr3"));
    QFile written(dir.filePath(QStringLiteral("demo/reports/dpureport.fr3")));
    ASSERT_TRUE(bundled.open(QIODevice::ReadOnly));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), bundled.readAll());

    // The README's steps: year 2025, quarter 2, tick what to include, run,
    // confirm the review form; the message boxes are answered as they come.
    QTimer boxes;
    QObject::connect(&boxes, &QTimer::timeout, [&] {
      if (auto* box = qobject_cast<QMessageBox*>(VisibleModal("QMessageBox"))) {
        // A copy of its own: the text may live in the plug-in library.
        const QString text = box->text();
        messages << QString(text.constData(), text.size());
        box->accept();
      }
    });
    boxes.start(20);
    QWidget* dialog = nullptr;
    WhenReady(
        [&] {
          dialog = VisibleModal("TExportDataToDPUFrm");
          auto* run = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("btnRun")) : nullptr;
          return run && run->isEnabled();
        },
        [&] {
          // The preselected work kinds and category, as the closed lists show them.
          const std::pair<const char*, const char*> ticked[] = {{"GeneralPlace", "Основное место работы"},
                                                                {"InternalWorkers", "Внутреннее совместительство"},
                                                                {"ExternalWorkers", "Внешнее совместительство"},
                                                                {"eWorkers", "Рабочие"}};
          for (const auto& [name, text] : ticked)
            EXPECT_EQ(dialog->findChild<QComboBox*>(QString::fromLatin1(name))->property("ShownText").toString(),
                      QString(text))
                << name;
          CheckChoicesShownWhole(dialog);
          CheckDropDowns(dialog);
          dialog->findChild<QLineEdit*>(QStringLiteral("eYear"))->setText(QStringLiteral("2025"));
          dialog->findChild<QComboBox*>(QStringLiteral("cbQuarter"))->setCurrentIndex(1);
          for (const char* box : {"eIncludeHire", "eIncludeDismiss", "eIncludeMovement"})
            dialog->findChild<QCheckBox*>(QString::fromLatin1(box))->setChecked(true);
          WhenReady([] { return VisibleModal("TDpuEditorForm") != nullptr; },
                    [&] {
                      reviewed = true;
                      QWidget* form = VisibleModal("TDpuEditorForm");
                      auto* print = form->findChild<QPushButton*>(QStringLiteral("Print"));
                      EXPECT_TRUE(print && print->isEnabled()) << "the host's template was found";
                      form->findChild<QPushButton*>(QStringLiteral("OK"))->click();
                    });
          dialog->findChild<QPushButton*>(QStringLiteral("btnRun"))->click();
        });
    EXPECT_TRUE(app.Manager().ExecuteCommand(QStringLiteral("DPUExport")));
  }
  EXPECT_TRUE(reviewed);
  EXPECT_EQ(messages, QStringList{QStringLiteral("Экспорт данных успешно завершен!")});

  // The hire and the dismissal of the quarter, and a work code on every position.
  const QString dpuFile = dir.filePath(QStringLiteral("demo/dpu/data.db"));
  EXPECT_EQ(HireDismissRows(dpuFile), (QStringList{"|20/05/2025", "14/04/2025|"}));
  platform::TDpuConnection connection;
  connection.SetDatabase(dpuFile);
  connection.Open();
  EXPECT_GT(testsupport::DpuCount(connection, QStringLiteral("second_pu_r2")), 0);
  EXPECT_EQ(testsupport::DpuCount(connection, QStringLiteral("second_pu_r2"),
                                  QStringLiteral("employment_contract_code IS NULL")),
            0);
  QFile::remove(ini);
}

// --- ending on a signal ------------------------------------------------------------------

TEST(HostProgram, EndsWithStatusZeroOnSigtermAndSigint) {
  // A copy of the program, so that its settings file lies in a folder of the
  // test's own.
  QTemporaryDir dir;
  const QString program = dir.filePath(QStringLiteral("dpuhost"));
  ASSERT_TRUE(QFile::copy(QStringLiteral(DPUHOST_PROGRAM), program));
  const QString data = dir.filePath(QStringLiteral("demo"));
  const struct {
    int signal;
    bool dialogOpen;
  } cases[] = {{SIGTERM, false}, {SIGINT, false}, {SIGTERM, true}, {SIGINT, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "signal " << c.signal << (c.dialogOpen ? ", export dialog open" : ""));
    QProcess host;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    host.setProcessEnvironment(env);
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{QStringLiteral("--data"), data, QStringLiteral("--plugins"), QStringLiteral(DPU_OUTPUT_DIR)};
    if (c.dialogOpen) args << QStringLiteral("--run-command") << QStringLiteral("DPUExport");
    host.start(program, args);
    ASSERT_TRUE(host.waitForStarted(10000));
    // Running: the demo data are there (the first case makes them), and the
    // window (and the dialog) had time to open.
    for (int i = 0; i < 600 && !QFileInfo::exists(data + QStringLiteral("/dpu/data.db")); ++i) QThread::msleep(100);
    QThread::msleep(1500);
    ASSERT_EQ(host.state(), QProcess::Running);
    ASSERT_EQ(::kill(pid_t(host.processId()), c.signal), 0);
    const bool ended = host.waitForFinished(5000);
    if (!ended) {
      host.kill();
      host.waitForFinished(5000);
    }
    EXPECT_TRUE(ended) << "still running 5 s after the signal";
    EXPECT_EQ(host.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(host.exitCode(), 0);
  }
}

}  // namespace
