#pragma once
// Writes of many items (persons, rows) in transactions that span many of them:
// each item runs inside a savepoint of its own, so an item that fails is
// undone whole and nothing of the others; the transaction is committed when
// it has been open for the commit interval (so the DPU program is never locked
// out for long and a crash loses at most the last interval's whole items),
// when the caller is about to show a message box, and at the end.
//
//   TDpuWriteBatch batch(connection);
//   for (each item) {
//     batch.BeginItem();                  // BEGIN IMMEDIATE when none is open
//     try { ...statements...; batch.EndItem(); }
//     catch (...) { batch.FailItem(); batch.Commit(); ...ask...; }
//     batch.CommitIfDue();
//   }
//   batch.Commit();
//
// An item that writes nothing need not begin: no statement runs for it, so it
// never waits for a lock another program holds.

#include "platform/dpudb/DpuDatabase.h"

#include <QElapsedTimer>
#include <functional>

namespace platform {

class TDpuWriteBatch {
 public:
  explicit TDpuWriteBatch(TDpuConnection* connection, int commitIntervalMs = 200);
  // Commits what is open; errors are swallowed here (call Commit to see them).
  ~TDpuWriteBatch();
  TDpuWriteBatch(const TDpuWriteBatch&) = delete;
  TDpuWriteBatch& operator=(const TDpuWriteBatch&) = delete;

  int CommitIntervalMs() const { return fIntervalMs; }
  // 0 commits after every item.
  void SetCommitIntervalMs(int ms) { fIntervalMs = ms < 0 ? 0 : ms; }

  // Runs first in every transaction the batch begins, before the item's
  // savepoint (bring counters up to the database, and the like). An error
  // there rolls the new transaction back and leaves BeginItem.
  void SetOnTransactionStart(std::function<void()> func) { fOnStart = std::move(func); }

  // Starts an item: the transaction when none is open, then the item's
  // savepoint. An error (the file locked by another program) leaves nothing
  // open.
  void BeginItem();
  // The item is whole: its savepoint is released into the transaction.
  void EndItem();
  // Undoes the open item, nothing else. Returns how many whole items of the
  // transaction were lost with it: 0, unless SQLite rolled the whole
  // transaction back by itself (a full disk, an I/O error), which takes the
  // items ended since the last commit with it.
  int FailItem();
  bool ItemOpen() const { return fItemOpen; }

  // Commits the whole items when the interval has passed (no item open).
  void CommitIfDue();
  // Commits what is open now (no item may be open). A failed commit rolls the
  // transaction back and raises the error.
  void Commit();
  // Whole items written since the last commit.
  int PendingItems() const { return fPending; }
  int Commits() const { return fCommits; }

 private:
  TDpuConnection* fConnection;
  int fIntervalMs;
  std::function<void()> fOnStart;
  QElapsedTimer fOpened;
  bool fOwnTransaction = false;
  bool fItemOpen = false;
  int fPending = 0;
  int fCommits = 0;
};

}  // namespace platform
