// Selections longer than the host's IN-list limit: sent in chunks, the rows
// are those one list gives, in the same order. On the demo host database, with
// a small chunk size against the same selection as one list.

#include "generator/uIdChunks.h"
#include "generator/uPU1RecordGenerator.h"
#include "generator/uPU2RecordGenerator.h"
#include "platform/core/Variant.h"
#include "tests/support/HostDbFixture.h"
#include "Pu2TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

using namespace platform;

namespace {

// Every row of a dataset in its order, values joined by "|" ("~" for null).
QStringList Dump(TClientDataSet* ds) {
  QStringList rows;
  for (ds->First(); !ds->Eof(); ds->Next()) {
    QStringList values;
    for (int i = 0; i < ds->FieldCount(); ++i)
      values << (ds->Field(i)->IsNull() ? QStringLiteral("~") : ds->Field(i)->AsString());
    rows << values.join(QLatin1Char('|'));
  }
  return rows;
}

QVariantList Keys(std::initializer_list<int> ids) {
  QVariantList keys;
  for (int id : ids) keys << id;
  return keys;
}

// A ПУ-1 source opened for the keys with the chunk size given (0: the default).
class TPU1Source : public TRegisterRecordGenerator {
 public:
  using TRegisterRecordGenerator::TRegisterRecordGenerator;
  QStringList Rows(const QVariant& keys, int chunkSize) {
    SetIds(keys);
    if (chunkSize > 0) SetIdChunkSize(chunkSize);
    Load();
    return Dump(Source());
  }
};

TEST(IdChunks, APU1SelectionLongerThanTheChunkGivesTheRowsOfOneList) {
  testsupport::THostDbFixture host;
  // Unordered, with a repeat, with cards that have left and one that does not exist.
  const QVariantList keys = Keys({16, 2, 9, 1, 11, 5, 3, 4, 2, 7, 14, 99999, 6, 10, 8, 12, 13, 15});
  TDpuConnection none;
  const QStringList one = CreateRecordsGenerator<TPU1Source>(&none, host.AppServer(), nullptr)->Rows(keys, 0);
  ASSERT_GT(one.size(), 5);
  host.Server().ResetCounters();
  const QStringList chunked = CreateRecordsGenerator<TPU1Source>(&none, host.AppServer(), nullptr)->Rows(keys, 4);
  EXPECT_EQ(host.Server().GetRecordsCount(), 5);  // 17 distinct keys in chunks of 4
  EXPECT_EQ(chunked, one);
}

TEST(IdChunks, MoreIdsThanTheHostTakesInOneListAreSentInChunks) {
  testsupport::THostDbFixture host;
  QVariantList many;
  for (int id = 1; id <= 4000; ++id) many << id;
  TDpuConnection none;
  const QStringList all = CreateRecordsGenerator<TPU1Source>(&none, host.AppServer(), nullptr)->Rows(many, 0);
  EXPECT_EQ(host.Server().GetRecordsCount(), 3);
  const QStringList few = CreateRecordsGenerator<TPU1Source>(&none, host.AppServer(), nullptr)->Rows(
      Keys({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}), 0);
  EXPECT_EQ(all, few);
}

TEST(IdChunks, PU2DivisionsInChunksGiveTheFiveDatasetsOfOneList) {
  testsupport::THostDbFixture host;
  const QVariantList divisions = Keys({40, 11, -1, 20, 12, 30, 10});
  const auto load = [&](int chunkSize) {
    pu2test::TSequenceDb dpu;
    auto g = pu2test::MakeGenerator(dpu.Connection(), host.AppServer());
    g->SetYear(2025);
    g->SetQuarter(2);
    g->SetGeneralPlace(QStringLiteral("2201"));
    g->SetInternalWorkers(QStringLiteral("2202"));
    g->SetExternalWorkers(QStringLiteral("2203"));
    g->SetDivisionOutput(4);
    g->SetFilterByDivisions(true);
    g->SetIds(divisions);
    if (chunkSize > 0) g->SetIdChunkSize(chunkSize);
    host.Server().ResetCounters();
    g->Prepare();
    g->Load();
    QStringList rows;
    for (TClientDataSet* ds : {g->Main(), g->HireDismiss(), g->Position(), g->Qualification(), g->PositionIds()})
      rows << QStringLiteral("--") << Dump(ds);
    return std::make_pair(rows, host.Server().GetRecordsCount());
  };
  const auto [one, oneQueries] = load(0);
  EXPECT_EQ(oneQueries, 5);
  ASSERT_GT(one.size(), 10) << one.join("\n").toStdString();
  const auto [chunked, chunkedQueries] = load(2);
  EXPECT_EQ(chunkedQueries, 5 * 4);  // 7 divisions in chunks of 2
  EXPECT_EQ(chunked, one);
}

TEST(IdChunks, MergedDistinctRowsFollowTheHostsOrderWithoutRepeats) {
  TDataPacket a, b;
  TFieldDef text{QStringLiteral("T"), TFieldType::String, 10}, number{QStringLiteral("N"), TFieldType::Integer, 0};
  a.Fields = b.Fields = {text, number};
  a.Rows = {{QStringLiteral("B"), 2}, {QStringLiteral("A"), VarNull()}, {QStringLiteral("A "), 1}};
  b.Rows = {{VarNull(), 5}, {QStringLiteral("A"), 1}, {QStringLiteral("A\t"), 1}, {QStringLiteral("B"), 2}};
  const auto rows = [](const TDataPacket& p) {
    QStringList out;
    for (const auto& r : p.Rows) out << VarToStr(r[0]) + QLatin1Char('/') + (VarIsClear(r[1]) ? QStringLiteral("~") : VarToStr(r[1]));
    return out;
  };
  // A DISTINCT text: sorted by every column (nulls first, texts compared as if
  // filled up with blanks), each row once.
  EXPECT_EQ(rows(MergeChunkPackets(QStringLiteral(" SELECT  DISTINCT T, N FROM X"), {a, b})),
            (QStringList{"/5", "A\t/1", "A/~", "A /1", "B/2"}));
  // Any other text: the chunks one after another.
  EXPECT_EQ(rows(MergeChunkPackets(QStringLiteral("select T, N FROM X"), {a, b})).size(), 7);
}

}  // namespace
