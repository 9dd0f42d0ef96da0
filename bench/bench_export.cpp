// ПУ-2 and ПУ-1 exports of a synthetic organisation of N persons, against the
// floor measured in the same process:
//   floor_a  the five ПУ-2 host texts alone, fetched through the host server;
//   floor_b  the DPU rows the export wrote, inserted again with prepared
//            statements in one transaction into a fresh data.db.
// Output, one line per N and form, then the growth of the ПУ-2 time:
//   pu2 N=.. persons=.. rows=.. total=.. host=.. write=.. floor_a=.. floor_b=.. ratio=.. rss_mb=..
//   pu1 N=.. rows=.. total=.. host=.. write=.. floor_b=..
//   growth pu2 T(2N)/T(N)=..
// Options: --persons 5000,10000,20000 (the default), --keep DIR to keep the
// databases (host.fdb and data.db per N) in DIR, --repeat K to run each
// export and its floors K times (each into a fresh data.db) and give the
// median of each figure (a machine shared with other work varies from one
// second to the next).

#include "bench/data/SyntheticHost.h"
#include "generator/uPU1PackageGenerator.h"
#include "generator/uPU2PackageGenerator.h"
#include "generator/uPU2Queries.h"
#include "generator/uPU2RecordGenerator.h"
#include "generator/uPackageGenerator.h"
#include "host/data/DpuDatabase.h"
#include "host/data/HostDatabase.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/DateTime.h"
#include "platform/hostserver/HostServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

using namespace platform;

namespace {

double Seconds(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e9; }

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;
}

// The host server, timing every fetch.
class TTimedServer : public TInterfacedObject<IAppServer> {
 public:
  explicit TTimedServer(TIntfPtr<IAppServer> inner) : fInner(std::move(inner)) {}
  void GetRecords(const QString& provider, const QString& text, TDataPacket& packet) override {
    QElapsedTimer t;
    t.start();
    fInner->GetRecords(provider, text, packet);
    Host += Seconds(t);
  }
  QVariant Invoke(const QString& method, QVariantList& args) override { return fInner->Invoke(method, args); }
  double Host = 0;

 private:
  TIntfPtr<IAppServer> fInner;
};

// The progress sink: the walk over the persons starts with IncMax.
class TWalkClock : public TInterfacedObject<IProgressIntf> {
 public:
  void SetMax(int32_t) override {}
  void IncMax(int32_t) override { Walk.start(); }
  void Step(int32_t) override {
    if (++fSteps % 2000 == 0 && qEnvironmentVariableIsSet("BENCH_TRACE")) std::fprintf(stderr, "step %d %.3f\n", fSteps, Seconds(Walk));
  }
  int fSteps = 0;
  void Reset() override {}
  QElapsedTimer Walk;
};

struct TTable {
  QByteArray insert;
  int columns = 0;
  std::vector<std::vector<QByteArray>> rows;  // null: a null QByteArray
};

// The timed part of the floor (a function of its own, so that an
// instruction count can be taken of it alone).
[[gnu::noinline]] void InsertRows(sqlite3* dst, const std::vector<TTable>& data) {
  sqlite3_exec(dst, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  for (const TTable& t : data) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(dst, t.insert.constData(), -1, &st, nullptr);
    for (const auto& row : t.rows) {
      for (int i = 0; i < t.columns; ++i) {
        if (row[i].isNull())
          sqlite3_bind_null(st, i + 1);
        else
          sqlite3_bind_text(st, i + 1, row[i].constData(), int(row[i].size()), SQLITE_STATIC);
      }
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
  }
  sqlite3_exec(dst, "COMMIT", nullptr, nullptr, nullptr);
}

// Every row of the tables, copied into a fresh data.db with prepared
// statements in one transaction; the seconds it took.
double InsertFloor(const QString& from, const QString& scratch, const QStringList& tables) {
  QFile::remove(scratch);
  hostdata::CreateDpuDatabase(scratch);
  sqlite3* src = nullptr;
  sqlite3* dst = nullptr;
  sqlite3_open_v2(QFile::encodeName(from).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_open_v2(QFile::encodeName(scratch).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr);
  // The rows are read first, so only the inserts are timed.
  std::vector<TTable> data;
  for (const QString& table : tables) {
    TTable t;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(src, QStringLiteral("SELECT * FROM %1 ORDER BY id").arg(table).toUtf8().constData(), -1, &st, nullptr);
    t.columns = sqlite3_column_count(st);
    QStringList names, marks;
    for (int i = 0; i < t.columns; ++i) {
      names << QString::fromUtf8(sqlite3_column_name(st, i));
      marks << QStringLiteral("?");
    }
    t.insert = QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(table, names.join(','), marks.join(',')).toUtf8();
    while (sqlite3_step(st) == SQLITE_ROW) {
      std::vector<QByteArray> row(t.columns);
      for (int i = 0; i < t.columns; ++i)
        if (sqlite3_column_type(st, i) != SQLITE_NULL)
          row[i] = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, i)), sqlite3_column_bytes(st, i));
      t.rows.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    data.push_back(std::move(t));
  }
  sqlite3_close(src);
  // The packages and organisations the rows refer to, outside the timing.
  sqlite3_exec(dst, "PRAGMA foreign_keys = OFF", nullptr, nullptr, nullptr);
  QElapsedTimer timer;
  timer.start();
  InsertRows(dst, data);
  const double seconds = Seconds(timer);
  sqlite3_close(dst);
  return seconds;
}

qint64 CountRows(const QString& path, const QStringList& tables) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
  qint64 total = 0;
  for (const QString& table : tables) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, QStringLiteral("SELECT count(*) FROM %1").arg(table).toUtf8().constData(), -1, &st, nullptr);
    if (sqlite3_step(st) == SQLITE_ROW) total += sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return total;
}

const QStringList kPu2Tables = {"second_pu", "second_pu_hire_dismiss", "second_pu_r2", "second_pu_r2_position",
                                "second_pu_r2_qualification"};

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

struct TPu2Run {
  qint64 persons = 0, rows = 0;
  double total = 0, host = 0, write = 0, floorA = 0, floorB = 0;
};

struct TPu1Run {
  qint64 rows = 0;
  double total = 0, host = 0, write = 0, floorB = 0;
};

const TOrganization kOrganization(1, QStringLiteral("100000001"), QStringLiteral("200000001"));

// ПУ-2: every person, every include, no review form; then the floors.
TPu2Run RunPu2(const QString& dir, const QString& hostPath, const QString& dataPath) {
  TPu2Run run;
  auto host = TIntfPtr<THostServer>(new THostServer(hostPath));
  host->Open();
  auto timed = TIntfPtr<TTimedServer>(new TTimedServer(TIntfPtr<IAppServer>(host.get())));
  TDpuConnection dpu;
  dpu.SetDatabase(dataPath);
  dpu.Open();
  auto clock = TIntfPtr<TWalkClock>(new TWalkClock);
  TIntfPtr<IPackageGenerator> g(new TPU2PackageGenerator(&dpu, TIntfPtr<IAppServer>(timed.get()), &kOrganization));
  g->SetInternalWorkers(QStringLiteral("2202"))
      ->SetExternalWorkers(QStringLiteral("2203"))
      ->SetGeneralPlace(QStringLiteral("2201"))
      ->SetWorkerCategories(QStringLiteral("1"))
      ->SetExcludedOperations(QStringLiteral("-9876543"))
      ->SetPositionOutput(1)
      ->SetDivisionOutput(4)
      ->SetIncludeHire(true)
      ->SetIncludeDismiss(true)
      ->SetIncludeMovement(true)
      ->SetDateFrom(EncodeDate(benchdata::kYear, 4, 1))
      ->SetDateTo(EncodeDate(benchdata::kYear, 6, 30))
      ->SetProgress(TIntfPtr<IProgressIntf>(clock.get()));
  QElapsedTimer total;
  total.start();
  g->Generate(false, QVariant(), benchdata::kYear, benchdata::kQuarter);
  run.total = Seconds(total);
  run.write = Seconds(clock->Walk);
  run.host = timed->Host;
  dpu.Close();
  run.persons = CountRows(dataPath, {"second_pu"});
  run.rows = CountRows(dataPath, kPu2Tables);

  // floor (a): the five host texts alone.
  TDpuConnection none;
  auto texts = CreateRecordsGenerator<TPU2Section2RecordGenerator>(&none, nullptr, nullptr);
  texts->SetYear(benchdata::kYear);
  texts->SetQuarter(benchdata::kQuarter);
  texts->SetInternalWorkers(QStringLiteral("2202"));
  texts->SetExternalWorkers(QStringLiteral("2203"));
  texts->SetGeneralPlace(QStringLiteral("2201"));
  texts->SetWorkerCategories(QStringLiteral("1"));
  texts->SetExcludedOperations(QStringLiteral("-9876543"));
  texts->SetPositionOutput(1);
  texts->SetDivisionOutput(4);
  texts->SetIncludeHire(QStringLiteral("1"));
  texts->SetIncludeDismiss(QStringLiteral("1"));
  texts->SetIncludeMovement(QStringLiteral("1"));
  texts->SetDateFrom(EncodeDate(benchdata::kYear, 4, 1));
  texts->SetDateTo(EncodeDate(benchdata::kYear, 6, 30));
  const QStringList sql = {texts->BuildSQL(pu2queries::MainSQL()),
                           texts->BuildSQL(pu2queries::HireDismissSQL(), QStringLiteral("A")),
                           texts->BuildSQL(pu2queries::PositionIdsSQL()),
                           texts->BuildSQL(pu2queries::PositionSQL()),
                           texts->BuildSQL(pu2queries::QualificationSQL(), QStringLiteral("A"))};
  QElapsedTimer floorA;
  floorA.start();
  for (const QString& text : sql) {
    TDataPacket packet;
    host->GetRecords(QStringLiteral("dspQuery"), text, packet);
  }
  run.floorA = Seconds(floorA);
  run.floorB = InsertFloor(dataPath, QDir(dir).filePath(QStringLiteral("floor.db")), kPu2Tables);
  return run;
}

// ПУ-1: every card as one selection; then the floor.
TPu1Run RunPu1(const QString& dir, const QString& hostPath, const QString& dataPath, int n) {
  TPu1Run run;
  auto host = TIntfPtr<THostServer>(new THostServer(hostPath));
  auto timed = TIntfPtr<TTimedServer>(new TTimedServer(TIntfPtr<IAppServer>(host.get())));
  TDpuConnection dpu;
  dpu.SetDatabase(dataPath);
  dpu.Open();
  auto clock = TIntfPtr<TWalkClock>(new TWalkClock);
  TIntfPtr<IPackageGenerator> g = CreatePU1Generator(0, &dpu, TIntfPtr<IAppServer>(timed.get()), &kOrganization);
  g->SetProgress(TIntfPtr<IProgressIntf>(clock.get()));
  QElapsedTimer total;
  total.start();
  g->GenerateForIds(QVariant(benchdata::CardIds(n)));
  run.total = Seconds(total);
  run.write = Seconds(clock->Walk);
  run.host = timed->Host;
  dpu.Close();
  run.rows = CountRows(dataPath, {"first_pu"});
  run.floorB = InsertFloor(dataPath, QDir(dir).filePath(QStringLiteral("floor1.db")), {"first_pu"});
  return run;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QList<int> sizes = {5000, 10000, 20000};
  QString keep;
  int repeat = 1;
  const QStringList args = app.arguments();
  for (int i = 1; i < args.size(); ++i) {
    if (args[i] == QLatin1String("--persons") && i + 1 < args.size()) {
      sizes.clear();
      for (const QString& part : args[++i].split(QLatin1Char(','), Qt::SkipEmptyParts)) sizes << part.toInt();
    } else if (args[i] == QLatin1String("--keep") && i + 1 < args.size()) {
      keep = args[++i];
    } else if (args[i] == QLatin1String("--repeat") && i + 1 < args.size() && args[i + 1].toInt() > 0) {
      repeat = args[++i].toInt();
    } else {
      std::fprintf(stderr, "usage: bench_export [--persons 5000,10000,20000] [--keep DIR] [--repeat K]\n");
      return 2;
    }
  }
  std::sort(sizes.begin(), sizes.end());
  QTemporaryDir temp;
  const QString work = keep.isEmpty() ? temp.path() : keep;
  QDir().mkpath(work);

  TScriptedApplicationObject messages;
  messages.SetDefaultAnswer(true);
  TScopedApplication scope(&messages);
  SetTodayFunc([] { return QDate(2025, 7, 10); });

  // The host database grows from one N to the next: the persons of a smaller
  // N are the first persons of a larger one.
  const QString growing = QDir(work).filePath(QStringLiteral("growing.fdb"));
  QFile::remove(growing);
  hostdata::CreateHostDatabase(growing, false);
  {
    THostServer server(growing);
    benchdata::AddDirectories(server);
  }
  int madePersons = 0;
  std::map<int, double> pu2Totals;
  for (const int n : sizes) {
    {
      THostServer server(growing);
      benchdata::AddPersons(server, madePersons, n);
      madePersons = n;
    }
    const QString dir = QDir(work).filePath(QStringLiteral("N%1").arg(n));
    QDir(dir).removeRecursively();
    QDir().mkpath(dir);
    const QString hostPath = QDir(dir).filePath(QStringLiteral("host.fdb"));
    QFile::copy(growing, hostPath);
    const QString dataPath = QDir(dir).filePath(QStringLiteral("data.db"));

    // Each run starts from a fresh data.db: ПУ-2 first, then ПУ-1 into it.
    std::vector<TPu2Run> pu2;
    std::vector<TPu1Run> pu1;
    for (int r = 0; r < repeat; ++r) {
      QFile::remove(dataPath);
      hostdata::CreateDemoDpuDatabase(dataPath);
      pu2.push_back(RunPu2(dir, hostPath, dataPath));
      pu1.push_back(RunPu1(dir, hostPath, dataPath, n));
    }
    auto median2 = [&](double TPu2Run::*field) {
      std::vector<double> v;
      for (const TPu2Run& run : pu2) v.push_back(run.*field);
      return Median(v);
    };
    auto median1 = [&](double TPu1Run::*field) {
      std::vector<double> v;
      for (const TPu1Run& run : pu1) v.push_back(run.*field);
      return Median(v);
    };
    std::vector<double> ratios;
    for (const TPu2Run& run : pu2) ratios.push_back(run.total / (run.floorA + run.floorB));
    const double pu2Total = median2(&TPu2Run::total);
    pu2Totals[n] = pu2Total;
    std::printf("pu2 N=%d persons=%lld rows=%lld total=%.2f host=%.2f write=%.2f floor_a=%.2f floor_b=%.2f "
                "ratio=%.2f rss_mb=%.0f\n",
                n, pu2.front().persons, pu2.front().rows, pu2Total, median2(&TPu2Run::host),
                median2(&TPu2Run::write), median2(&TPu2Run::floorA), median2(&TPu2Run::floorB), Median(ratios),
                PeakRssMb());
    std::printf("pu1 N=%d rows=%lld total=%.2f host=%.2f write=%.2f floor_b=%.2f\n", n, pu1.front().rows,
                median1(&TPu1Run::total), median1(&TPu1Run::host), median1(&TPu1Run::write),
                median1(&TPu1Run::floorB));
    std::fflush(stdout);
  }
  for (const int n : sizes)
    if (pu2Totals.count(2 * n))
      std::printf("growth pu2 T(2N)/T(N)=%.2f N=%d\n", pu2Totals[2 * n] / pu2Totals[n], n);
  for (const QString& text : messages.Texts()) std::fprintf(stderr, "message: %s\n", qPrintable(text));
  if (keep.isEmpty()) QFile::remove(growing);
  return 0;
}
