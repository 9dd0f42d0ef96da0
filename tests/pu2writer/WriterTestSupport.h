/*
 * Builds a fresh SQLite database per test with the writer's tables and two package rows, and opens
 * the system's connection on that same file. It also turns plain test structs into data packets
 * whose field lists match what the record generator's datasets read. TWriterDb owns a raw sqlite3
 * handle for set-up and read-back beside that connection. TWriterRun keeps a scripted application
 * alive for its lifetime and creates a generator on the database's connection for 2021, quarter 2.
 * It loads the four packets and walks Main the way a run does, so a TWriterRun must be destroyed
 * before the TWriterDb it was built on.
 */
#pragma once
// Helpers of the ПУ-2 person writer tests: a temporary data.db with the DPU
// tables the writer fills (AUTOINCREMENT, so SQLITE_SEQUENCE exists), two
// packages (the run's own: 1, the previous quarter's: 2), direct SQL access
// for set-up and read-back, and packets shaped like the host texts' results.

#include "generator/uPU2RecordGenerator.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/dataset/AppServer.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dpudb/DpuDatabase.h"

#include <QDate>
#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <optional>
#include <sqlite3.h>

// Readable texts in test failures.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace writertest {

// Packages get explicit ids 1 and 2, matching SetPackageId(1) and SetPrevPackageId(2) in
// TWriterRun, with quarters 2 and 1 of 2021. The second_pu tables start with no sqlite_sequence
// entry, and the tests' expected ids depend on that.
inline const char* kWriterSchema = R"SQL(
CREATE TABLE package (id INTEGER PRIMARY KEY AUTOINCREMENT, type VARCHAR(50), package_type VARCHAR(20), year INTEGER,
  quarter INTEGER, status VARCHAR(20), organization_id INTEGER, alias VARCHAR(255), unp VARCHAR(20), unpf VARCHAR(20),
  user_id INTEGER);
CREATE TABLE second_pu (id INTEGER PRIMARY KEY AUTOINCREMENT, package_id INTEGER, insurance_number VARCHAR(20),
  first_name VARCHAR(60), last_name VARCHAR(60), middle_name VARCHAR(60));
CREATE TABLE second_pu_hire_dismiss (id INTEGER PRIMARY KEY AUTOINCREMENT, hire_emp_date VARCHAR(10),
  hire_order_date VARCHAR(10), hire_order_number VARCHAR(20), dismiss_date VARCHAR(10), dismiss_order_date VARCHAR(10),
  dismiss_order_number VARCHAR(20), dismiss_grounds_code VARCHAR(10), second_pu_id INTEGER);
CREATE TABLE second_pu_r2 (id INTEGER PRIMARY KEY AUTOINCREMENT, position_code VARCHAR(20), name_position VARCHAR(250),
  subdivision_name VARCHAR(250), employment_contract_code VARCHAR(10), second_pu_id INTEGER);
CREATE TABLE second_pu_r2_position (id INTEGER PRIMARY KEY AUTOINCREMENT, hire_emp_date VARCHAR(10),
  hire_order_date VARCHAR(10), hire_order_number VARCHAR(20), hire_part_time_job_code VARCHAR(10),
  dismiss_date VARCHAR(10), dismiss_order_date VARCHAR(10), dismiss_order_number VARCHAR(20),
  dismiss_grounds_code VARCHAR(10), second_pu_r2_id INTEGER);
CREATE TABLE second_pu_r2_qualification (id INTEGER PRIMARY KEY AUTOINCREMENT, assignment_date VARCHAR(10),
  order_date VARCHAR(10), order_number VARCHAR(20), discharge VARCHAR(10), category VARCHAR(10),
  work_class VARCHAR(10), second_pu_r2_id INTEGER);
INSERT INTO package(id, type, package_type, year, quarter, status, organization_id, alias, user_id)
  VALUES (1, 'Исходная', 'SECOND_PU', 2021, 2, 'DRAFT', 7, 'own', 1);
INSERT INTO package(id, type, package_type, year, quarter, status, organization_id, alias, user_id)
  VALUES (2, 'Исходная', 'SECOND_PU', 2021, 1, 'DRAFT', 7, 'prev', 1);
)SQL";

// A temporary data.db and the system's connection on it.
class TWriterDb {
 public:
  // fDir is declared first, so the temporary directory exists before fPath is built in it. The
  // schema runs through the raw handle before the connection opens, so the connection finds the
  // tables already made. EXPECT rather than ASSERT lets a failed open still report and continue.
  TWriterDb() {
    fPath = QDir(fDir.path()).filePath(QStringLiteral("data.db"));
    EXPECT_EQ(sqlite3_open(fPath.toUtf8().constData(), &fDb), SQLITE_OK);
    Exec(QString::fromUtf8(kWriterSchema));
    fConnection.SetDatabase(fPath);
    // Two connections share one file, so a lock held by the raw handle makes the system's
    // connection wait at most 100 ms rather than block.
    fConnection.SetBusyTimeoutMs(100);
    fConnection.Open();
  }
  // The system's connection closes before the raw handle. fDir is destroyed after this body runs,
  // and it removes the directory together with data.db.
  ~TWriterDb() {
    fConnection.Close();
    sqlite3_close(fDb);
  }

  platform::TDpuConnection* Connection() { return &fConnection; }

  void Exec(const QString& sql) {
    char* err = nullptr;
    // sqlite3_exec runs every statement of the text in order, so a whole schema or a DELETE plus
    // INSERT goes in one call. A failure is reported with the error text and the SQL, but the test
    // goes on.
    const int rc = sqlite3_exec(fDb, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\n" << sql.toStdString();
    sqlite3_free(err);
  }

  // The rows of a SELECT, each as its values joined by "|" ("~" for null).
  QStringList Rows(const QString& sql) {
    QStringList rows;
    sqlite3_stmt* st = nullptr;
    // Only the first statement of the text is compiled. Callers pass one SELECT.
    const int rc = sqlite3_prepare_v2(fDb, sql.toUtf8().constData(), -1, &st, nullptr);
    EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(fDb) << "\n" << sql.toStdString();
    // A query that fails to compile yields an empty list, which Count turns into -1.
    if (rc != SQLITE_OK) return rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
      QStringList values;
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        // Null is shown as "~" so it differs from an empty string. For example, a row holding null
        // and then "a" becomes "~|a", while an empty string and then "a" becomes "|a".
        values << (sqlite3_column_type(st, i) == SQLITE_NULL
                       ? QStringLiteral("~")
                       : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
      }
      rows << values.join(QLatin1Char('|'));
    }
    sqlite3_finalize(st);
    return rows;
  }
  int Count(const QString& table) {
    const QStringList r = Rows(QStringLiteral("SELECT count(*) FROM ") + table);
    // For example, Count("second_pu") on an empty table gives 0, and on a table that does not
    // exist it gives -1.
    return r.isEmpty() ? -1 : r[0].toInt();
  }
  // Sets a table's value in SQLITE_SEQUENCE.
  void SetSequence(const QString& table, int value) {
    // sqlite_sequence has no unique key on name, so the old entry is deleted before the new one
    // goes in, leaving exactly one. After SetSequence("second_pu", 40) the next AUTOINCREMENT id
    // there is 41, unless a row with a larger id already exists.
    Exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = '%1'; "
                        "INSERT INTO sqlite_sequence(name, seq) VALUES ('%1', %2);")
             .arg(table)
             .arg(value));
  }

 private:
  // Members are built in this order and destroyed in reverse, so the directory outlives both
  // handles.
  QTemporaryDir fDir;
  QString fPath;
  sqlite3* fDb = nullptr;
  platform::TDpuConnection fConnection;
};

// --- packets shaped like the host texts' results --------------------------

inline platform::TFieldDef Def(const QString& name, platform::TFieldType type) {
  platform::TFieldDef f;
  f.Name = name;
  f.DataType = type;
  // String fields get size 250 and all other types get 0.
  f.Size = type == platform::TFieldType::String ? 250 : 0;
  return f;
}

// An empty optional becomes the platform's null rather than an empty string, so a row can leave a
// date absent.
inline QVariant Text(const std::optional<QString>& v) { return v ? QVariant(*v) : platform::VarNull(); }

struct TPerson {
  QString Id;
  QString LastName = QStringLiteral("ИВАНОВ");
  QString FirstName = QStringLiteral("ИВАН");
  QString MiddleName = QStringLiteral("ИВАНОВИЧ");
  // insurance_number as the run's clean-up left it (latinised); Id unless set.
  std::optional<QString> Number;
};

// INSURANCE_NUMBER falls back to Id. For example, {"P1"} gives the row P1, ИВАНОВ, ИВАН, ИВАНОВИЧ,
// P1.
inline platform::TDataPacket MainPacket(const QVector<TPerson>& persons) {
  using platform::TFieldType;
  platform::TDataPacket p;
  p.Fields = {Def("ID", TFieldType::String), Def("LAST_NAME", TFieldType::String),
              Def("FIRST_NAME", TFieldType::String), Def("MIDDLE_NAME", TFieldType::String),
              Def("INSURANCE_NUMBER", TFieldType::String)};
  for (const TPerson& x : persons)
    p.Rows.push_back({x.Id, x.LastName, x.FirstName, x.MiddleName, x.Number.value_or(x.Id)});
  return p;
}

// Card is written to P_ID. Any date or order left unset is sent as null.
struct THireDismiss {
  QString Id;
  int Card = 1;
  std::optional<QString> Hire, HireOrderDate, HireOrderNumber;
  std::optional<QString> Dismiss, DismissOrderDate, DismissOrderNumber, DismissGrounds;
};

inline platform::TDataPacket HireDismissPacket(const QVector<THireDismiss>& rows) {
  using platform::TFieldType;
  platform::TDataPacket p;
  // The row values below must follow this field order one for one. Id fills both insurance_number
  // and ID.
  p.Fields = {Def("P_ID", TFieldType::Integer),           Def("insurance_number", TFieldType::String),
              Def("ID", TFieldType::String),              Def("dismiss_date", TFieldType::String),
              Def("dismiss_order_date", TFieldType::String), Def("dismiss_order_number", TFieldType::String),
              Def("dismiss_grounds_code", TFieldType::String), Def("hire_emp_date", TFieldType::String),
              Def("hire_order_date", TFieldType::String), Def("hire_order_number", TFieldType::String)};
  for (const THireDismiss& r : rows) {
    p.Rows.push_back({r.Card, r.Id, r.Id, Text(r.Dismiss), Text(r.DismissOrderDate), Text(r.DismissOrderNumber),
                      Text(r.DismissGrounds), Text(r.Hire), Text(r.HireOrderDate), Text(r.HireOrderNumber)});
  }
  return p;
}

struct TPositionRow {
  QString Id;
  int Card = 1;
  // Post feeds ID_POST and Division feeds ID_DIVISION.
  int Post = 10;
  int Division = 20;
  std::optional<QString> Hire;     // hire_emp_date
  std::optional<QString> Dismiss;  // dismiss_date
  // The default 0 is a set contract code. Only std::nullopt sends null.
  std::optional<int> Contract = 0;  // employment_contract_code
  int Period = 0;                   // CURRENT_PERIOD
  std::optional<QDate> AssignmentTo;
  std::optional<QString> Code = QStringLiteral("1234-567");
  QString Class = QStringLiteral("5 разряд");
  QString OkQualification = QStringLiteral("0");
  QString Categories = QStringLiteral("01");
  QString NamePosition = QStringLiteral("СЛЕСАРЬ");
  std::optional<QString> Subdivision = QStringLiteral("ЦЕХ 1");
  std::optional<QString> HireOrderNumber;
  std::optional<QString> PartTimeCode = QStringLiteral("01");
  int AssignmentId = 0;
};

inline platform::TDataPacket PositionPacket(const QVector<TPositionRow>& rows) {
  using platform::TFieldType;
  platform::TDataPacket p;
  const TFieldType S = TFieldType::String, I = TFieldType::Integer, D = TFieldType::Date;
  p.Fields = {Def("ID_PERSON", I),         Def("insurance_number", S),     Def("ID", S),
              Def("last_name", S),         Def("first_name", S),           Def("middle_name", S),
              Def("position_code", S),     Def("ID_POST", I),              Def("ID_DIVISION", I),
              Def("NAME_POSITION", S),     Def("SUBDIVISION_NAME", S),     Def("CLASS", S),
              Def("hire_emp_date", S),     Def("hire_order_date", S),      Def("hire_order_number", S),
              Def("ok_qualification", S),  Def("categories", S),           Def("hire_part_time_job_code", S),
              Def("DISMISS_DATE", S),      Def("dismiss_order_date", S),   Def("dismiss_order_number", S),
              Def("dismiss_grounds_code", S), Def("DATA_ASSIGNMENT", D),   Def("DATA_ASSIGNMENT_TO", D),
              Def("employment_contract_code", I), Def("ASSIGNMENT_ID", I), Def("contract_type", S),
              Def("ID_OPERATION", I),      Def("CURRENT_PERIOD", I)};
  for (const TPositionRow& r : rows) {
    // Several fields are derived rather than set. hire_order_date repeats Hire, and
    // hire_part_time_job_code is sent only when Hire is set. dismiss_order_date repeats Dismiss,
    // and dismiss_order_number is "D-1" only with a dismissal. dismiss_grounds_code and
    // ID_OPERATION are always null, DATA_ASSIGNMENT is always 2021-01-01, and contract_type is
    // always "01". The values come to 29, one per field.
    p.Rows.push_back({r.Card, r.Id, r.Id, QStringLiteral("ИВАНОВ"), QStringLiteral("ИВАН"),
                      QStringLiteral("ИВАНОВИЧ"), Text(r.Code), r.Post, r.Division, r.NamePosition,
                      Text(r.Subdivision), r.Class, Text(r.Hire), Text(r.Hire ? r.Hire : std::nullopt),
                      Text(r.HireOrderNumber), r.OkQualification, r.Categories,
                      Text(r.Hire ? r.PartTimeCode : std::nullopt), Text(r.Dismiss), Text(r.Dismiss),
                      Text(r.Dismiss ? std::optional<QString>(QStringLiteral("D-1")) : std::nullopt),
                      platform::VarNull(), QVariant(QDate(2021, 1, 1)),
                      r.AssignmentTo ? QVariant(*r.AssignmentTo) : platform::VarNull(),
                      r.Contract ? QVariant(*r.Contract) : platform::VarNull(), r.AssignmentId,
                      QStringLiteral("01"), platform::VarNull(), r.Period});
  }
  return p;
}

struct TQualificationRow {
  QString Id;
  QString Date;
  std::optional<QString> Discharge;
  std::optional<QString> Category;
  QString OrderNumber = QStringLiteral("К-1");
};

inline platform::TDataPacket QualificationPacket(const QVector<TQualificationRow>& rows) {
  using platform::TFieldType;
  platform::TDataPacket p;
  const TFieldType S = TFieldType::String, I = TFieldType::Integer;
  p.Fields = {Def("insurance_number", S), Def("ID", S),           Def("assignment_date", S),
              Def("discharge", S),        Def("order_number", S), Def("order_date", S),
              Def("CATEGORY", S),         Def("ASSIGNMENT_ID", I), Def("POST_CODE", S)};
  for (const TQualificationRow& r : rows) {
    // Date goes to both assignment_date and order_date. ASSIGNMENT_ID is always 0. POST_CODE is
    // the same "1234-567" as TPositionRow's default Code.
    p.Rows.push_back({r.Id, r.Id, r.Date, Text(r.Discharge), r.OrderNumber, r.Date, Text(r.Category), 0,
                      QStringLiteral("1234-567")});
  }
  return p;
}

// A record generator of the reporting quarter 2 of 2021 (own package 1,
// previous quarter's package 2) over a TWriterDb, with its datasets filled
// from packets instead of the host, and a scripted application object that
// records the boxes and answers the questions.
class TWriterRun {
 public:
  // fApp is declared before fScope, so it is already constructed when fScope takes its address.
  // The year, quarter and package ids match the two package rows of the schema.
  explicit TWriterRun(TWriterDb& db, int divisionOutput = 2) : fScope(&fApp) {
    fGenerator = CreateRecordsGenerator<TPU2Section2RecordGenerator>(db.Connection(), nullptr, nullptr);
    fGenerator->SetYear(2021);
    fGenerator->SetQuarter(2);
    fGenerator->SetDivisionOutput(divisionOutput);
    fGenerator->SetPackageId(1);
    fGenerator->SetPrevPackageId(2);
  }

  TPU2Section2RecordGenerator* Generator() { return fGenerator.get(); }
  platform::TScriptedApplicationObject& App() { return fApp; }

  // Each packet replaces the contents of the dataset that has the same role. An empty vector
  // leaves that dataset with fields but no rows.
  void Load(const QVector<TPerson>& persons, const QVector<THireDismiss>& hireDismiss,
            const QVector<TPositionRow>& positions, const QVector<TQualificationRow>& qualifications) {
    fGenerator->Main()->LoadFromPacket(MainPacket(persons));
    fGenerator->HireDismiss()->LoadFromPacket(HireDismissPacket(hireDismiss));
    fGenerator->Position()->LoadFromPacket(PositionPacket(positions));
    fGenerator->Qualification()->LoadFromPacket(QualificationPacket(qualifications));
  }

  // Persons P1..Pcount (surname ФАМИЛИЯi), each with a hire row and a
  // position row on card i, hired on day i of April 2021.
  void LoadNumberedPersons(int count) {
    QVector<TPerson> persons;
    QVector<THireDismiss> hires;
    QVector<TPositionRow> positions;
    for (int i = 1; i <= count; ++i) {
      const QString id = QStringLiteral("P%1").arg(i);
      persons.push_back({id, QStringLiteral("ФАМИЛИЯ%1").arg(i), "ИМЯ", "ОТЧЕСТВО"});
      // Card is i. For example, i = 3 gives P3, ФАМИЛИЯ3 and a hire on "03/04/2021".
      hires.push_back({id, i, QStringLiteral("0%1/04/2021").arg(i)});
      // Only Id and Card are set, so the row keeps post 10, division 20, contract 0 and period 0.
      TPositionRow r{id, i};
      r.Hire = QStringLiteral("0%1/04/2021").arg(i);
      positions.push_back(r);
    }
    Load(persons, hires, positions, {});
  }

  // Reads the id counters from the database, then hands every person of Main
  // to the writer and commits what is left at the end, as the run's walk does.
  void WriteAll() {
    // Prepare must come before the walk, because WriteRecord relies on the counters it reads.
    fGenerator->Prepare();
    platform::TClientDataSet* main = fGenerator->Main();
    for (main->First(); !main->Eof(); main->Next()) {
      fGenerator->WriteRecord(main);
      // Committing while walking, whenever the batch says it is due, keeps large runs from holding
      // everything until the end.
      fGenerator->Batch()->CommitIfDue();
    }
    // The tests read back through the separate raw handle, which sees only committed rows.
    fGenerator->Batch()->Commit();
  }

 private:
  // The generator is declared last, so it is destroyed before fScope and fApp, while the scripted
  // application is still in place.
  platform::TScriptedApplicationObject fApp;
  platform::TScopedApplication fScope;
  std::unique_ptr<TPU2Section2RecordGenerator> fGenerator;
};

}  // namespace writertest
