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
// A transaction can be lost as a whole: its COMMIT fails (a full disk, a
// reader that holds the file past the busy timeout), SQLite rolls it back by
// itself (a full disk, an I/O error, an interrupted statement), or the whole
// items' writes cannot be run again after a failed item. Its whole items are
// then written again from the log, each in a transaction of its own, as far
// as the database takes them; every item that still cannot be written is
// handed to the lost-item handler, so that no item is ever lost unreported.
//
//   TDpuWriteBatch batch(connection);
//   batch.SetOnItemLost(...);             // ask the user, count, ...
//   for (each item) {
//     batch.BeginItem(tag, key);          // BEGIN IMMEDIATE when none is open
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
#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

class TDpuWriteBatch {
 public:
  // An item that a lost transaction took with it and that could not be
  // written again: the tag its BeginItem was given, and the error that kept
  // it out.
  struct TLostItem {
    qint64 Tag = -1;
    QString Message;
  };
  using TLostItemFunc = std::function<void(const TLostItem&)>;

  explicit TDpuWriteBatch(TDpuConnection* connection, int commitIntervalMs = 200);
  // Commits what is open; errors are swallowed here and the lost-item handler
  // is not called (call Commit to see them).
  ~TDpuWriteBatch();
  TDpuWriteBatch(const TDpuWriteBatch&) = delete;
  TDpuWriteBatch& operator=(const TDpuWriteBatch&) = delete;

  int CommitIntervalMs() const { return fIntervalMs; }
  // 0 commits after every item.
  void SetCommitIntervalMs(int ms) { fIntervalMs = ms < 0 ? 0 : ms; }

  // Runs first in every transaction the batch begins (bring counters up to
  // the database, and the like); what it writes is not undone by a failed
  // item, and is not written again when the transaction is lost. An error
  // there rolls the new transaction back and leaves BeginItem.
  void SetOnTransactionStart(std::function<void()> func) { fOnStart = std::move(func); }

  // Called for every item lost for good, in the order the items were
  // written, with no transaction open (so it may show a message box). An
  // error it raises stops the writing again there: the items after that one
  // are neither written nor reported. Without a handler every item is tried
  // and then the first lost item's error is raised.
  void SetOnItemLost(TLostItemFunc func) { fOnLost = std::move(func); }

  // Starts an item, and the transaction when none is open. An error (the
  // file locked by another program) leaves nothing open. The tag names the
  // item to the lost-item handler. Items with the same key (the empty text
  // is a key like any other) stand or fall together when a lost transaction
  // is written again: a later item may use rows that an earlier one of its
  // key made, so once one is lost the later ones are lost with it. An item
  // without a key shares nothing.
  void BeginItem(qint64 tag = -1, std::optional<QString> key = std::nullopt);
  // The item is whole.
  void EndItem();
  // Undoes the open item, nothing else. When the transaction is lost with it
  // (SQLite rolled it back by itself, or the whole items' writes could not
  // run again), the whole items are written again each on its own; returns
  // how many of them were lost for good (each handed to the handler).
  int FailItem();
  bool ItemOpen() const { return fItemOpen; }

  // Commits the whole items when the interval has passed (no item open).
  void CommitIfDue();
  // Commits what is open now (no item may be open). When the commit fails,
  // the transaction is rolled back and its items are written again each on
  // its own, the ones lost for good handed to the handler.
  void Commit();
  // Whole items written since the last commit.
  int PendingItems() const { return int(fItems.size()); }
  // Transactions committed, those of items written again included.
  int Commits() const { return fCommits; }
  // Past this many writes kept for a transaction it is committed at the next
  // CommitIfDue whatever its age, so the log stays small.
  static constexpr int kMaxLoggedWrites = 20000;

 private:
  struct TItem {
    qint64 tag;
    std::optional<QString> key;
    int first;  // its writes in the log: [first, end)
    int end;
  };
  // Writes the whole items of a lost transaction again, each in a
  // transaction of its own; returns how many were lost for good.
  int WriteAgain();

  TDpuConnection* fConnection;
  int fIntervalMs;
  std::function<void()> fOnStart;
  TLostItemFunc fOnLost;
  QElapsedTimer fOpened;
  bool fOwnTransaction = false;
  bool fItemOpen = false;
  qint64 fItemTag = -1;
  std::optional<QString> fItemKey;
  int fItemStart = 0;  // the open item's first write in the log
  std::vector<TItem> fItems;  // the whole items since the last commit
  int fCommits = 0;
};

}  // namespace platform
