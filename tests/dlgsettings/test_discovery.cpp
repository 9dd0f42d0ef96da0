// Showing the export dialog: where the DPU database is looked for (the saved
// folder, the installer's uninstall keys, the three candidate files), the
// connection to it with the organisation preselected, and the boxes shown
// when something is missing.

#include "DlgSettingsTest.h"

#include "platform/shell/WinePrefix.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

using namespace platform;
using namespace dlgsettings;

// Out-of-class definition of the fixture's static host fixture pointer; it holds nullptr until
// something assigns it.
testsupport::THostDbFixture* dlgsettings::SettingsTest::fHost = nullptr;

namespace {

using DiscoveryTest = SettingsTest;

// Goes through NativePath, then canonicalFilePath, which resolves links and separators and returns
// an empty string for a file that does not exist, so a comparison means something only for
// existing files.
QString Canonical(const QString& path) { return QFileInfo(NativePath(path)).canonicalFilePath(); }

// The saved DatabasePath holds data.db, so the dialog keeps the folder as typed and connects to it
// even though the uninstall key names another folder.
TEST_F(DiscoveryTest, SavedFolderWithDataDbIsUsedAsItIsWithoutTheRegistry) {
  const QString folder = fDir.filePath(QStringLiteral("dpu db"));  // a blank in the name
  MakeDpuDatabase(folder);
  // This uninstall entry points elsewhere; the expectations below show it is not consulted.
  WriteInstalled(kProduct1, QStringLiteral("C:\\elsewhere"));
  WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\nProgramPath=\n").arg(folder));

  auto dlg = Show();
  EXPECT_EQ(dlg->ExportPath->text(), folder);
  EXPECT_EQ(dlg->ProgramPath->text(), QString()) << "an empty saved ProgramPath is taken too";
  EXPECT_TRUE(dlg->DpuConnection.Connected());
  // Compared canonically because the connection's file name may be built with other separators
  // than the saved text.
  EXPECT_EQ(Canonical(dlg->DpuConnection.Database()), Canonical(folder + "/data.db"));
  EXPECT_EQ(dlg->OrganizationLookup->Value().toInt(), 1) << "the only organisation is preselected";
  // On failure the streamed message lists every recorded box text joined by "|".
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join('|').toStdString();
  // A running Timer1 marks that showing went through to its last step.
  EXPECT_TRUE(dlg->Timer1->isActive());
}

// The saved folder holds no data.db: the uninstall keys decide.
TEST_F(DiscoveryTest, RegistryDecidesWhenTheSavedFolderHasNoDatabase) {
  const QString install = QStringLiteral("C:\\Program Files\\vvod");
  // The same installation seen from the host side: the Windows folder under the Wine prefix's
  // drive_c.
  const QString installData = Prefix() + QStringLiteral("/drive_c/Program Files/vvod/data");
  const TRegValue location{QStringLiteral("InstallLocation"), RegText(install)};
  const TRegValue name{QStringLiteral("DisplayName"), RegText(QStringLiteral("ДПУ"))};
  // A dword value where a string is expected; reading InstallLocation from it fails and ends
  // showing.
  const TRegValue notText{QStringLiteral("InstallLocation"), QStringLiteral("dword:00000001")};
  // Each case gives the uninstall keys to write, the expected ProgramPath and ExportPath texts
  // (ExportPath with "\data\" appended), whether the not-installed box appears, and whether
  // showing stops.
  const struct {
    const char* name;
    QList<QPair<QString, QList<TRegValue>>> keys;
    QString programPath;
    QString exportPath;
    bool notInstalledBox;
    bool stopped;  // showing ends with the error reported
  } cases[] = {
      {"first product", {{kProduct1, {name, location}}}, install, install + "\\data\\", false, false},
      {"second product", {{kProduct2, {location}}}, install, install + "\\data\\", false, false},
      {"no key", {}, QString(), QString(), true, false},
      {"first key without InstallLocation", {{kProduct1, {name}}, {kProduct2, {location}}}, QString(), QString(),
       true, false},
      {"InstallLocation not a text", {{kProduct1, {notText}}}, QString(), QString(), false, true},
  };
  // Created once; every case that finds the installation connects to this file.
  MakeDpuDatabase(installData);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.ClearRecords();
    WriteRegistry(c.keys);
    // The saved DatabasePath names a folder without data.db, so the registry decides; names differ
    // in case from the dialog's, and in the stopped case Saved("ProgramPath") still finds the
    // PROGRAMPATH line, so key lookup ignores case.
    WriteIni(QStringLiteral("[dpu_export]\ndatabasepath=%1\nPROGRAMPATH=C:\\old\n").arg(fDir.filePath("empty")));

    auto dlg = Show();
    EXPECT_EQ(dlg->ProgramPath->text(), c.programPath) << "the saved ProgramPath is not used";
    EXPECT_EQ(dlg->ExportPath->text(), c.exportPath);
    EXPECT_EQ(app.Texts(TMsgKind::Error).contains(kNotInstalled), c.notInstalledBox);
    EXPECT_EQ(dlg->Timer1->isActive(), !c.stopped);
    if (c.stopped) {
      // The InstallLocation failure is reported once, as a handled exception whose text names the
      // value.
      ASSERT_EQ(app.HandledExceptions().size(), 1);
      EXPECT_TRUE(app.HandledExceptions()[0].contains(QStringLiteral("InstallLocation")));
      // eWorkers is filled after the registry step, so an empty list shows that the later steps
      // never ran.
      EXPECT_EQ(dlg->eWorkers->Count(), 0) << "nothing after the failure runs";
    } else if (c.notInstalledBox) {
      // The connection then works on "\data.db" and finds nothing there.
      const QStringList errors = app.Texts(TMsgKind::Error);
      // errors[0] equals kNotInstalled (the contains check above matches whole items, and
      // errors[1] is longer); errors[1] is the connection's box: the same text, a line break, then
      // the connection's error.
      ASSERT_EQ(errors.size(), 2);
      EXPECT_TRUE(errors[1].startsWith(kNotInstalled + "\n")) << errors[1].toStdString();
      EXPECT_GT(errors[1].size(), kNotInstalled.size() + 1) << "the error's text follows";
      EXPECT_FALSE(dlg->DpuConnection.Connected());
      // Three items: the worker list is filled even without a database.
      EXPECT_EQ(dlg->eWorkers->Count(), 3) << "showing goes on";
    } else {
      EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join('|').toStdString();
      EXPECT_EQ(Canonical(dlg->DpuConnection.Database()), Canonical(installData + "/data.db"));
    }
    dlg.reset();
    // A stopped showing leaves the old value; otherwise the registry's folder is written, or an
    // empty string when none was found.
    EXPECT_EQ(Saved("ProgramPath"), c.stopped ? QStringLiteral("C:\\old") : c.programPath)
        << "folders are saved together, and only once they were settled";
  }
}

// The three candidates in order; the folder keeps its trailing "\" and opens
// the same file at the next showing.
TEST_F(DiscoveryTest, CandidatesInOrderAndTheFoundFolderOpensAgainNextTime) {
  // The installation as the uninstall key reports it, in Windows form.
  const QString install = QStringLiteral("C:\\Program Files\\vvod");
  const QString store = LocalAppData() + QStringLiteral("/VirtualStore");
  // Search order: the VirtualStore copy under Program Files, the one under Program Files (x86),
  // then the installation's own data folder inside the Wine prefix.
  const QString candidates[] = {
      store + "/Program Files/vvod/data",
      store + "/Program Files (x86)/vvod/data",
      Prefix() + "/drive_c/Program Files/vvod/data",
  };
  const QString local = LocalAppData();
  // What ExportPath shows for each candidate, parallel to candidates: backslashes and a trailing
  // backslash.
  const QString texts[] = {
      local + "\\VirtualStore\\Program Files\\vvod\\data\\",
      local + "\\VirtualStore\\Program Files (x86)\\vvod\\data\\",
      install + "\\data\\",
  };
  const struct {
    const char* name;
    QList<int> present;  // candidates that hold data.db
    // Index into texts of the folder expected in ExportPath; with no database anywhere it is still
    // the installation's folder.
    int chosen;
  } cases[] = {
      {"all three", {0, 1, 2}, 0},
      {"not in Program Files", {1, 2}, 1},
      {"only the installation", {2}, 2},
      {"none", {}, 2},
  };
  WriteInstalled(kProduct1, install);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears every candidate so databases left by the previous case do not change which one is
    // found.
    for (const QString& folder : candidates) QDir(folder).removeRecursively();
    for (int i : c.present) MakeDpuDatabase(candidates[i]);
    // An empty settings file: no saved folder, so the search runs.
    WriteIni(QString());
    app.ClearRecords();

    auto dlg = Show();
    EXPECT_EQ(dlg->ExportPath->text(), texts[c.chosen]);
    EXPECT_EQ(dlg->ProgramPath->text(), install);
    // Candidates 0 and 1 lie in VirtualStore; choosing either raises the one kInProgramFiles
    // information box, the installation folder raises none.
    const bool inVirtualStore = c.chosen < 2;
    EXPECT_EQ(app.Texts(TMsgKind::Information), inVirtualStore ? QStringList{kInProgramFiles} : QStringList{});
    EXPECT_EQ(dlg->DpuConnection.Connected(), !c.present.isEmpty());
    if (c.present.isEmpty()) {
      // With no data.db anywhere the only error is the connection's box.
      EXPECT_EQ(app.Texts(TMsgKind::Error).size(), 1) << "the connection's box";
      continue;
    }
    const QString file = Canonical(candidates[c.chosen] + "/data.db");
    EXPECT_EQ(Canonical(dlg->DpuConnection.Database()), file);
    dlg.reset();
    // The folder text is saved exactly as shown, trailing backslash included.
    EXPECT_EQ(Saved("DatabasePath"), texts[c.chosen]);

    // Next showing: the saved folder (trailing "\" and all) is used directly.
    app.ClearRecords();
    // An empty registry shows the second showing relies on the saved folder alone.
    WriteRegistry({});
    dlg = Show();
    EXPECT_EQ(dlg->ExportPath->text(), texts[c.chosen]);
    EXPECT_EQ(Canonical(dlg->DpuConnection.Database()), file);
    EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join('|').toStdString();
    dlg.reset();
    // Restores the uninstall key for the next case.
    WriteInstalled(kProduct1, install);
  }
}

TEST_F(DiscoveryTest, OrganisationPreselectedOnlyWhenItIsTheOnlyOne) {
  const QString folder = fDir.filePath(QStringLiteral("dpu"));
  // The first step expects an empty organisation list, so this database starts with none.
  MakeDpuDatabase(folder, false);
  WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\n").arg(folder));
  // A separate connection adds organisations between showings; each Show builds a new dialog that
  // reads the file afresh.
  TDpuConnection conn;
  conn.SetDatabase(folder + "/data.db");
  conn.Open();
  TDpuQuery insert(&conn);
  insert.SetSQL(QStringLiteral("INSERT INTO organization (id, name, unp_tax, unp_fond) VALUES (:id, :name, '1', '2')"));
  const struct {
    int id;        // inserted before showing; 0 inserts nothing
    int expected;  // preselected id, 0 for none
  } steps[] = {{0, 0}, {7, 7}, {8, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.id);
    if (s.id) {
      insert.SetParam(QStringLiteral("id"), s.id);
      insert.SetParam(QStringLiteral("name"), QStringLiteral("ОАО %1").arg(s.id));
      insert.ExecSQL();
    }
    auto dlg = Show();
    // Rows accumulate across steps: 0, then 1, then 2.
    EXPECT_EQ(dlg->OrganizationLookup->RowCount(), s.id ? (s.id == 7 ? 1 : 2) : 0);
    if (s.expected)
      EXPECT_EQ(dlg->OrganizationLookup->Value().toInt(), s.expected);
    else
      EXPECT_TRUE(VarIsClear(dlg->OrganizationLookup->Value()));
  }
  conn.Close();
}

// A database that cannot be opened, or that is no DPU database: the box names
// the error, the lists are filled and the version gate starts all the same.
TEST_F(DiscoveryTest, UnusableDatabaseShowsTheBoxWithTheErrorAndShowingGoesOn) {
  // Each case writes data.db in its own way and names a fragment the error box must contain.
  const struct {
    const char* name;
    QByteArray content;  // of data.db
    const char* errorPart;
  } cases[] = {
      {"not a database", QByteArray("this is not an SQLite file, only text", 37), "not a database"},
      {"no organization table", QByteArray(), "organization"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    app.ClearRecords();
    const QString folder = fDir.filePath(QString::fromUtf8(c.name));
    QDir().mkpath(folder);
    // Empty content selects a valid SQLite database that has a package table but no organization
    // table.
    if (c.content.isEmpty()) {
      TDpuConnection conn;
      QFile(folder + "/data.db").open(QIODevice::WriteOnly);  // an empty file is an empty database
      conn.SetDatabase(folder + "/data.db");
      conn.Open();
      TDpuQuery q(&conn);
      q.SetSQL(QStringLiteral("CREATE TABLE package (id INTEGER PRIMARY KEY)"));
      q.ExecSQL();
    } else {
      QFile f(folder + "/data.db");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    // WORKERS=2 lets the test check that choices are restored despite the failed connection.
    WriteIni(QStringLiteral("[DPU_EXPORT]\nDatabasePath=%1\nWORKERS=2\n").arg(folder));

    auto dlg = Show();
    const QStringList errors = app.Texts(TMsgKind::Error);
    // Exactly one box: the not-installed text, a line break, then the database's error.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith(kNotInstalled + "\n"));
    EXPECT_TRUE(errors[0].contains(QString::fromUtf8(c.errorPart))) << errors[0].toStdString();
    EXPECT_EQ(dlg->OrganizationLookup->RowCount(), 0);
    EXPECT_EQ(Ticked(dlg->eWorkers), QList<int>{2}) << "the choices are restored";
    EXPECT_TRUE(dlg->Timer1->isActive());
    // The database failure is shown only as a box, never as a handled exception.
    EXPECT_TRUE(app.HandledExceptions().isEmpty());
  }
}

}  // namespace
