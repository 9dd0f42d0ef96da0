// THostServer over the embedded Firebird engine: typed rows, CHAR lengths,
// the Firebird dialect with the host functions, errors, server methods.

#include "host/data/HostDatabase.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/hostserver/HostServer.h"
#include "tests/support/HostDbFixture.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using platform::TDataPacket;
using platform::TFieldType;
using platform::THostServer;
using platform::VarIsNull;
using testsupport::ErrorOf;
using testsupport::PacketValue;
using testsupport::THostDbFixture;

namespace {

// Matches the name exactly against the packet's field list, so callers pass names as the engine
// reports them, upper case for unquoted aliases; a missing column throws with its name instead of
// yielding a default field.
const platform::TFieldDef& FieldOf(const TDataPacket& p, const QString& name) {
  for (const auto& f : p.Fields)
    if (f.Name == name) return f;
  throw platform::Exception(QStringLiteral("no field ") + name);
}

}  // namespace

TEST(HostServer, FirebirdDialectAndHostFunctions) {
  THostDbFixture db(false);
  // Person 2's number has two leading and two trailing blanks; assignment 11 starts 01.04.2025,
  // one day after person 2's WORK_TO, while assignment 10 starts 01.01.2025.
  db.Exec({QStringLiteral("INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, SEX, BORN_DATA, WORK_TO) "
                          "VALUES (1, '3010180A001PB3', 'иванов', 'М', '05.03.1980', NULL)"),
           QStringLiteral("INSERT INTO OK_PERSONAL (ID, PERSONAL_NUMER, LAST_NAME, SEX, BORN_DATA, WORK_TO) "
                          "VALUES (2, '  4020290B002PB5  ', 'петрова', 'Ж', '17.11.1990', '31.03.2025')"),
           QStringLiteral("INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, DATA_ASSIGNMENT, DATA_ASSIGNMENT_TO) "
                          "VALUES (10, 2, '01.01.2025', '31.03.2025')"),
           QStringLiteral("INSERT INTO OK_ASSIGNMENT (ID, ID_PERSON, DATA_ASSIGNMENT) VALUES (11, 2, '01.04.2025')")});

  // Aliases are written in lower case inside the derived table; the name check below shows they
  // come back upper case, in select order.
  const TDataPacket p = db.Select(QStringLiteral(
      "SELECT T.ID, T.last_name, T.code, T.born, T.born_text, T.n_len, T.next_day, T.sex, T.tail, T.sub, "
      "  T.flag, T.left_on, T.next_assignment, T.replaced, T.no_blanks "
      "FROM (SELECT P.ID, UPPER(P.LAST_NAME) AS last_name, "
      "        CASE WHEN P.ID = 1 THEN '01' ELSE '02' END AS code, "
      "        P.BORN_DATA AS born, "
      "        STRINGREPLACE(DATETOSTR(P.BORN_DATA), '.', '/') AS born_text, "
      "        STRLEN(P.PERSONAL_NUMER) AS n_len, "
      "        ADDDAY(P.BORN_DATA, 1) AS next_day, "
      "        RTRIM(P.SEX) AS sex, "
      "        RTRIM(P.PERSONAL_NUMER) AS tail, "
      "        SUBSTRING(TRIM(P.PERSONAL_NUMER) FROM 1 FOR 7) AS sub, "
      "        IIF(P.WORK_TO BETWEEN '01.01.2025' AND '31.03.2025', 1, 0) AS flag, "
      "        DATETOSTR(P.WORK_TO) AS left_on, "
      "        (SELECT FIRST 1 A.ID FROM OK_ASSIGNMENT A WHERE A.ID_PERSON = P.ID "
      "           AND ADDDAY(A.DATA_ASSIGNMENT, -1) = P.WORK_TO ORDER BY A.DATA_ASSIGNMENT DESC) AS next_assignment, "
      "        STRINGREPLACE('НЕТ 12 НЕТ', 'НЕТ', '') AS replaced, "
      "        STRINGREPLACE(' (017) 1 2 ', ' ', '') AS no_blanks "
      "      FROM OK_PERSONAL P) T "
      "ORDER BY T.ID"));

  ASSERT_EQ(p.Rows.size(), 2);
  QStringList names;
  for (const auto& f : p.Fields) names << f.Name;
  EXPECT_EQ(names.join(QLatin1Char(',')),
            QStringLiteral("ID,LAST_NAME,CODE,BORN,BORN_TEXT,N_LEN,NEXT_DAY,SEX,TAIL,SUB,FLAG,LEFT_ON,"
                           "NEXT_ASSIGNMENT,REPLACED,NO_BLANKS"));

  // Row 1
  EXPECT_EQ(PacketValue(p, 0, "ID").metaType(), QMetaType::fromType<int>());
  EXPECT_EQ(PacketValue(p, 0, "ID").toInt(), 1);
  EXPECT_EQ(PacketValue(p, 0, "last_name").toString(), QStringLiteral("ИВАНОВ"));
  EXPECT_EQ(PacketValue(p, 0, "code").toString(), QStringLiteral("01"));
  EXPECT_EQ(PacketValue(p, 0, "born").metaType(), QMetaType::fromType<QDate>());
  EXPECT_EQ(PacketValue(p, 0, "born").toDate(), QDate(1980, 3, 5));
  // DATETOSTR gives dd.mm.yyyy, so replacing each '.' with '/' turns 5 March 1980 into 05/03/1980.
  EXPECT_EQ(PacketValue(p, 0, "born_text").toString(), QStringLiteral("05/03/1980"));
  // '3010180A001PB3' has 14 characters and no blanks.
  EXPECT_EQ(PacketValue(p, 0, "n_len").toInt(), 14);
  EXPECT_EQ(PacketValue(p, 0, "next_day").toDate(), QDate(1980, 3, 6));
  EXPECT_EQ(PacketValue(p, 0, "sex").toString(), QStringLiteral("М"));
  EXPECT_EQ(PacketValue(p, 0, "sub").toString(), QStringLiteral("3010180"));
  // WORK_TO is NULL, so BETWEEN is not true and IIF takes its else value 0.
  EXPECT_EQ(PacketValue(p, 0, "flag").toInt(), 0);
  EXPECT_TRUE(VarIsNull(PacketValue(p, 0, "left_on")));
  // With WORK_TO NULL the ADDDAY comparison is never true, so the scalar subquery finds no row and
  // yields NULL.
  EXPECT_TRUE(VarIsNull(PacketValue(p, 0, "next_assignment")));
  // Both occurrences of 'НЕТ' are removed; the blanks around 12 remain.
  EXPECT_EQ(PacketValue(p, 0, "replaced").toString(), QStringLiteral(" 12 "));
  // Every blank is removed from ' (017) 1 2 ', leaving '(017)12'.
  EXPECT_EQ(PacketValue(p, 0, "no_blanks").toString(), QStringLiteral("(017)12"));

  // Row 2: blanks kept by the value, trailing ones removed by RTRIM; the
  // dd.mm.yyyy literals compare with the DATE column.
  EXPECT_EQ(PacketValue(p, 1, "last_name").toString(), QStringLiteral("ПЕТРОВА"));
  EXPECT_EQ(PacketValue(p, 1, "code").toString(), QStringLiteral("02"));
  // 18 is the 14 characters plus two leading and two trailing blanks: STRLEN counts blanks.
  EXPECT_EQ(PacketValue(p, 1, "n_len").toInt(), 18);
  // RTRIM drops only the two trailing blanks; the two leading ones stay.
  EXPECT_EQ(PacketValue(p, 1, "tail").toString(), QStringLiteral("  4020290B002PB5"));
  // TRIM strips both ends first, so characters 1 to 7 start at the first digit.
  EXPECT_EQ(PacketValue(p, 1, "sub").toString(), QStringLiteral("4020290"));
  // 31.03.2025 is the upper end of the BETWEEN range, which is inclusive, so flag is 1.
  EXPECT_EQ(PacketValue(p, 1, "flag").toInt(), 1);
  EXPECT_EQ(PacketValue(p, 1, "left_on").toString(), QStringLiteral("31.03.2025"));
  // Assignment 11 starts 01.04.2025; one day earlier is 31.03.2025, which equals WORK_TO, while
  // assignment 10 gives 31.12.2024 and does not match.
  EXPECT_EQ(PacketValue(p, 1, "next_assignment").toInt(), 11);

  EXPECT_EQ(FieldOf(p, "ID").DataType, TFieldType::Integer);
  EXPECT_EQ(FieldOf(p, "LAST_NAME").DataType, TFieldType::String);
  EXPECT_EQ(FieldOf(p, "LAST_NAME").Size, 60);
  // Both CASE branches, '01' and '02', are two characters long, so CODE has size 2.
  EXPECT_EQ(FieldOf(p, "CODE").Size, 2);
  EXPECT_EQ(FieldOf(p, "BORN").DataType, TFieldType::Date);
  EXPECT_EQ(FieldOf(p, "NEXT_DAY").DataType, TFieldType::Date);
}

// CHAR values are padded to their declared length counted in characters, so Cyrillic text gets the
// same padding as Latin text.
TEST(HostServer, CharValuesHaveTheirDeclaredLengthInCharacters) {
  THostDbFixture db(false);
  db.Exec({QStringLiteral("CREATE TABLE CHAR_TEST (ID INTEGER, C10 CHAR(10), C1 CHAR(1))"),
           QStringLiteral("INSERT INTO CHAR_TEST VALUES (1, 'абв', 'Ж')"),
           QStringLiteral("INSERT INTO CHAR_TEST VALUES (2, 'abcdefghij', 'M')"),
           QStringLiteral("INSERT INTO CHAR_TEST VALUES (3, 'ЁЁЁЁЁЁЁЁЁЁ', NULL)")});
  // The CASE mixes '01' and '2', so its type is two characters wide and '2' comes back as "2 ";
  // CAST pads 'x' to three characters.
  const TDataPacket p = db.Select(QStringLiteral(
      "SELECT C10, C1, CASE WHEN ID = 1 THEN '01' ELSE '2' END AS K, CAST('x' AS CHAR(3)) AS X3 "
      "FROM CHAR_TEST ORDER BY ID"));
  ASSERT_EQ(p.Rows.size(), 3);
  struct {
    int row;
    QString c10, k;
  } cases[] = {
      {0, QStringLiteral("абв       "), QStringLiteral("01")},
      {1, QStringLiteral("abcdefghij"), QStringLiteral("2 ")},
      {2, QStringLiteral("ЁЁЁЁЁЁЁЁЁЁ"), QStringLiteral("2 ")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PacketValue(p, c.row, "C10").toString(), c.c10) << c.row;
    EXPECT_EQ(PacketValue(p, c.row, "K").toString(), c.k) << c.row;
    EXPECT_EQ(PacketValue(p, c.row, "X3").toString(), QStringLiteral("x  ")) << c.row;
  }
  EXPECT_EQ(PacketValue(p, 0, "C1").toString(), QStringLiteral("Ж"));
  // A NULL in a CHAR column stays null rather than becoming a padded blank.
  EXPECT_TRUE(VarIsNull(PacketValue(p, 2, "C1")));
  EXPECT_EQ(FieldOf(p, "C10").Size, 10);
  EXPECT_EQ(FieldOf(p, "C1").Size, 1);
  // K takes the width of the longer branch '01'.
  EXPECT_EQ(FieldOf(p, "K").Size, 2);
}

TEST(HostServer, ValueTypesAndNulls) {
  THostDbFixture db(false);
  const TDataPacket p = db.Select(QStringLiteral(
      "SELECT CAST(7 AS SMALLINT) AS S, CAST(70000 AS INTEGER) AS I, CAST(5000000000 AS BIGINT) AS B, "
      "CAST(12.25 AS NUMERIC(10,2)) AS N, CAST(0.5 AS DOUBLE PRECISION) AS D, "
      "CAST('2025-03-31 10:20:30' AS TIMESTAMP) AS TS, CAST('текст' AS BLOB SUB_TYPE TEXT) AS TB, "
      "CAST(NULL AS INTEGER) AS NI, CAST(NULL AS DATE) AS ND, CAST(NULL AS VARCHAR(5)) AS NV, "
      "UPPER('абвгдеёжз xyz') AS U, TRUE AS BT, CAST('10:20:30' AS TIME) AS TM, "
      "CAST('ab' AS CHAR(3) CHARACTER SET OCTETS) AS OC "
      "FROM RDB$DATABASE"));
  ASSERT_EQ(p.Rows.size(), 1);
  EXPECT_EQ(PacketValue(p, 0, "S"), QVariant(7));
  EXPECT_EQ(PacketValue(p, 0, "I"), QVariant(70000));
  // 5000000000 does not fit in 32 bits, so the BIGINT value arrives as qint64.
  EXPECT_EQ(PacketValue(p, 0, "B").metaType(), QMetaType::fromType<qint64>());
  EXPECT_EQ(PacketValue(p, 0, "B").toLongLong(), 5000000000LL);
  // NUMERIC(10,2) arrives as a double, not as a scaled integer; 12.25 is exact in binary, so the
  // comparison is exact.
  EXPECT_EQ(PacketValue(p, 0, "N").metaType(), QMetaType::fromType<double>());
  EXPECT_DOUBLE_EQ(PacketValue(p, 0, "N").toDouble(), 12.25);
  EXPECT_DOUBLE_EQ(PacketValue(p, 0, "D").toDouble(), 0.5);
  EXPECT_EQ(PacketValue(p, 0, "TS").toDateTime(), QDateTime(QDate(2025, 3, 31), QTime(10, 20, 30)));
  EXPECT_EQ(PacketValue(p, 0, "TB").toString(), QStringLiteral("текст"));
  for (const char* n : {"NI", "ND", "NV"}) EXPECT_TRUE(VarIsNull(PacketValue(p, 0, n))) << n;
  EXPECT_EQ(PacketValue(p, 0, "U").toString(), QStringLiteral("АБВГДЕЁЖЗ XYZ"));
  EXPECT_EQ(PacketValue(p, 0, "BT"), QVariant(true));
  EXPECT_EQ(PacketValue(p, 0, "TM").toTime(), QTime(10, 20, 30));
  // A CHAR(3) in OCTETS is padded with a zero byte, not a blank, and arrives as three raw bytes.
  EXPECT_EQ(PacketValue(p, 0, "OC").toByteArray(), QByteArray("ab\0", 3));

  // Every integer width maps to Integer, NUMERIC and DOUBLE map to Float, a text BLOB maps to
  // String, OCTETS maps to Blob, and null-valued columns keep their declared type.
  const std::pair<const char*, TFieldType> types[] = {
      {"S", TFieldType::Integer}, {"I", TFieldType::Integer},   {"B", TFieldType::Integer},
      {"N", TFieldType::Float},   {"D", TFieldType::Float},     {"TS", TFieldType::DateTime},
      {"TB", TFieldType::String}, {"ND", TFieldType::Date},     {"NV", TFieldType::String},
      {"BT", TFieldType::Boolean}, {"OC", TFieldType::Blob}};
  for (const auto& [name, type] : types) EXPECT_EQ(FieldOf(p, name).DataType, type) << name;
}

TEST(HostServer, EngineErrorsAndUnknownProviderRaiseWithTheirText) {
  THostDbFixture db(false);
  THostServer& s = db.Server();
  TDataPacket p;
  const QString unknownTable = ErrorOf([&] { s.GetRecords("dspQuery", "SELECT X FROM NO_SUCH_TABLE", p); });
  EXPECT_TRUE(unknownTable.contains("Table unknown")) << unknownTable.toStdString();
  EXPECT_TRUE(unknownTable.contains("NO_SUCH_TABLE")) << unknownTable.toStdString();
  // The whole multi-line engine status text is kept, not just its first line.
  EXPECT_TRUE(unknownTable.contains('\n')) << "all lines of the engine's text";

  const QString unknownColumn = ErrorOf([&] { s.GetRecords("dspQuery", "SELECT P.NOPE FROM OK_PERSONAL P", p); });
  EXPECT_TRUE(unknownColumn.contains("Column unknown")) << unknownColumn.toStdString();
  EXPECT_TRUE(unknownColumn.contains("NOPE")) << unknownColumn.toStdString();

  // Day 45 and month 13 cannot be converted to a date, so the engine reports a conversion error.
  const QString badDate =
      ErrorOf([&] { s.GetRecords("dspQuery", "SELECT 1 FROM RDB$DATABASE WHERE CURRENT_DATE > '45.13.2025'", p); });
  EXPECT_TRUE(badDate.contains("conversion error")) << badDate.toStdString();

  // A query never changes the database: other statements are refused unrun.
  db.Exec("INSERT INTO COM_KATEGORIES (ID, NAME) VALUES (1, 'Рабочие')");
  // Each write form is refused with the same message, and the SELECT after the loop shows that the
  // row inserted by Exec is still there unchanged.
  for (const char* sql : {"DELETE FROM COM_KATEGORIES", "UPDATE COM_KATEGORIES SET NAME = 'x'",
                          "EXECUTE BLOCK AS BEGIN DELETE FROM COM_KATEGORIES; END"}) {
    const QString write = ErrorOf([&] { s.GetRecords("dspQuery", sql, p); });
    EXPECT_TRUE(write.contains("does not return a result set")) << sql << ": " << write.toStdString();
  }
  s.GetRecords("dspQuery", "SELECT NAME FROM COM_KATEGORIES", p);
  ASSERT_EQ(p.Rows.size(), 1);
  EXPECT_EQ(p.Rows[0][0].toString(), QStringLiteral("Рабочие"));

  // A provider name other than dspQuery is rejected, and the message names it.
  const QString provider = ErrorOf([&] { s.GetRecords("dspOther", "SELECT 1 FROM RDB$DATABASE", p); });
  EXPECT_TRUE(provider.contains("dspOther")) << provider.toStdString();

  // The server stays usable after errors; every call is counted.
  s.GetRecords("dspQuery", "SELECT 1 AS ONE FROM RDB$DATABASE", p);
  EXPECT_EQ(PacketValue(p, 0, "ONE").toInt(), 1);
  // 9 counts three engine errors, three refused writes, the NAME select, the unknown provider and
  // the final select, so failing calls count too and db.Exec adds none.
  EXPECT_EQ(s.GetRecordsCount(), 9);
  EXPECT_EQ(s.CommandLog().last(), QStringLiteral("SELECT 1 AS ONE FROM RDB$DATABASE"));
  s.ResetCounters();
  EXPECT_EQ(s.GetRecordsCount(), 0);
}

// Constructing the server for a missing file does not fail; the first GetRecords does, naming the
// file and leaving the server unconnected.
TEST(HostServer, MissingDatabaseFailsOnFirstUse) {
  QTemporaryDir dir;
  platform::TIntfPtr<THostServer> s(new THostServer(QDir(dir.path()).filePath("none.fdb")));
  EXPECT_FALSE(s->IsRemote());
  TDataPacket p;
  const QString e = ErrorOf([&] { s->GetRecords("dspQuery", "SELECT 1 FROM RDB$DATABASE", p); });
  EXPECT_TRUE(e.contains("none.fdb")) << e.toStdString();
  EXPECT_FALSE(s->Connected());
}

TEST(HostServer, DatabaseTextKinds) {
  // Paths, including one with a drive letter before the colon, are local; a host name or address,
  // optionally followed by /port, before the colon makes the text remote.
  const std::pair<const char*, bool> cases[] = {
      {"/var/db/host.fdb", false}, {"host.fdb", false},      {"./host.fdb", false}, {"C:\\db\\HOST.FDB", false},
      {"server:/var/db/host.fdb", true}, {"server/3051:/var/db/host.fdb", true}, {"10.0.0.5:C:\\db\\HOST.FDB", true}};
  for (const auto& [text, remote] : cases) {
    platform::TIntfPtr<THostServer> s(new THostServer(QString::fromUtf8(text)));
    EXPECT_EQ(s->IsRemote(), remote) << text;
  }
}

TEST(HostServer, ServerVersion) {
  THostDbFixture db(false);
  THostServer& s = db.Server();
  QVariantList args{QString()};
  s.Invoke("GetServerVersion", args);
  EXPECT_EQ(args[0].toString(), QStringLiteral("3.16.0.0"));
  s.SetServerVersion("3.12.30.0");
  QVariantList none;
  s.Invoke("GetServerVersion", none);
  // Given an empty argument list, the call still returns the version as the single element.
  ASSERT_EQ(none.size(), 1);
  EXPECT_EQ(none[0].toString(), QStringLiteral("3.12.30.0"));

  QVariantList args2;
  // Unknown method names throw with the name in the message.
  const QString e = ErrorOf([&] { s.Invoke("GetSomething", args2); });
  EXPECT_TRUE(e.contains("GetSomething")) << e.toStdString();
}

TEST(HostServer, ReportFile) {
  THostDbFixture db(false);
  THostServer& s = db.Server();
  const QString folder = QDir(db.Folder()).filePath("reports");
  QDir().mkpath(folder);
  const QByteArray bytes("<?xml version=\"1.0\"?>\n<report>\xD0\x96</report>\n", 41);
  {
    QFile f(QDir(folder).filePath("dpureport.fr3"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  // No report folder set: no file.
  QVariantList args{QStringLiteral("dpureport.fr3"), QVariant()};
  s.Invoke("GetReportFile", args);
  EXPECT_TRUE(VarIsNull(args[1]));

  s.SetReportFolder(folder);
  args = {QStringLiteral("dpureport.fr3"), QVariant()};
  s.Invoke("GetReportFile", args);
  ASSERT_TRUE(platform::VarIsByteArray(args[1]));
  EXPECT_EQ(args[1].toByteArray(), bytes);

  // A missing file resets the preset value "old" to null rather than leaving it.
  args = {QStringLiteral("missing.fr3"), QStringLiteral("old")};
  s.Invoke("GetReportFile", args);
  EXPECT_TRUE(VarIsNull(args[1]));

  // Names that would leave the report folder are refused.
  {
    // secret.txt sits one level above the reports folder, so "../secret.txt" would reach a real
    // file if it were accepted.
    QFile f(QDir(db.Folder()).filePath("secret.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("secret");
  }
  // Parent references, absolute paths, names with either separator, a drive prefix and the empty
  // name each throw and leave no bytes in the out argument.
  for (const char* name : {"../secret.txt", "..", "/etc/passwd", "sub/dpureport.fr3", "..\\secret.txt",
                           "C:dpureport.fr3", ""}) {
    QVariantList a{QString::fromUtf8(name), QVariant()};
    EXPECT_THROW(s.Invoke("GetReportFile", a), platform::Exception) << name;
    EXPECT_FALSE(platform::VarIsByteArray(a[1])) << name;
  }
}

TEST(HostDatabase, CreateRefusesAnExistingFileAndReportsTheFailingStatement) {
  QTemporaryDir dir;
  const QString existing = QDir(dir.path()).filePath("exists.fdb");
  {
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep me");
  }
  // Creation over an existing file throws, and the check below shows its contents are untouched.
  EXPECT_THROW(hostdata::CreateHostDatabase(existing, false), platform::Exception);
  QFile f(existing);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("keep me"));

  THostDbFixture db(false);
  db.Server().Close();
  const QString script = QDir(dir.path()).filePath("bad.sql");
  {
    QFile s(script);
    ASSERT_TRUE(s.open(QIODevice::WriteOnly));
    // The first INSERT is valid; the second names an unknown column, so the script fails on its
    // second statement.
    s.write("INSERT INTO COM_KATEGORIES (ID, NAME) VALUES (1, 'Рабочие');\n"
            "INSERT INTO COM_KATEGORIES (ID, NAME, NOT_A_COLUMN) VALUES (2, 'x', 3);\n");
  }
  const QString e = ErrorOf([&] { hostdata::RunHostScripts(db.Path(), {script}); });
  // The error names the script file, the failing statement's text and the unknown column.
  EXPECT_TRUE(e.contains("bad.sql")) << e.toStdString();
  EXPECT_TRUE(e.contains("INSERT INTO COM_KATEGORIES (ID, NAME, NOT_A_COLUMN)")) << e.toStdString();
  EXPECT_TRUE(e.contains("NOT_A_COLUMN")) << e.toStdString();
}

TEST(HostDatabase, SchemaHasEveryHostFunctionAndTable) {
  THostDbFixture db(false);
  // RDB$FUNCTION_NAME is a padded CHAR, hence TRIM; exactly these five user functions exist,
  // sorted by name.
  const TDataPacket f = db.Select(
      "SELECT TRIM(RDB$FUNCTION_NAME) AS NAME FROM RDB$FUNCTIONS WHERE RDB$SYSTEM_FLAG = 0 ORDER BY 1");
  QStringList names;
  for (const auto& r : f.Rows) names << r[0].toString();
  EXPECT_EQ(names.join(','), QStringLiteral("ADDDAY,DATETOSTR,RTRIM,STRINGREPLACE,STRLEN"));
  // Ids are given to rows inserted without one.
  db.Exec("INSERT INTO COM_KATEGORIES (NAME) VALUES ('Служащие')");
  const TDataPacket k = db.Select("SELECT ID FROM COM_KATEGORIES WHERE NAME = 'Служащие'");
  ASSERT_EQ(k.Rows.size(), 1);
  // A row inserted without an ID gets an id of at least 100000.
  EXPECT_GE(k.Rows[0][0].toInt(), 100000);
}

TEST(HostDbFixtureTest, EachFixtureHasItsOwnCopyOfTheTemplate) {
  THostDbFixture a;
  THostDbFixture b;
  EXPECT_NE(a.Path(), b.Path());
  a.Exec("DELETE FROM OK_QUALIFICATION_ASSIGNMENT");
  // ExecScript runs both statements separated by ';': the insert of id 9 raises a's count from 3
  // to 4, and only a's row 1 is renamed.
  a.ExecScript("INSERT INTO COM_KATEGORIES (ID, NAME) VALUES (9, 'Ученики');\n"
               "UPDATE COM_KATEGORIES SET NAME = 'Рабочие (все)' WHERE ID = 1;");
  const char* sql = "SELECT (SELECT COUNT(*) FROM OK_QUALIFICATION_ASSIGNMENT) AS Q, "
                    "(SELECT NAME FROM COM_KATEGORIES WHERE ID = 1) AS K1, "
                    "(SELECT COUNT(*) FROM COM_KATEGORIES) AS K FROM RDB$DATABASE";
  const TDataPacket pa = a.Select(sql);
  const TDataPacket pb = b.Select(sql);
  EXPECT_EQ(PacketValue(pa, 0, "Q").toInt(), 0);
  EXPECT_EQ(PacketValue(pa, 0, "K1").toString(), QStringLiteral("Рабочие (все)"));
  EXPECT_EQ(PacketValue(pa, 0, "K").toInt(), 4);
  // b still has its qualification rows and original categories, so a's changes went to a's own
  // file.
  EXPECT_GT(PacketValue(pb, 0, "Q").toInt(), 0);
  EXPECT_EQ(PacketValue(pb, 0, "K1").toString(), QStringLiteral("Рабочие"));
  EXPECT_EQ(PacketValue(pb, 0, "K").toInt(), 3);

  // The interface hands out the same counted server.
  platform::TIntfPtr<platform::IAppServer> server = a.AppServer();
  TDataPacket p;
  server->GetRecords("dspQuery", "SELECT ID FROM COM_KATEGORIES", p);
  // 2 is a.Select above plus this call through the interface, while Exec and ExecScript add none,
  // so the interface reaches the server that a.Server() returns.
  EXPECT_EQ(a.Server().GetRecordsCount(), 2);

  const QString e = ErrorOf([&] { a.Exec("INSERT INTO NOPE VALUES (1)"); });
  // Exec errors carry both the statement text and the engine's message.
  EXPECT_TRUE(e.contains("INSERT INTO NOPE VALUES (1)")) << e.toStdString();
  EXPECT_TRUE(e.contains("Table unknown")) << e.toStdString();
}

TEST(HostServer, RelativeFilePathIsTakenFromTheCurrentFolder) {
  THostDbFixture db(false);
  const QString saved = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(db.Folder()));
  // The catch restores the working folder before rethrowing, so a failing call does not leave
  // later tests running in the fixture folder.
  try {
    platform::TIntfPtr<THostServer> s(new THostServer("host.fdb"));
    TDataPacket p;
    s->GetRecords("dspQuery", "SELECT COUNT(*) AS N FROM COM_KATEGORIES", p);
    // The fixture built with false has no categories, so N = 0 shows "host.fdb" was resolved in
    // the fixture folder.
    EXPECT_EQ(PacketValue(p, 0, "N").toInt(), 0);
    s->Close();
  } catch (...) {
    QDir::setCurrent(saved);
    throw;
  }
  QDir::setCurrent(saved);
}
