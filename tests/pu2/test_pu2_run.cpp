// A ПУ-2 run through the package generator, on a real host database and a
// real data.db: loading once, normalising the real texts' rows, the errors
// of the host sources and the review form.

#include "tests/pu2/Pu2HostData.h"
#include "tests/pu2/Pu2TestSupport.h"

#include "generator/uPU2PackageGenerator.h"
#include "generator/uPU2Queries.h"
#include "platform/core/DateTime.h"
#include "platform/app/ScriptedApplication.h"
#include "tests/support/DpuDbFixture.h"
#include "tests/support/HostDbFixture.h"

using platform::TClientDataSet;
using pu2test::Column;
using pu2test::MakeGenerator;

namespace {

class PU2Run : public ::testing::Test {
 protected:
  void SetUp() override {
    fHost.Exec(pu2test::HostCatalog());
    fHost.Exec(pu2test::HostPersons());
  }

  // A package generator for quarter 2 of 2021 with every kind included.
  platform::TIntfPtr<IPackageGenerator> MakePackageGenerator() {
    // Each setter returns the generator, so the settings can be chained. Tests may override any of
    // them afterwards, since each setter simply replaces the earlier value.
    platform::TIntfPtr<IPackageGenerator> g(new TPU2PackageGenerator(&fDpu.Connection(), fHost.AppServer(), &fOrg));
    g->SetGeneralPlace("220")
        ->SetInternalWorkers("221")
        ->SetExternalWorkers("222")
        ->SetWorkerCategories("1")
        ->SetExcludedOperations("-9876543")
        ->SetDivisionOutput(2)
        ->SetDateFrom(-1)
        ->SetDateTo(-1)
        ->SetIncludeHire(true)
        ->SetIncludeDismiss(true)
        ->SetIncludeMovement(true);
    return g;
  }

  QString Position(TPU2Section2RecordGenerator* g, int assignment, const QString& field) {
    // The filter is switched off so that Locate searches every row. A failed Locate is only an
    // expectation, so the field is then read from whatever record is current.
    TClientDataSet* p = g->Position();
    p->SetFiltered(false);
    EXPECT_TRUE(p->Locate("ASSIGNMENT_ID", {assignment}));
    return p->FieldByName(field)->IsNull() ? QStringLiteral("<null>") : p->FieldByName(field)->AsString();
  }

  testsupport::THostDbFixture fHost{false};
  testsupport::TDpuDbFixture fDpu;
  // Members are initialised in declaration order, so fDpu exists before fOrg reads its
  // organization, and fApp exists before fAppScope takes its address.
  TOrganization fOrg{int32_t(fDpu.Organization().Id), fDpu.Organization().UnpTax, fDpu.Organization().UnpFond};
  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fAppScope{&fApp};
};

TEST_F(PU2Run, LoadQueriesEachSourceOnceAndNormalisesTheRealRows) {
  auto g = MakeGenerator(&fDpu.Connection(), fHost.AppServer());
  // The counters are reset after SetUp's inserts, so the five that follow are one fetch per host
  // text.
  fHost.Server().ResetCounters();
  g->Prepare();
  g->Load();
  EXPECT_EQ(fHost.Server().GetRecordsCount(), 5);
  EXPECT_EQ(g->Position()->IndexFieldNames(), "insurance_number; ID_POST");

  // A4: the assignment that ended on 31 March stays in the previous quarter,
  // completed from the transfer that followed it.
  EXPECT_EQ(Position(g.get(), 2005, "CURRENT_PERIOD"), "1");
  EXPECT_EQ(Position(g.get(), 2005, "DISMISS_DATE"), "31/03/2021");
  EXPECT_EQ(Position(g.get(), 2005, "DISMISS_ORDER_DATE"), "30/03/2021");
  EXPECT_EQ(Position(g.get(), 2005, "DISMISS_ORDER_NUMBER"), "31-п");
  EXPECT_EQ(Position(g.get(), 2006, "CURRENT_PERIOD"), "0");
  // A1's only position row takes its qualification's class.
  EXPECT_EQ(Position(g.get(), 2001, "CLASS"), "5");

  // An edit between the two loads (as the review form makes) survives the
  // second one, and nothing is fetched again.
  g->Position()->Edit();
  g->Position()->FieldByName("NAME_POSITION")->SetAsString("ИСПРАВЛЕНО");
  g->Position()->Post();
  g->Prepare();
  g->Load();
  EXPECT_EQ(fHost.Server().GetRecordsCount(), 5);
  EXPECT_EQ(Position(g.get(), 2001, "NAME_POSITION"), "ИСПРАВЛЕНО");
  EXPECT_EQ(Position(g.get(), 2005, "CURRENT_PERIOD"), "1");
  QStringList ids = Column(g->Main(), "ID");
  ids.sort();
  // Main still has six rows, with A7 once per surname, while second_pu is written with one row per
  // person.
  EXPECT_EQ(ids, (QStringList{"A1", "A2", "A3", "A4", "A7", "A7"}));
}

TEST_F(PU2Run, WrittenRowsTakeTheirIdsFromTheSequenceTable) {
  // Each written id follows its sequence value: second_pu 100 gives 102, second_pu_r2 40 gives 41,
  // and the hire/dismiss sequence 7 gives 8.
  fDpu.SetSequence("second_pu", 100);
  fDpu.SetSequence("second_pu_r2", 40);
  fDpu.SetSequence("second_pu_hire_dismiss", 7);
  auto g = MakePackageGenerator();
  EXPECT_TRUE(g->Generate(false, QVariant(), 2021, 2));
  EXPECT_TRUE(fApp.Messages().isEmpty()) << fApp.Texts().join(" | ").toStdString();

  auto* pg = static_cast<TPU2PackageGenerator*>(g.get());
  const auto own = fDpu.Rows("second_pu", QStringLiteral("package_id = %1").arg(pg->PackageId()));
  ASSERT_FALSE(own.isEmpty());
  EXPECT_EQ(own.first()["id"].toLongLong(), 102);
  EXPECT_EQ(fDpu.Rows("second_pu_r2").first()["id"].toLongLong(), 41);
  EXPECT_EQ(fDpu.Rows("second_pu_hire_dismiss").first()["id"].toLongLong(), 8);
  QStringList persons;
  for (const auto& row : own) persons << row["insurance_number"].toString();
  persons.sort();
  EXPECT_EQ(persons, (QStringList{"A1", "A2", "A3", "A4", "A7"}));
  // A4's assignment that ended on 31 March went to the previous quarter's package.
  const auto prev = fDpu.Rows("second_pu", QStringLiteral("package_id = %1").arg(pg->PrevPackageId()));
  ASSERT_EQ(prev.size(), 1);
  EXPECT_EQ(prev.first()["insurance_number"].toString(), "A4");
}

TEST_F(PU2Run, EveryOptionOfThePackageGeneratorReachesTheHostTexts) {
  // Values that differ from option to option, so that one option handed on
  // in another's place changes a text.
  auto g = MakePackageGenerator();
  // The flags go in as bools here and as "1"/"0" strings on the expected generator below. Both
  // must complete to the same texts.
  g->SetGeneralPlace("220")
      ->SetInternalWorkers("221")
      ->SetExternalWorkers("222")
      ->SetWorkerCategories("2")
      ->SetExcludedOperations("3")
      ->SetPositionOutput(1)
      ->SetDivisionOutput(5)
      ->SetInclude2019(true)
      ->SetDateFrom(platform::EncodeDate(2021, 4, 2))
      ->SetDateTo(-1)
      ->SetIncludeHire(true)
      ->SetIncludeDismiss(false)
      ->SetIncludeMovement(true)
      ->SetExtraFilter(" AND P.ID > 0");
  fHost.Server().ResetCounters();
  EXPECT_TRUE(g->Generate(true, QVariantList{12, 40}, 2021, 2));

  // This generator has null arguments and is used only to complete the expected texts. Year,
  // quarter and the division filter are set by hand to match the true flag and the ids passed to
  // Generate.
  auto expected = MakeGenerator(nullptr, nullptr);
  expected->SetYear(2021);
  expected->SetQuarter(2);
  expected->SetFilterByDivisions(true);
  expected->SetIds(QVariantList{12, 40});
  expected->SetExtraFilter(" AND P.ID > 0");
  expected->SetGeneralPlace("220");
  expected->SetInternalWorkers("221");
  expected->SetExternalWorkers("222");
  expected->SetWorkerCategories("2");
  expected->SetExcludedOperations("3");
  expected->SetPositionOutput(1);
  expected->SetDivisionOutput(5);
  expected->SetInclude2019(true);
  expected->SetDateFrom(platform::EncodeDate(2021, 4, 2));
  expected->SetIncludeHire("1");
  expected->SetIncludeDismiss("0");
  expected->SetIncludeMovement("1");
  // Each text sent once, in the order the datasets are opened.
  EXPECT_EQ(fHost.Server().CommandLog(),
            (QStringList{expected->BuildSQL(pu2queries::MainSQL()),
                         expected->BuildSQL(pu2queries::HireDismissSQL(), "A"),
                         expected->BuildSQL(pu2queries::PositionSQL()),
                         expected->BuildSQL(pu2queries::QualificationSQL(), "A"),
                         expected->BuildSQL(pu2queries::PositionIdsSQL())}));
  // Dismissals left out: A2, dismissed in the period, is not written; A4's
  // transfer on 1 April lies before the period start.
  QStringList persons;
  for (const auto& row : fDpu.Rows("second_pu")) persons << row["insurance_number"].toString();
  persons.sort();
  EXPECT_EQ(persons, (QStringList{"A1", "A3"}));
}

TEST_F(PU2Run, ConfirmedReviewWritesTheRowsAsLeftInMainsOrderWithoutQueryingAgain) {
  // The previous hook is saved, so the global editor function can be put back once Generate
  // returns.
  const TDpuEditorFunc before =
      SetDpuEditorFunc([&](TClientDataSet* main, TClientDataSet*, TClientDataSet* position,
                           TClientDataSet* qualification, const QVariant&) {
        // The form orders the persons; here by surname, so that the order
        // differs from the host's.
        main->SetIndexFieldNames("last_name");
        position->SetFiltered(false);
        EXPECT_TRUE(position->Locate("ASSIGNMENT_ID", {2001}));
        position->Edit();
        position->FieldByName("NAME_POSITION")->SetAsString("ИСПРАВЛЕНО");
        position->Post();
        qualification->SetFiltered(false);
        qualification->First();
        while (!qualification->IsEmpty()) qualification->Delete();
        return true;
      });
  auto g = MakePackageGenerator();
  g->SetShowEditor(true);
  fHost.Server().ResetCounters();
  const bool written = g->Generate(false, QVariant(), 2021, 2);
  // The hook is restored before the ASSERT, which would otherwise end the test with the lambda
  // still installed.
  SetDpuEditorFunc(before);
  ASSERT_TRUE(written);
  EXPECT_EQ(fHost.Server().GetRecordsCount(), 5);

  auto* pg = static_cast<TPU2PackageGenerator*>(g.get());
  QStringList persons;
  for (const auto& row : fDpu.Rows("second_pu", QStringLiteral("package_id = %1").arg(pg->PackageId())))
    persons << row["insurance_number"].toString();
  // БЕЛОВ(А), ИВАНОВ, КУЗНЕЦОВ, ПЕТРОВ, СИДОРОВ.
  EXPECT_EQ(persons, (QStringList{"A7", "A1", "A4", "A2", "A3"}));
  EXPECT_EQ(fDpu.Count("second_pu_r2", "name_position = 'ИСПРАВЛЕНО'"), 1);
  EXPECT_EQ(fDpu.Count("second_pu_r2_qualification"), 0);
}

TEST_F(PU2Run, HostErrorOpeningPersonListShowsOneMessageAndEndsSilently) {
  auto g = MakePackageGenerator();
  // The unknown column makes the first text, the person list, fail on the host.
  g->SetExtraFilter(" AND NO_SUCH_COLUMN = 1");
  fHost.Server().ResetCounters();
  // The failure surfaces as EAbort after a single error message, and neither second_pu nor
  // second_pu_r2 gets a row.
  EXPECT_THROW(g->Generate(false, QVariant(), 2021, 2), platform::EAbort);
  ASSERT_EQ(fApp.Messages().size(), 1);
  EXPECT_EQ(fHost.Server().GetRecordsCount(), 1) << "no other source is asked once the person list has failed";
  EXPECT_EQ(fApp.Messages()[0].Kind, platform::TMsgKind::Error);
  EXPECT_TRUE(fApp.Messages()[0].Text.startsWith("Ошибка получения исходных данных\n")) << fApp.Messages()[0].Text.toStdString();
  EXPECT_EQ(fDpu.Count("second_pu"), 0);
  EXPECT_EQ(fDpu.Count("second_pu_r2"), 0);
}

TEST_F(PU2Run, HostErrorOpeningDetailEndsWithTheErrorBox) {
  // The hire and dismissal text needs this host function; the person list does not.
  fHost.Exec("DROP FUNCTION STRINGREPLACE");
  auto g = MakePackageGenerator();
  EXPECT_THROW(g->Generate(false, QVariant(), 2021, 2), platform::EAbort);
  ASSERT_EQ(fApp.Messages().size(), 1) << fApp.Texts().join(" | ").toStdString();
  EXPECT_EQ(fApp.Messages()[0].Kind, platform::TMsgKind::Error);
  EXPECT_TRUE(fApp.Texts()[0].startsWith("Экспорт данных не выполнен.\n")) << fApp.Texts()[0].toStdString();
  EXPECT_TRUE(fApp.Texts()[0].contains("STRINGREPLACE", Qt::CaseInsensitive)) << fApp.Texts()[0].toStdString();
  EXPECT_EQ(fDpu.Count("second_pu"), 0);
}

TEST_F(PU2Run, ReviewAskedWithoutReviewFormFailsAndWritesNothing) {
  // An empty function stands for no review form. It is restored at the end, after EXPECT_THROW,
  // which does not end the test.
  const TDpuEditorFunc before = SetDpuEditorFunc({});
  auto g = MakePackageGenerator();
  g->SetShowEditor(true);
  EXPECT_THROW(g->Generate(false, QVariant(), 2021, 2), platform::EAbort);
  EXPECT_EQ(fApp.Texts(), QStringList{"Экспорт данных не выполнен.\nФорма просмотра данных недоступна"});
  EXPECT_EQ(fDpu.Count("second_pu"), 0);
  EXPECT_EQ(fDpu.Count("second_pu_hire_dismiss"), 0);
  SetDpuEditorFunc(before);
}

TEST_F(PU2Run, ReviewFormGetsTheLoadedDatasetsAndCancelWritesNothing) {
  int calls = 0;
  QStringList names;
  const TDpuEditorFunc before =
      SetDpuEditorFunc([&](TClientDataSet* main, TClientDataSet* hireDismiss, TClientDataSet* position,
                           TClientDataSet* qualification, const QVariant& reportTemplate) {
        ++calls;
        // Only three names are collected, so the qualification set is checked for being active but
        // not for its name.
        names << main->Name() << hireDismiss->Name() << position->Name();
        EXPECT_TRUE(main->Active() && hireDismiss->Active() && position->Active() && qualification->Active());
        EXPECT_EQ(reportTemplate.toByteArray(), QByteArray("template"));
        // Returning false cancels the review: Generate returns false and writes no rows.
        return false;
      });
  auto g = MakePackageGenerator();
  g->SetShowEditor(true)->SetReportTemplate(QByteArray("template"));
  EXPECT_FALSE(g->Generate(false, QVariant(), 2021, 2));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(names, (QStringList{"Main", "HireDismiss", "Position"}));
  EXPECT_EQ(fDpu.Count("second_pu"), 0);
  EXPECT_EQ(fDpu.Count("second_pu_r2"), 0);
  SetDpuEditorFunc(before);
}

}  // namespace
