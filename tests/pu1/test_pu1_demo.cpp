// A ПУ-1 registration export over the demo host database, end to end: the
// generator made by kind, the package found or made, the rows written.

#include "../frame/FrameTestDb.h"
#include "../frame/FrameTestSupport.h"

#include "generator/uPU1PackageGenerator.h"
#include "platform/app/ScriptedApplication.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

using namespace frametest;

TEST(PU1Demo, RegistrationOfSelectedCardsWritesTheExpectedRows) {
  platform::TScriptedApplicationObject app;
  platform::TScopedApplication scope(&app);
  TPinnedToday today(QDate(2025, 4, 20));
  testsupport::THostDbFixture host;  // demo data
  TTestDpuDb dpu;
  TOrganization org{7, QStringLiteral("190000001"), QStringLiteral("500000001")};

  // Card 6 has left (end-of-work date), the other cards are not selected.
  platform::TIntfPtr<IPackageGenerator> g = CreatePU1Generator(0, dpu.Connection(), host.AppServer(), &org);
  ASSERT_TRUE(g);
  ASSERT_TRUE(g->GenerateForIds(QVariantList{1, 2, 6, 13}));
  EXPECT_TRUE(app.Messages().isEmpty()) << app.Texts().join("|").toStdString();

  EXPECT_EQ(dpu.Count(QStringLiteral("first_pu")), 3);
  EXPECT_EQ(dpu.Scalar(QStringLiteral("SELECT alias FROM package")).toString(), QStringLiteral("ПУ1 - 20.04.2025"));

  const QVariantMap ivanov = dpu.Row(QStringLiteral("SELECT * FROM first_pu WHERE last_name = 'ИВАНОВ'"));
  EXPECT_EQ(ivanov.value("document_id_number"), QStringLiteral("3010180A001PB3"));
  EXPECT_FALSE(ivanov.value("document_number").isValid());
  EXPECT_EQ(ivanov.value("citizenship"), QStringLiteral("112"));
  EXPECT_EQ(ivanov.value("birthday"), QStringLiteral("01/01/1980"));
  EXPECT_EQ(ivanov.value("document_authority"), QStringLiteral("ФРУНЗЕНСКОЕ РУВД Г. МИНСКА"));
  EXPECT_EQ(ivanov.value("address"), QStringLiteral("МИНСК, УЛ. ПОБЕДИТЕЛЕЙ,Д.10К.2КВ.15"));
  EXPECT_EQ(ivanov.value("home_phone"), QStringLiteral("(017)123-45-67."));
  EXPECT_EQ(ivanov.value("work_phone"), QStringLiteral("2-34-56доб.12"));

  const QVariantMap petrova = dpu.Row(QStringLiteral("SELECT * FROM first_pu WHERE last_name = 'ПЕТРОВА'"));
  EXPECT_EQ(petrova.value("document_id_number"), QStringLiteral("4150385A002PB1"));  // Cyrillic А, Р, В in the host
  EXPECT_EQ(petrova.value("home_phone"), QStringLiteral("+375(29)765-43-21"));    // "НЕТ" -> the mobile phone
  EXPECT_EQ(petrova.value("address"), QStringLiteral("БОРИСОВСКИЙ Р-Н, БОРИСОВ, УЛ. ГАГАРИНА,Д.5КВ.7"));
  EXPECT_EQ(petrova.value("born_district"), QStringLiteral("БОРИСОВСКИЙ"));

  const QVariantMap belov = dpu.Row(QStringLiteral("SELECT * FROM first_pu WHERE last_name = 'БЕЛОВ'"));
  EXPECT_FALSE(belov.value("document_id_number").isValid());
  EXPECT_EQ(belov.value("document_number"), QString(""));
  EXPECT_EQ(belov.value("address"), QString(""));
}

// Rows go in many a transaction: a row the database refuses ends the run, the
// rows before it stay written and nothing holds the file afterwards.
TEST(PU1Demo, ARefusedRowEndsTheRunWithTheRowsBeforeItWritten) {
  platform::TScriptedApplicationObject app;
  platform::TScopedApplication scope(&app);
  TPinnedToday today(QDate(2025, 4, 20));
  testsupport::THostDbFixture host;
  TTestDpuDb dpu;
  dpu.Exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON first_pu WHEN NEW.last_name = 'ПЕТРОВА' "
                          "BEGIN SELECT RAISE(ABORT, 'анкета отклонена'); END;"));
  TOrganization org{7, QStringLiteral("190000001"), QStringLiteral("500000001")};
  platform::TIntfPtr<IPackageGenerator> g = CreatePU1Generator(0, dpu.Connection(), host.AppServer(), &org);
  EXPECT_THROW(g->GenerateForIds(QVariantList{1, 2, 13}), platform::EAbort);
  EXPECT_FALSE(dpu.Connection()->InTransaction());
  EXPECT_EQ(dpu.Count(QStringLiteral("first_pu")), 1);
  EXPECT_EQ(dpu.Scalar(QStringLiteral("SELECT last_name FROM first_pu")).toString(), QStringLiteral("ИВАНОВ"));
}
