// The host window on the demo host database: the card list as a directory
// view, the divisions view, the plug-in menu.

#include "ShellTestSupport.h"
#include "host/HostDirectories.h"
#include "host/HostMainForm.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/pluginfw/PlugInManager.h"
#include "tests/support/HostDbFixture.h"

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

// Each test builds a fresh host database fixture and a scripted application made current through
// fScope, then a main form on the fixture's app server with its card list loaded; fScope is
// declared after fApp, so it is built from a live object and is destroyed before it, while fForm,
// created last in SetUp, is destroyed first.
class HostWindowTest : public ::testing::Test {
 protected:
  // Runs once before any test of the suite, so every form is created with the application in
  // place.
  static void SetUpTestSuite() { shelltest::EnsureApplication(); }
  void SetUp() override {
    fForm = std::make_unique<host::THostMainForm>(fDb.AppServer());
    fForm->LoadCardList();
  }
  // Returns the first column of each result row as a QVariant holding a long long, in the query's
  // row order, so the ids can be compared directly with the keys the views return.
  QVariantList Ids(const char* sql) {
    QVariantList ids;
    for (const auto& row : fDb.Select(QString::fromLatin1(sql)).Rows) ids << QVariant(row.value(0).toLongLong());
    return ids;
  }

  testsupport::THostDbFixture fDb;
  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope{&fApp};
  std::unique_ptr<host::THostMainForm> fForm;
};

// A failed interface query records a non-fatal failure and returns the empty pointer, so the
// calling test goes on to its own checks.
platform::TIntfPtr<IDirectoryView> CardListView(host::THostMainForm& form) {
  platform::TIntfPtr<IDirectoryView> view;
  EXPECT_TRUE(platform::Supports(form.GetActiveCardList().get(), view));
  return view;
}

}  // namespace

TEST_F(HostWindowTest, CardListHoldsThePersonsAndGivesTheSelectedIds) {
  const QVariantList persons =
      Ids("SELECT ID FROM OK_PERSONAL ORDER BY LAST_NAME, FIRST_NAME, SECOND_NAME, ID");
  // The cases below select rows 0, 1 and 2, so at least three persons are needed.
  ASSERT_GE(persons.size(), 3);
  QTableView* table = fForm->CardList();
  // The table's rows must be the same persons in the same order as the query, because each case
  // maps a row index to persons[row].
  ASSERT_EQ(table->model()->rowCount(), persons.size());
  auto view = CardListView(*fForm);
  EXPECT_EQ(view->GetRecordCount(), persons.size());

  struct Case {
    QList<int> rows;
    QVariant keys;
  };
  const Case cases[] = {
      {{}, QVariant()},                                      // none: Unassigned
      {{1}, persons[1]},                                     // one: a plain value
      {{2, 0}, QVariantList{persons[0], persons[2]}},        // several: in list order
  };
  for (const Case& c : cases) {
    table->clearSelection();
    // The third case selects row 2 before row 0 yet expects persons[0] then persons[2], so the
    // keys must follow the list order, not the order of selection.
    for (int row : c.rows) table->selectionModel()->select(table->model()->index(row, 0),
                                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Starting from a valid value means that leaving keys untouched when nothing is selected fails
    // the first case.
    QVariant keys = QStringLiteral("stale");
    view->GetSelectedKeys(keys);
    EXPECT_EQ(keys.isValid(), c.keys.isValid());
    EXPECT_EQ(keys, c.keys);
  }
}

TEST_F(HostWindowTest, DivisionsViewConfirmsOrKeepsTheChoice) {
  const QVariantList divisions = Ids("SELECT ID FROM COM_DIVISIONS ORDER BY FULL_DIVISION_NAME, NAME");
  ASSERT_GE(divisions.size(), 2);
  const TIntfRef personal = fForm->GetPersonalDirectory();
  platform::TIntfPtr<IPersonalDirectory> directory = platform::IntfCast<IPersonalDirectory>(personal.get());
  ASSERT_TRUE(directory);
  platform::TIntfPtr<IDirectory> asDirectory;
  EXPECT_TRUE(platform::Supports(personal.get(), asDirectory));
  // GetRemoteServer must return a non-null server for the directory to pass.
  EXPECT_TRUE(directory->GetRemoteServer());

  platform::TIntfPtr<IDirectoryView> view = directory->OpenDirectoryView(13);
  // Without multi-select the dialog could not confirm the two divisions chosen in the first run.
  view->SetMultiSelect(true);

  // Choose the first and the last division and confirm, then choose only
  // the first and cancel: the confirmed choice stays.
  auto run = [&](QList<int> rows, bool confirm) {
    bool result = false;
    // The second lambda calls Execute, which blocks while the dialog is modal; the first lambda
    // selects rows and clicks OK or Cancel, which closes the dialog so Execute returns its result.
    const bool shown = shelltest::WhileModal(
        "QDialog",
        [&](QWidget* w) {
          auto* list = w->findChild<QListWidget*>(QStringLiteral("lbDivisions"));
          ASSERT_NE(list, nullptr);
          EXPECT_EQ(list->count(), divisions.size());
          list->clearSelection();
          for (int row : rows) list->item(row)->setSelected(true);
          auto* buttons = w->findChild<QDialogButtonBox*>();
          buttons->button(confirm ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        },
        [&] { result = view->Execute(nullptr); });
    EXPECT_TRUE(shown);
    return result;
  };
  // With four divisions, for example, last is 3, and the first run chooses rows 0 and 3.
  const int last = int(divisions.size()) - 1;
  EXPECT_TRUE(run({0, last}, true));
  QVariant keys;
  view->GetSelectedKeys(keys);
  EXPECT_EQ(keys, (QVariantList{divisions[0], divisions[last]}));

  // Cancel returns false and keeps the keys confirmed by the previous run.
  EXPECT_FALSE(run({0}, false));
  view->GetSelectedKeys(keys);
  EXPECT_EQ(keys, (QVariantList{divisions[0], divisions[last]}));

  // Confirming an empty choice clears the keys to an invalid value instead of keeping the earlier
  // pair.
  EXPECT_TRUE(run({}, true));  // confirmed with nothing chosen
  view->GetSelectedKeys(keys);
  EXPECT_FALSE(keys.isValid());

  // An unknown view number throws instead of returning an empty view.
  EXPECT_THROW(directory->OpenDirectoryView(99), platform::Exception);
}

#ifdef TORVEX_LIBRARY
TEST_F(HostWindowTest, PlugInMenuHoldsTheLoadedCommands) {
  platform::TPlugInManager manager(&fApp);
  manager.LoadPlugin(QStringLiteral(TORVEX_LIBRARY));
  fForm->AddPluginCommands(manager);
  const QList<QAction*> actions = fForm->PluginMenu()->actions();
  // The loaded plug-in must add exactly one command to the menu.
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("Экспорт данных в ДПУ"));
  EXPECT_EQ(actions[0]->objectName(), QStringLiteral("DPUExport"));

  // Triggering it opens the export dialog modally.
  fApp.SetMainForm(static_cast<IDirectoryAccess*>(fForm.get()));
  fApp.SetDefaultAnswer(false);
  QString caption;
  EXPECT_TRUE(shelltest::WhileModal(
      "TExportDataToDPUFrm",
      [&](QWidget* w) {
        caption = w->windowTitle();
        // Closing the dialog ends the modal loop, so trigger returns and WhileModal can report
        // that the dialog was shown.
        w->close();
      },
      [&] { actions[0]->trigger(); }));
  EXPECT_TRUE(caption.startsWith(QStringLiteral("Экспорт данных в ДПУ  [ v."))) << caption.toStdString();
}
#endif
