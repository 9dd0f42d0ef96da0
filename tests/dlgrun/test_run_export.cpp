// Runs of the export dialog that reach the generator: ПУ-1 and ПУ-2 packages
// written into data.db from the demo host database, the division choice, the
// progress bar, the review form cancelled, the silent abort, and what follows
// a written package (the DPU program started, the dialog closed).

#include "DlgRunSupport.h"

#include "generator/uPU2RecordGenerator.h"
#include "platform/controls/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

namespace {

using namespace dlgrun;
using F = TExportDataToDPUFrm;

const QString kDone = QStringLiteral("Экспорт данных успешно завершен!");
const QString kCancelled = QStringLiteral("Экспорт прерван пользователем!");

class RunExportTest : public TRunFixture {
 protected:
  QStringList Names(const QString& table, const QString& where = QString()) {
    QStringList names;
    for (const QVariantMap& row : fDpu.Rows(table, where)) names << row.value(QStringLiteral("last_name")).toString();
    names.sort();
    return names;
  }
  bool SentDivisionFilter() {
    for (const QString& sql : fHost.Server().CommandLog())
      if (sql.contains(QStringLiteral("ID_DIVISION IN ("))) return true;
    return false;
  }
};

TEST_F(RunExportTest, PU1RunWritesTheSelectedPersonsIntoOnePackage) {
  F& d = Dialog();
  d.rbCreate->setChecked(true);
  d.eKind->setCurrentIndex(1);  // change of personal data
  fAccess->CardIds = {QVariant(1), QVariant(2), QVariant(4)};  // card 4 has left: not exported
  Press();

  EXPECT_EQ(fApp.HandledExceptions(), QStringList());
  EXPECT_EQ(fApp.Texts(), QStringList{kDone});
  EXPECT_EQ(fApp.Messages()[0].Kind, platform::TMsgKind::Information);
  EXPECT_EQ(fAccess->CardListCalls, 1);
  EXPECT_EQ(fServer->Invoked, QStringList{QStringLiteral("GetReportFile")});

  const auto packages = fDpu.Rows(QStringLiteral("package"));
  ASSERT_EQ(packages.size(), 1);
  EXPECT_EQ(packages[0].value(QStringLiteral("organization_id")).toInt(), 1);
  EXPECT_EQ(packages[0].value(QStringLiteral("year")).toInt(), 0);
  EXPECT_EQ(packages[0].value(QStringLiteral("quarter")).toInt(), 0);
  EXPECT_EQ(packages[0].value(QStringLiteral("alias")).toString(), QStringLiteral("ПУ1 - 10.07.2025"));
  const QString own = QStringLiteral("package_id = %1").arg(packages[0].value(QStringLiteral("id")).toInt());
  EXPECT_EQ(fDpu.Count(QStringLiteral("first_pu"), own), 2);
  EXPECT_EQ(Count("second_pu"), 0);

  // A ПУ-1 run never shows the bar; the buttons are back.
  EXPECT_TRUE(d.ProgressBar->isHidden());
  EXPECT_TRUE(d.btnRun->isEnabled());
  EXPECT_TRUE(d.btnClose->isEnabled());
  EXPECT_EQ(Rejected, 0);
}

TEST_F(RunExportTest, PU2RunWithAllDivisionsThenWithPickedOnes) {
  F& d = Dialog();
  // Divisions picked, then "Все" chosen again: the pick is not used.
  PickDivisions({QVariant(30)});
  d.rbCustom->setChecked(true);
  d.rbAll->setChecked(true);
  d.eDeleteFromPU2->setChecked(true);
  Press();
  EXPECT_EQ(fApp.HandledExceptions(), QStringList());
  EXPECT_EQ(fApp.Texts(), QStringList{kDone});
  EXPECT_FALSE(SentDivisionFilter());
  const QStringList all = Names(QStringLiteral("second_pu"));
  EXPECT_EQ(all, (QStringList{"ЗАЙЦЕВА", "КОЗЛОВ", "КОЗЛОВ", "НОВИКОВА", "ПЕТРОВА", "СОКОЛОВ"}));
  // The quarter's package and the previous quarter's, both ПУ-2.
  const auto packages = fDpu.Rows(QStringLiteral("package"));
  ASSERT_EQ(packages.size(), 2);
  EXPECT_EQ(packages[0].value(QStringLiteral("year")).toInt(), 2025);
  EXPECT_EQ(packages[0].value(QStringLiteral("quarter")).toInt(), 2);
  EXPECT_EQ(packages[1].value(QStringLiteral("quarter")).toInt(), 1);
  EXPECT_EQ(packages[0].value(QStringLiteral("package_type")).toString(), QStringLiteral("SECOND_PU"));
  EXPECT_GT(Count("second_pu_hire_dismiss"), 0);
  EXPECT_GT(Count("second_pu_r2"), 0);

  // "Выборочно" with the accounts department: only its two persons, and the
  // earlier package of the day is replaced (deletion is on).
  fApp.ClearRecords();
  fHost.Server().ResetCounters();
  d.rbCustom->setChecked(true);
  Press();
  EXPECT_EQ(fApp.HandledExceptions(), QStringList());
  EXPECT_EQ(fApp.Texts(), QStringList{kDone});
  EXPECT_TRUE(SentDivisionFilter());
  // The quarter's package was made anew with the department's persons; the
  // previous quarter's package has another alias, so the first run's rows
  // stay in it.
  const QString quarter2 = QStringLiteral("package_id IN (SELECT id FROM package WHERE quarter = 2)");
  const QString quarter1 = QStringLiteral("package_id IN (SELECT id FROM package WHERE quarter = 1)");
  EXPECT_EQ(fDpu.Count(QStringLiteral("package"), QStringLiteral("quarter = 2")), 1);
  EXPECT_EQ(Names(QStringLiteral("second_pu"), quarter2), (QStringList{"ЗАЙЦЕВА", "ПЕТРОВА"}));
  EXPECT_EQ(Names(QStringLiteral("second_pu"), quarter1), QStringList{"КОЗЛОВ"});
}

TEST_F(RunExportTest, ProgressBarGrowsByThePersonsAndStepsOncePerPerson) {
  F& d = Dialog();
  d.ProgressBar->setMaximum(50);
  d.ProgressBar->setValue(7);
  Press();
  ASSERT_EQ(fApp.Texts(), QStringList{kDone});
  // Reset gave 1 and 0; IncMax(n) once, Step(1) n times; each step let the
  // user interface process its messages.
  const int n = d.ProgressBar->value();
  EXPECT_GT(n, 0);
  EXPECT_EQ(d.ProgressBar->maximum(), 1 + n);
  EXPECT_GE(fApp.ProcessMessagesCount(), n);
  EXPECT_TRUE(d.ProgressBar->isHidden()) << "hidden after a run that returned";
}

TEST_F(RunExportTest, ReviewCancelledWritesNothingAndNothingFollows) {
  SetSetting(QStringLiteral("Run"), QStringLiteral("1"));
  SetSetting(QStringLiteral("Close"), QStringLiteral("1"));
  QFile(ProgramFolder() + QStringLiteral("/dpu.exe")).open(QIODevice::WriteOnly);
  int shown = 0;
  const TDpuEditorFunc previous = SetDpuEditorFunc(
      [&](platform::TClientDataSet*, platform::TClientDataSet*, platform::TClientDataSet*, platform::TClientDataSet*,
          const QVariant&) {
        ++shown;
        return false;  // "Прервать"
      });
  F& d = Dialog();
  ASSERT_TRUE(d.eShowDpuEditor->isEnabled());
  d.eShowDpuEditor->setChecked(true);
  Press();
  SetDpuEditorFunc(previous);

  EXPECT_EQ(shown, 1);
  EXPECT_EQ(fApp.Texts(), QStringList{kCancelled});
  EXPECT_EQ(fApp.Messages()[0].Kind, platform::TMsgKind::Warning);
  EXPECT_EQ(Count("second_pu"), 0);
  EXPECT_TRUE(Started.isEmpty());
  EXPECT_EQ(Rejected, 0) << "the dialog stays open";
  EXPECT_TRUE(d.ProgressBar->isHidden());
  EXPECT_TRUE(d.btnRun->isEnabled());
  EXPECT_TRUE(d.btnClose->isEnabled());
}

TEST_F(RunExportTest, SilentAbortKeepsTheBarShownAndTheButtonsEnabled) {
  // An extra filter the host cannot run: the run shows its own message and
  // ends with the silent abort.
  SetSetting(QStringLiteral("PU2 FILTER"), QStringLiteral(" AND NO_SUCH_COLUMN = 1"));
  SetSetting(QStringLiteral("Run"), QStringLiteral("1"));
  SetSetting(QStringLiteral("Close"), QStringLiteral("1"));
  QFile(ProgramFolder() + QStringLiteral("/dpu.exe")).open(QIODevice::WriteOnly);
  F& d = Dialog();
  Press();
  EXPECT_EQ(fApp.HandledExceptions(), QStringList()) << "the abort itself is not reported";
  ASSERT_EQ(fApp.Messages().size(), 1);
  EXPECT_TRUE(fApp.Texts()[0].startsWith(QStringLiteral("Ошибка получения исходных данных\n")))
      << fApp.Texts()[0].toStdString();
  EXPECT_FALSE(fApp.Texts().contains(kDone));
  EXPECT_FALSE(fApp.Texts().contains(kCancelled));
  EXPECT_FALSE(d.ProgressBar->isHidden());
  EXPECT_TRUE(d.btnRun->isEnabled());
  EXPECT_TRUE(d.btnClose->isEnabled());
  EXPECT_TRUE(Started.isEmpty());
  EXPECT_EQ(Rejected, 0);
  EXPECT_EQ(Count("second_pu"), 0);
}

TEST_F(RunExportTest, AfterAWrittenPackageTheDpuProgramStartsAndTheDialogCloses) {
  struct Case {
    const char* name;
    QStringList files;  // in the program folder
    bool run;
    bool close;
    QString started;    // file name started, empty for none
  };
  const Case cases[] = {
      {"dpu.exe preferred", {"dpu.exe", "run.bat"}, true, false, QStringLiteral("dpu.exe")},
      {"run.bat alone", {"run.bat"}, true, true, QStringLiteral("run.bat")},
      {"neither file", {}, true, true, QString()},
      {"not asked to run", {"dpu.exe"}, false, false, QString()},
      {"a folder named dpu.exe", {"dpu.exe/"}, true, false, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewDialog();
    Started.clear();
    Rejected = 0;
    QDir(ProgramFolder()).removeRecursively();
    QDir().mkpath(ProgramFolder());
    for (const QString& f : c.files) {
      if (f.endsWith('/'))
        QDir().mkpath(ProgramFolder() + '/' + f);
      else
        QFile(ProgramFolder() + '/' + f).open(QIODevice::WriteOnly);
    }
    SetSetting(QStringLiteral("Run"), c.run ? QStringLiteral("1") : QStringLiteral("0"));
    SetSetting(QStringLiteral("Close"), c.close ? QStringLiteral("1") : QStringLiteral("0"));
    F& d = Dialog();
    ASSERT_EQ(d.ProgramPath->text(), ProgramFolder());
    d.rbCreate->setChecked(true);
    fAccess->CardIds = {QVariant(1)};
    Press();
    EXPECT_EQ(fApp.Texts(), QStringList{kDone});
    const QString folder = ProgramFolder();
    EXPECT_EQ(Started, c.started.isEmpty() ? QStringList()
                                           : QStringList{folder + '\\' + c.started + QStringLiteral(" @ ") + folder});
    EXPECT_EQ(Rejected, c.close ? 1 : 0);
  }
}

}  // namespace

namespace {

// A person the DPU database refuses, the user going on past the question:
// the outcome says the export was not whole, and how many persons it left out.
TEST_F(RunExportTest, ARunThatSkippedPersonsSaysHowMany) {
  fDpu.Exec(QStringLiteral("CREATE TRIGGER refuse_person BEFORE INSERT ON second_pu WHEN NEW.last_name = 'СОКОЛОВ' "
                           "BEGIN SELECT RAISE(ABORT, 'сотрудник отклонен'); END;"));
  Dialog();
  fApp.QueueAnswer(true);
  Press();
  EXPECT_EQ(fApp.HandledExceptions(), QStringList());
  ASSERT_EQ(fApp.Questions().size(), 1);
  EXPECT_TRUE(fApp.Questions()[0].contains(QStringLiteral("сотрудник отклонен")));
  const QStringList outcome = fApp.Texts(platform::TMsgKind::Warning);
  EXPECT_EQ(outcome, QStringList{QStringLiteral("Экспорт данных завершен с ошибками!\nНе выгружено сотрудников: 1")});
  EXPECT_FALSE(fApp.Texts().contains(kDone));
  EXPECT_EQ(Names(QStringLiteral("second_pu")), (QStringList{"ЗАЙЦЕВА", "КОЗЛОВ", "КОЗЛОВ", "НОВИКОВА", "ПЕТРОВА"}));
}

}  // namespace
