#pragma once
// Writes of many items (persons, rows) in transactions that span many of them:
// an item that fails is undone whole and nothing of the others; the
// transaction is committed when it has been open for the commit interval (so
// the DPU program is never locked out for long and a crash loses at most the
// last interval's whole items), when the caller is about to show a message
// box, and at the end.
//
// An item is undone without a savepoint of its own: the connection keeps a
// log of the transaction's writes, and a failed item rolls the transaction
// back to its start and runs the whole items' writes again. While no item
// fails nothing is paid for that; a savepoint per item would copy every page
// the item touches.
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

  // Runs first in every transaction the batch begins (bring counters up to
  // the database, and the like); what it writes is not undone by a failed
  // item. An error there rolls the new transaction back and leaves
  // BeginItem.
  void SetOnTransactionStart(std::function<void()> func) { fOnStart = std::move(func); }

  // Starts an item, and the transaction when none is open. An error (the
  // file locked by another program) leaves nothing open.
  void BeginItem();
  // The item is whole.
  void EndItem();
  // Undoes the open item, nothing else. Returns how many whole items of the
  // transaction were lost with it: 0, unless SQLite rolled the whole
  // transaction back by itself (a full disk, an I/O error) or the whole
  // items' writes could not be run again, which takes the items ended since
  // the last commit with it (the transaction is then rolled back).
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
  // Past this many writes kept for a transaction it is committed at the next
  // CommitIfDue whatever its age, so the log stays small.
  static constexpr int kMaxLoggedWrites = 20000;

 private:
  TDpuConnection* fConnection;
  int fIntervalMs;
  std::function<void()> fOnStart;
  QElapsedTimer fOpened;
  bool fOwnTransaction = false;
  bool fItemOpen = false;
  int fItemStart = 0;  // the open item's first write in the log
  int fPending = 0;
  int fCommits = 0;
};

}  // namespace platform
