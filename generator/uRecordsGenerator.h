#pragma once
// Record generators: read one host source (a person list fetched through the
// provider "dspQuery"), clean its rows in memory and write the DPU rows of each
// person into the package that the package generator found or made.
//
// Life of one record generator: CreateRecordsGenerator<T> (constructor, then
// Init); the package generator sets the package id, the ids and the extra
// filter; Generate (Prepare, Load, walk with WriteRecord); destruction.

#include "generator/uProgressIntf.h"
#include "platform/core/Interface.h"
#include "platform/dataset/AppServer.h"
#include "platform/dataset/ClientDataSet.h"
#include "platform/dpudb/DpuDatabase.h"
#include "platform/dpudb/DpuWriteBatch.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Cyrillic letters that look like Latin capitals (ЕТОРУАНКХСВМ), in either
// case, replaced by those capitals; every other character stays.
QString LatinizeText(const QString& Text);

// A value to be placed between the apostrophes of a filter text such as
// "ID = '%S'": every ' doubled; the surrounding apostrophes are not added.
QString QuoteFilterValue(const QString& Value);

class TRecordsGenerator {
 public:
  TRecordsGenerator(platform::TDpuConnection* Connection,
                    const platform::TIntfPtr<platform::IAppServer>& RemoteServer,
                    const platform::TIntfPtr<IProgressIntf>& Progress);
  virtual ~TRecordsGenerator();
  TRecordsGenerator(const TRecordsGenerator&) = delete;
  TRecordsGenerator& operator=(const TRecordsGenerator&) = delete;

  // The run: Prepare, Load, then every row of the source to WriteRecord,
  // with the progress sink advanced by one per row; the source is closed after
  // the last row.
  void Generate();

  // The run's keys, set by the package generator before Generate.
  void SetPackageId(int32_t Value) { fPackageId = Value; }
  void SetPrevPackageId(int32_t Value) { fPrevPackageId = Value; }
  void SetIds(const QVariant& Value) { fIds = Value; }
  void SetExtraFilter(const QString& Value) { fExtraFilter = Value; }
  int32_t PackageId() const { return fPackageId; }
  int32_t PrevPackageId() const { return fPrevPackageId; }
  const QVariant& Ids() const { return fIds; }
  const QString& ExtraFilter() const { return fExtraFilter; }

  // The main source ("Main" in ПУ-2) and the one DPU statement object.
  platform::TClientDataSet* Source() const { return fSource.get(); }
  platform::TDpuQuery* Query() const { return fQuery.get(); }

  // The writes of the walk: many persons (rows) a transaction, each undone
  // alone when it fails, committed at the batch's interval, before any
  // message box and at the end of the walk. A transaction that is lost whole
  // is written again person by person; whoever still cannot be written goes
  // to OnItemLost.
  platform::TDpuWriteBatch* Batch() const { return fBatch.get(); }
  // Persons left out of the walk, wholly or in part: every person of whom a
  // row of the source was not written (an error the user chose to go on
  // from, a transaction lost with it), counted once however many of its rows
  // were left out, and whether its other rows were written or not.
  int SkippedCount() const { return int(fLeftOut.size()) + int(fLeftOutRows.size()); }

  // The most ids placed into one host IN list; a longer selection is sent in
  // chunks of this size (kHostIdListLimit unless set).
  int IdChunkSize() const { return fIdChunkSize; }
  void SetIdChunkSize(int Value) { fIdChunkSize = Value; }

  // Called once right after construction by CreateRecordsGenerator: runs Init.
  void AfterConstruction() { Init(); }

  // The step before loading (public: the package generators call it).
  virtual void Prepare();
  // Loads the host data. The base opens the source.
  virtual void Load();

 protected:
  // Cleans the current source row in memory: latinizes "insurance_number"
  // and "document_id_number".
  virtual void PrepareRecord();
  virtual QString GetSourceSQL() = 0;
  // The given host SELECT text completed with the generator's conditions and
  // the extra filter.
  virtual QString BuildSQL(const QString& SQL) = 0;
  // The DPU INSERT text of one source row. Generators that build their own
  // statements do not supply it; the base raises an error.
  virtual QString GetInsertSQL();
  // Opens the source unless it is open, then PrepareRecord over every row.
  // An open error is shown ("Ошибка получения исходных данных") and leaves the
  // source closed.
  virtual void OpenSource();
  // After a source open error (already shown): ends the run with the silent
  // abort, so that the error is not reported a second time.
  void AbortIfSourceFailed() const;
  // Writes the DPU rows of Source's current row. The base does nothing.
  virtual void WriteRecord(platform::TClientDataSet* Source);
  // Copies DataSet's current row into the parameters of fQuery's current
  // statement: same names, case ignored; a field whose text is exactly "NULL"
  // gives null. Every parameter starts null, so nothing is kept from an
  // earlier row; callers set the statement's keys afterwards.
  virtual void AssignParams(platform::TClientDataSet* DataSet);
  // The last step of construction. The base does nothing.
  virtual void Init();

  // The texts to send for a host text that places Keys (the run's ids) into
  // an IN list: Build() once, or once per chunk of ids with fIds set to the
  // chunk (fIds is restored).
  QStringList BuildChunkedSQL(const QVariant& Keys, const std::function<QString()>& Build);

  // A row of the source (its RecNo is the batch item's tag) that a lost
  // transaction took with it and that could not be written again. The base
  // keeps the first such error, and the walk ends with it once the batch is
  // through (RaiseLostRows): the rows that could be written again are.
  virtual void OnItemLost(const platform::TDpuWriteBatch::TLostItem& Item);
  // Raises the first lost row's error kept by the base OnItemLost.
  void RaiseLostRows();
  // True while the walk is ending with an error: nothing may be asked then.
  bool WalkEnding() const { return fWalkEnding; }

  // A row of the source (RecNo) left out, for SkippedCount: Person names the
  // person the row belongs to (rows of one person share it); a row without
  // one is a person of its own.
  void NoteLeftOut(const std::optional<QString>& Person, int RecNo);

  // For a field of the source that exists and is not null: latinizes its text
  // and clears "document_number" and "document_serial" when present.
  void LatinizeField(const QString& FieldName);

  platform::TIntfPtr<platform::IAppServer> fRemoteServer;
  platform::TDpuConnection* fConnection = nullptr;
  std::unique_ptr<platform::TDpuQuery> fQuery;
  std::unique_ptr<platform::TClientDataSet> fSource;
  int32_t fPackageId = 0;
  QVariant fIds;
  QString fExtraFilter;
  platform::TIntfPtr<IProgressIntf> fProgress;
  int32_t fPrevPackageId = 0;
  bool fSourceFailed = false;  // the source's open error was shown
  std::unique_ptr<platform::TDpuWriteBatch> fBatch;
  int fIdChunkSize;

 private:
  bool fWalkEnding = false;
  std::optional<QString> fLostRowError;  // the first lost row's
  // Persons left out, and rows left out that name no person.
  QSet<QString> fLeftOut;
  QSet<int> fLeftOutRows;

  // The parameter position of each source field, for one parameter list of
  // fQuery: worked out when a field is first met with that list, so rows
  // after the first do not look their fields up again.
  struct TParamPositions {
    QStringList Params;        // the list (one shared copy, not only equal)
    QVector<QString> Fields;   // field names by field index
    QVector<int> Positions;    // their parameter positions, -1 for none
  };
  TParamPositions& ParamPositions();
  std::vector<TParamPositions> fParamPositions;
  size_t fNextParamPositions = 0;
};

// A record generator "class": makes the generator of one kind, initialised.
using TRecordsGeneratorClass = std::unique_ptr<TRecordsGenerator> (*)(
    platform::TDpuConnection*, const platform::TIntfPtr<platform::IAppServer>&,
    const platform::TIntfPtr<IProgressIntf>&);

// Constructs T and then runs its Init, so a subclass's Init finds the source
// and the statement object in place.
template <class T>
std::unique_ptr<T> CreateRecordsGenerator(platform::TDpuConnection* Connection,
                                          const platform::TIntfPtr<platform::IAppServer>& RemoteServer,
                                          const platform::TIntfPtr<IProgressIntf>& Progress) {
  auto g = std::make_unique<T>(Connection, RemoteServer, Progress);
  g->AfterConstruction();
  return g;
}

// The TRecordsGeneratorClass of T.
template <class T>
std::unique_ptr<TRecordsGenerator> RecordsGeneratorOf(platform::TDpuConnection* Connection,
                                                      const platform::TIntfPtr<platform::IAppServer>& RemoteServer,
                                                      const platform::TIntfPtr<IProgressIntf>& Progress) {
  return CreateRecordsGenerator<T>(Connection, RemoteServer, Progress);
}
