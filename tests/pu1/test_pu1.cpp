// ПУ-1 export against a real host database (Firebird, embedded) and a real
// DPU data.db: the rows written into first_pu for each kind, the package they
// go into, and the failures of the host source.

#include "../frame/FrameTestDb.h"
#include "../frame/FrameTestSupport.h"

#include "generator/uPU1PackageGenerator.h"
#include "generator/uPU1RecordGenerator.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace frametest;
using platform::TIntfPtr;

namespace {

// Persons of the host:
//  9001 selected, full card, identification number with Cyrillic look-alikes;
//  9002 selected, has left (WORK_TO set);
//  9003 not selected;
//  9004 selected, neither insurance nor personal number, "null" texts;
//  9005 selected, home phone "НЕТ", no mobile phone.
const QStringList kHostRows = {
    QStringLiteral("INSERT INTO OK_DIRECTORY (ID, ID_DIRECTORY, SENSE, CODE) VALUES (50, 1, 'Беларусь', '112')"),
    QStringLiteral(
        "INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, INSURANCE_NUMER, LAST_NAME, FIRST_NAME, SECOND_NAME, "
        "PREV_LAST_NAME, SEX, ID_CITIZEN, BORN_DATA, BORN_CITY, BORN_AREA, BORN_REGION, BORN_COUNTRY, DOCUMENT_NUMER, "
        "DOCUMENT_SERIAL, DOCUMENT_DATA, DOCUMENT_ISSUE, HOMEPHONE, MOBILE_PHONE, WORKPHONE, ADDRESS_INDEX, "
        "ADDRESS_AREA, ADDRESS_CITY, ADDRESS_STREET, ADDRESS_HOUSE, ADDRESS_BUILDING, ADDRESS_FLAT) VALUES "
        "(9001, '3010180A001PB1', ' 3010180арв001Рв1 ', ' Иванов ', 'Иван', 'Иванович', 'Петров', 'М', 50, "
        "'1980-05-17', 'минск', NULL, 'минская', 'беларусь', ' мр1234567 ', 'МР', '2015-03-02', 'Московский РУВД', "
        "'', '+375 29 123-45-67 моб', '8 017 2 доб.5', '220000', 'Минский', 'Минск', 'ул. Ленина', '5', '2', "
        "'17')"),
    QStringLiteral("INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, SEX, WORK_TO) VALUES "
                   "(9002, 'LEFT1', 'Ушедший', 'Пётр', 'М', '2023-12-31')"),
    QStringLiteral("INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, SEX) VALUES "
                   "(9003, 'OTHER1', 'Другой', 'Олег', 'М')"),
    QStringLiteral("INSERT INTO OK_PERSONAL (ID, LAST_NAME, FIRST_NAME, SEX, BORN_CITY, DOCUMENT_NUMER, "
                   "DOCUMENT_SERIAL, HOMEPHONE, ADDRESS_CITY, ADDRESS_HOUSE) VALUES "
                   "(9004, 'Сидорова', 'Анна', 'Ж', 'null', '7654321', 'null', '(029)123 45 67 дом', 'Гродно', '3')"),
    QStringLiteral("INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, SEX, HOMEPHONE, "
                   "MOBILE_PHONE, WORKPHONE) VALUES (9005, 'ВН5', 'Кузнецов', 'Кирилл', 'М', 'НЕТ', NULL, 'нет')"),
};

const QVariant kSelected = QVariantList{9001, 9002, 9004, 9005};

class PU1Test : public ::testing::Test {
 protected:
  PU1Test() : fScope(&fApp), fToday(QDate(2024, 4, 15)), fHost(false) { fHost.Exec(kHostRows); }

  bool Run(uint8_t kind, const QVariant& ids, const QString& extraFilter = QString()) {
    TIntfPtr<IPackageGenerator> g = CreatePU1Generator(kind, fDb.Connection(), fHost.AppServer(), &fOrg);
    EXPECT_TRUE(g);
    g->SetExtraFilter(extraFilter);
    return g->GenerateForIds(ids);
  }

  // The first_pu row of a person, found by a column value.
  QVariantMap Row(const QString& where) { return fDb.Row(QStringLiteral("SELECT * FROM first_pu WHERE ") + where); }

  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope;
  TPinnedToday fToday;
  testsupport::THostDbFixture fHost;
  TTestDpuDb fDb;
  TOrganization fOrg{7, QStringLiteral("190000001"), QStringLiteral("500000001")};
};

TEST_F(PU1Test, RegistrationWritesOneCleanedRowPerSelectedWorkingPerson) {
  ASSERT_TRUE(Run(0, kSelected));
  EXPECT_TRUE(fApp.Messages().isEmpty()) << fApp.Texts().join("|").toStdString();
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu")), 3);  // 9002 has left, 9003 is not selected
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu"), QStringLiteral("last_name IN ('УШЕДШИЙ', 'ДРУГОЙ')")), 0);

  const QVariantMap r = Row(QStringLiteral("last_name = 'ИВАНОВ'"));
  const QVariantMap expected{
      {"type", QStringLiteral("Регистрация")},
      {"first_name", QStringLiteral("ИВАН")},
      {"middle_name", QStringLiteral("ИВАНОВИЧ")},
      {"birthday", QStringLiteral("17/05/1980")},
      {"sex", QStringLiteral("М")},
      {"citizenship", QStringLiteral("112")},
      // Latin capitals in place of the look-alikes; the passport is not written
      // beside an identification number.
      {"document_id_number", QStringLiteral("3010180APB001PB1")},
      {"document_serial", QVariant()},
      {"document_number", QVariant()},
      {"document_issue_date", QStringLiteral("02/03/2015")},
      {"document_authority", QStringLiteral("МОСКОВСКИЙ РУВД")},
      {"born_city", QStringLiteral("МИНСК")},
      {"born_district", QString()},
      {"born_region", QStringLiteral("МИНСКАЯ")},
      {"born_country", QStringLiteral("БЕЛАРУСЬ")},
      {"address", QStringLiteral("МИНСКИЙ Р-Н, МИНСК, УЛ. ЛЕНИНА,Д.5К.2КВ.17")},
      {"zip_code", QStringLiteral("220000")},
      // Empty home phone: the mobile phone, blanks and letters removed.
      {"home_phone", QStringLiteral("+37529123-45-67")},
      // The work phone loses its blanks only.
      {"work_phone", QStringLiteral("80172доб.5")},
      {"insurance_number", QVariant()},
      {"package_id", qint64(1)},
  };
  for (auto it = expected.begin(); it != expected.end(); ++it)
    EXPECT_EQ(r.value(it.key()), it.value()) << it.key().toStdString() << ": " << r.value(it.key()).toString().toStdString();
}

TEST_F(PU1Test, PersonWithoutNumbersKeepsPassportAndNullTextRule) {
  ASSERT_TRUE(Run(0, kSelected));
  const QVariantMap r = Row(QStringLiteral("last_name = 'СИДОРОВА'"));
  ASSERT_FALSE(r.isEmpty());
  EXPECT_FALSE(r.value("document_id_number").isValid());        // no number at all: null
  EXPECT_EQ(r.value("document_number"), QStringLiteral("7654321"));  // kept
  EXPECT_EQ(r.value("document_serial"), QStringLiteral("null"));     // small letters: written as text
  EXPECT_FALSE(r.value("born_city").isValid());                  // exactly "NULL": null
  // Letters go, digits, blanks and brackets stay; there is no mobile phone.
  EXPECT_EQ(r.value("home_phone"), QStringLiteral("(029)1234567"));
  EXPECT_EQ(r.value("address"), QStringLiteral("ГРОДНО, Д.3"));
  EXPECT_FALSE(r.value("document_authority").isValid());  // registration keeps a null authority null

  // "НЕТ" is removed by the host; the empty home phone takes the mobile
  // phone, which the host gives as empty text for a null.
  const QVariantMap k = Row(QStringLiteral("last_name = 'КУЗНЕЦОВ'"));
  ASSERT_FALSE(k.isEmpty());
  EXPECT_EQ(k.value("home_phone"), QString(""));
  EXPECT_EQ(k.value("work_phone"), QStringLiteral("нет"));
  EXPECT_EQ(k.value("document_id_number"), QStringLiteral("BH5"));
}

TEST_F(PU1Test, ChangeCarriesCertificateNamesAndTheAddress) {
  ASSERT_TRUE(Run(1, QVariantList{9001, 9005}));
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu")), 2);
  const QVariantMap r = Row(QStringLiteral("last_name = 'ИВАНОВ'"));
  EXPECT_EQ(r.value("type"), QStringLiteral("Изменение анкетных данных"));
  EXPECT_EQ(r.value("insurance_number"), QStringLiteral("3010180APB001PB1"));
  EXPECT_EQ(r.value("document_id_number"), QStringLiteral("3010180APB001PB1"));
  EXPECT_EQ(r.value("insurance_last_name"), QStringLiteral("ПЕТРОВ"));
  EXPECT_EQ(r.value("insurance_first_name"), QStringLiteral("ИВАН"));
  EXPECT_EQ(r.value("insurance_issue_date"), QStringLiteral("17/05/1980"));
  EXPECT_EQ(r.value("address"), QStringLiteral("МИНСКИЙ Р-Н, МИНСК, УЛ. ЛЕНИНА,Д.5К.2КВ.17"));
  EXPECT_FALSE(r.value("document_number").isValid());
  EXPECT_FALSE(r.value("document_serial").isValid());

  // The change source keeps "НЕТ" in the home phone; the clean-up removes it,
  // and the empty home phone takes the (empty) mobile phone.
  const QVariantMap k = Row(QStringLiteral("last_name = 'КУЗНЕЦОВ'"));
  EXPECT_EQ(k.value("insurance_last_name"), QStringLiteral("КУЗНЕЦОВ"));
  EXPECT_EQ(k.value("home_phone"), QString(""));
  EXPECT_EQ(k.value("document_authority"), QString());  // change gives empty text for a null authority
}

TEST_F(PU1Test, RestoreWritesTheCertificateColumnsOnly) {
  ASSERT_TRUE(Run(2, QVariantList{9001}));
  const QVariantMap r = Row(QStringLiteral("1 = 1"));
  EXPECT_EQ(r.value("type"), QStringLiteral("Восстановление свидетельства"));
  EXPECT_EQ(r.value("insurance_number"), QStringLiteral("3010180APB001PB1"));
  EXPECT_EQ(r.value("insurance_last_name"), QStringLiteral("ИВАНОВ"));
  EXPECT_EQ(r.value("insurance_first_name"), QStringLiteral("ИВАН"));
  EXPECT_EQ(r.value("insurance_middle_name"), QStringLiteral("ИВАНОВИЧ"));
  EXPECT_EQ(r.value("insurance_issue_date"), QStringLiteral("17/05/1980"));
  for (const char* column : {"last_name", "first_name", "document_number", "address", "home_phone", "birthday"})
    EXPECT_FALSE(r.value(column).isValid()) << column;
}

TEST_F(PU1Test, ThreeKindsOfOneDayShareOnePackage) {
  ASSERT_TRUE(Run(0, QVariantList{9001}));
  ASSERT_TRUE(Run(1, QVariantList{9001}));
  ASSERT_TRUE(Run(2, QVariantList{9001}));
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 1);
  const QVariantMap p = fDb.Row(QStringLiteral("SELECT * FROM package"));
  EXPECT_EQ(p.value("type"), QStringLiteral("null"));
  EXPECT_EQ(p.value("package_type"), QStringLiteral("FIRST_PU"));
  EXPECT_EQ(p.value("year"), qint64(0));
  EXPECT_EQ(p.value("quarter"), qint64(0));
  EXPECT_EQ(p.value("alias"), QStringLiteral("ПУ1 - 15.04.2024"));
  EXPECT_EQ(p.value("status"), QStringLiteral("DRAFT"));
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu"), QStringLiteral("package_id = %1").arg(p.value("id").toInt())), 3);

  fToday.Set(QDate(2024, 4, 16));
  ASSERT_TRUE(Run(0, QVariantList{9001}));
  EXPECT_EQ(fDb.Count(QStringLiteral("package")), 2);
}

TEST_F(PU1Test, ExtraFilterIsAppendedToTheCondition) {
  ASSERT_TRUE(Run(0, kSelected, QStringLiteral(" AND P.SEX = 'Ж'")));
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu")), 1);
  EXPECT_EQ(fDb.Scalar(QStringLiteral("SELECT last_name FROM first_pu")).toString(), QStringLiteral("СИДОРОВА"));
}

TEST_F(PU1Test, HostErrorShowsOneMessageAndWritesNoRow) {
  struct TCase {
    const char* name;
    QVariant ids;
    QString filter;
  };
  const TCase cases[] = {
      {"broken extra filter", kSelected, QStringLiteral(" AND NO_SUCH_COLUMN = 1")},
      {"no keys", QVariant(), QString()},
      {"empty key list", QVariantList{}, QString()},
  };
  for (const TCase& c : cases) {
    fApp.ClearRecords();
    EXPECT_THROW(Run(0, c.ids, c.filter), platform::EAbort) << c.name;
    ASSERT_EQ(fApp.Messages().size(), 1) << c.name;
    EXPECT_EQ(fApp.Messages()[0].Kind, platform::TMsgKind::Error);
    EXPECT_TRUE(fApp.Messages()[0].Text.startsWith(QStringLiteral("Ошибка получения исходных данных\n"))) << c.name;
    EXPECT_GT(fApp.Messages()[0].Text.size(), QStringLiteral("Ошибка получения исходных данных\n").size());
    EXPECT_EQ(fDb.Count(QStringLiteral("first_pu")), 0) << c.name;
    EXPECT_EQ(fDb.Count(QStringLiteral("package")), 1) << c.name;  // the draft package stays
  }
}

TEST_F(PU1Test, LockedDatabaseWhileWritingShowsTheLockMessage) {
  // The package exists already, so only the row inserts meet the lock.
  ASSERT_TRUE(Run(0, QVariantList{9001}));
  fDb.Exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO organization(id) VALUES (99);"));
  EXPECT_THROW(Run(0, kSelected), platform::EAbort);
  fDb.Exec(QStringLiteral("ROLLBACK;"));
  EXPECT_EQ(fApp.Texts(), QStringList{QStringLiteral("Скорее всего открыта программа ДПУ")});
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu")), 1);
}

TEST_F(PU1Test, AFailedCommitKeepsEveryRowACommitOfItsOwnCanWrite) {
  // The file checks each row's surname only when the transaction commits:
  // the three rows of the run go in one transaction, whose COMMIT fails.
  fDb.Exec(QStringLiteral(
      "CREATE TABLE allowed(name TEXT PRIMARY KEY); INSERT INTO allowed VALUES ('ИВАНОВ'), ('КУЗНЕЦОВ');"
      "CREATE TABLE checked(name TEXT REFERENCES allowed(name) DEFERRABLE INITIALLY DEFERRED);"
      "CREATE TRIGGER check_name AFTER INSERT ON first_pu BEGIN INSERT INTO checked VALUES (NEW.last_name); END;"));
  ASSERT_EQ(sqlite3_exec(fDb.Connection()->Handle(), "PRAGMA foreign_keys = ON", nullptr, nullptr, nullptr),
            SQLITE_OK);
  EXPECT_THROW(Run(0, kSelected), platform::EAbort);
  // The run is reported as failed; the rows that could be written are.
  EXPECT_EQ(fApp.Texts(), QStringList{QStringLiteral("Экспорт данных не выполнен.\nFOREIGN KEY constraint failed")});
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu")), 2);
  EXPECT_EQ(fDb.Count(QStringLiteral("first_pu"), QStringLiteral("last_name IN ('ИВАНОВ', 'КУЗНЕЦОВ')")), 2);
  EXPECT_FALSE(fDb.Connection()->InTransaction());
}

// The record generator framework on a real source.
class RecordsFrameworkTest : public PU1Test {
 protected:
  class TProbe : public TRegisterRecordGenerator {
   public:
    using TRegisterRecordGenerator::TRegisterRecordGenerator;
    int Writes = 0;

   protected:
    void WriteRecord(platform::TClientDataSet*) override { ++Writes; }
  };
};

TEST_F(RecordsFrameworkTest, WalkAdvancesTheSinkOncePerRowAndQueriesOnce) {
  TRecordingProgress sink;
  auto g = CreateRecordsGenerator<TProbe>(fDb.Connection(), fHost.AppServer(), &sink);
  g->SetIds(kSelected);
  fHost.Server().ResetCounters();
  g->Load();
  g->Load();  // already open: no second query
  EXPECT_EQ(fHost.Server().GetRecordsCount(), 1);
  g->Generate();
  EXPECT_EQ(fHost.Server().GetRecordsCount(), 1);
  EXPECT_EQ(g->Writes, 3);
  EXPECT_EQ(sink.Calls, (QStringList{"IncMax(3)", "Step(1)", "Step(1)", "Step(1)"}));
  EXPECT_FALSE(g->Source()->Active());
}

TEST_F(RecordsFrameworkTest, EmptySourceCountsZeroAndWritesNothing) {
  TRecordingProgress sink;
  auto g = CreateRecordsGenerator<TProbe>(fDb.Connection(), fHost.AppServer(), &sink);
  g->SetIds(QVariantList{123456});
  g->Generate();
  EXPECT_EQ(g->Writes, 0);
  EXPECT_EQ(sink.Calls, QStringList{"IncMax(0)"});
  EXPECT_TRUE(fApp.Messages().isEmpty());
  EXPECT_FALSE(g->Source()->Active());
}

// A registration writer over a source of the test's own columns.
class TOwnSourceGenerator : public TRegisterRecordGenerator {
 public:
  using TRegisterRecordGenerator::TRegisterRecordGenerator;
  QString SourceSQL;

 protected:
  QString GetSourceSQL() override { return SourceSQL; }
};

TEST_F(RecordsFrameworkTest, PhoneRulesAndPassportOnASourceWithoutNumbers) {
  // No "insurance_number" and no "document_id_number": the base clean-up
  // leaves every row alone, so the passport stays.
  auto g = CreateRecordsGenerator<TOwnSourceGenerator>(fDb.Connection(), fHost.AppServer(), nullptr);
  g->SourceSQL = QStringLiteral(
      "SELECT P.ID, CAST('Регистрация' AS VARCHAR(50)) AS type, P.LAST_NAME AS last_name, "
      "CASE P.ID WHEN 9001 THEN CAST('' AS VARCHAR(30)) WHEN 9005 THEN CAST('дом 12' AS VARCHAR(30)) END AS home_phone, "
      "CASE P.ID WHEN 9004 THEN CAST('+375 29 моб' AS VARCHAR(30)) WHEN 9005 THEN CAST('33' AS VARCHAR(30)) END "
      "AS mobile_phone, CAST('МР' AS VARCHAR(10)) AS document_serial, CAST('1234567' AS VARCHAR(10)) AS document_number "
      "FROM OK_PERSONAL P");
  g->SetIds(kSelected);
  g->SetPackageId(5);
  g->Generate();
  EXPECT_TRUE(fApp.Messages().isEmpty()) << fApp.Texts().join("|").toStdString();
  ASSERT_EQ(fDb.Count(QStringLiteral("first_pu")), 3);

  struct TCase {
    const char* lastName;
    QVariant homePhone;
  };
  const TCase cases[] = {
      {"Иванов", QVariant()},                          // empty home phone, null mobile: null
      {"Сидорова", QStringLiteral("+375 29 ")},         // null home phone takes the cleaned mobile phone
      {"Кузнецов", QStringLiteral(" 12")},              // letters go, the mobile phone is not used
  };
  for (const TCase& c : cases) {
    const QVariantMap r = Row(QStringLiteral("trim(last_name) = '%1'").arg(QString::fromUtf8(c.lastName)));
    ASSERT_FALSE(r.isEmpty()) << c.lastName;
    EXPECT_EQ(r.value("home_phone"), c.homePhone) << c.lastName;
    EXPECT_EQ(r.value("document_serial"), QStringLiteral("МР")) << c.lastName;
    EXPECT_EQ(r.value("document_number"), QStringLiteral("1234567")) << c.lastName;
    EXPECT_EQ(r.value("package_id"), qint64(5)) << c.lastName;
  }
}

// Copies each row into two texts in turn, their parameters in other orders.
class TTwoTextsGenerator : public TRegisterRecordGenerator {
 public:
  using TRegisterRecordGenerator::TRegisterRecordGenerator;
  QStringList Bound;

 protected:
  void WriteRecord(platform::TClientDataSet* Source) override {
    static const QString kFirst = QStringLiteral("SELECT :id, :last_name, :first_name");
    static const QString kSecond = QStringLiteral("SELECT :FIRST_NAME, :nothing, :ID");
    for (const QString& text : {kFirst, kSecond, QStringLiteral("SELECT :Last_Name")}) {
      fQuery->SetSQL(text);
      AssignParams(Source);
      QStringList values;
      for (const QString& name : fQuery->ParamNames()) values << fQuery->Param(name).toString().trimmed();
      Bound << values.join(QLatin1Char('|'));
    }
  }
};

TEST_F(RecordsFrameworkTest, EachTextTakesEachRowsValuesUnderItsOwnParameters) {
  auto g = CreateRecordsGenerator<TTwoTextsGenerator>(fDb.Connection(), fHost.AppServer(), nullptr);
  g->SetIds(kSelected);
  g->Generate();
  const int rows = int(g->Bound.size()) / 3;
  ASSERT_GE(rows, 2) << g->Bound.join(',').toStdString();
  const QSet<QString> ids{"9001", "9002", "9004", "9005"};
  QSet<QString> seen;
  for (int row = 0; row < rows; ++row) {
    const QStringList first = g->Bound[row * 3].split(QLatin1Char('|'));
    const QStringList second = g->Bound[row * 3 + 1].split(QLatin1Char('|'));
    const QString third = g->Bound[row * 3 + 2];
    ASSERT_EQ(first.size(), 3);
    ASSERT_EQ(second.size(), 3);
    EXPECT_TRUE(ids.contains(first[0])) << first.join(',').toStdString();
    EXPECT_FALSE(first[1].isEmpty());
    EXPECT_FALSE(first[2].isEmpty());
    EXPECT_EQ(second, (QStringList{first[2], QString(), first[0]}));
    EXPECT_EQ(third, first[1]);
    seen << first[0];
  }
  EXPECT_EQ(seen.size(), rows);  // every row its own values
}

TEST_F(RecordsFrameworkTest, OpenErrorLeavesSourceClosedAndTheWalkFails) {
  TRecordingProgress sink;
  auto g = CreateRecordsGenerator<TProbe>(fDb.Connection(), fHost.AppServer(), &sink);
  g->SetIds(QVariant());
  EXPECT_THROW(g->Generate(), platform::Exception);
  EXPECT_EQ(fApp.Messages().size(), 1);
  EXPECT_EQ(g->Writes, 0);
  EXPECT_TRUE(sink.Calls.isEmpty());
}

}  // namespace
