#include "platform/dpudb/DpuWriteBatch.h"

#include "platform/core/Exceptions.h"

#include <QHash>

namespace platform {

namespace {
// Opened when the transaction begins (after its start hook), so it costs no
// copies of pages: a failed item rolls back to it.
const QString kBatchSavepoint = QStringLiteral("dpu_batch");

// Rolls back whatever is open, quietly: used where an error is already in
// hand.
void QuietRollback(TDpuConnection* connection) {
  try {
    connection->Rollback();
  } catch (...) {
  }
}
}  // namespace

TDpuWriteBatch::TDpuWriteBatch(TDpuConnection* connection, int commitIntervalMs)
    : fConnection(connection), fIntervalMs(commitIntervalMs < 0 ? 0 : commitIntervalMs) {}

TDpuWriteBatch::~TDpuWriteBatch() {
  // Whoever set the handler may be gone by now.
  fOnLost = nullptr;
  try {
    if (fItemOpen) FailItem();
    Commit();
  } catch (...) {
  }
}

void TDpuWriteBatch::BeginItem(qint64 tag, std::optional<QString> key) {
  if (fItemOpen) throw EDatabaseError(QStringLiteral("An item of the batch is already open"));
  // SQLite gave the transaction up by itself since the last item.
  if (fOwnTransaction && !fConnection->InTransaction()) WriteAgain();
  if (!fOwnTransaction) {
    fConnection->StopWriteLog();
    fConnection->StartTransaction();
    fOwnTransaction = true;
    fOpened.start();
    try {
      if (fOnStart) fOnStart();
      fConnection->Savepoint(kBatchSavepoint);
    } catch (...) {
      fOwnTransaction = false;
      QuietRollback(fConnection);
      throw;
    }
    fConnection->StartWriteLog();
  }
  fItemTag = tag;
  fItemKey = std::move(key);
  fItemStart = fConnection->WriteLogSize();
  fItemOpen = true;
}

void TDpuWriteBatch::EndItem() {
  if (!fItemOpen) return;
  fItemOpen = false;
  fItems.push_back(TItem{fItemTag, std::move(fItemKey), fItemStart, fConnection->WriteLogSize()});
}

int TDpuWriteBatch::FailItem() {
  if (!fItemOpen) return 0;
  fItemOpen = false;
  fItemKey.reset();
  if (fConnection->InTransaction()) {
    try {
      fConnection->RollbackToSavepoint(kBatchSavepoint);
      fConnection->Savepoint(kBatchSavepoint);
      fConnection->TruncateWriteLog(fItemStart);
      fConnection->ReplayWriteLog();
      return 0;
    } catch (...) {
      // The whole items' writes cannot run again: the transaction is lost.
    }
  }
  // The failed item's own writes are not written again.
  fConnection->TruncateWriteLog(fItemStart);
  return WriteAgain();
}

int TDpuWriteBatch::WriteAgain() {
  std::vector<TItem> items;
  items.swap(fItems);
  fOwnTransaction = false;
  QuietRollback(fConnection);
  // The log is read here, not added to, and is gone however this ends.
  fConnection->PauseWriteLog();
  struct TForgetLog {
    TDpuConnection* connection;
    ~TForgetLog() { connection->StopWriteLog(); }
  } forget{fConnection};

  QHash<QString, QString> lostKeys;  // a key lost for good -> the error that lost it
  std::optional<QString> unreported;  // no handler: the first lost item's error, raised at the end
  int lost = 0;
  for (const TItem& item : items) {
    if (item.first == item.end) continue;  // wrote nothing, lost nothing
    QString error;
    const auto lostKey = item.key ? lostKeys.constFind(*item.key) : lostKeys.constEnd();
    if (lostKey != lostKeys.constEnd()) {
      error = lostKey.value();
    } else {
      try {
        fConnection->StartTransaction();
        fConnection->ReplayWriteLog(item.first, item.end);
        fConnection->Commit();
        ++fCommits;
        continue;
      } catch (const std::exception& e) {
        error = ExceptionMessage(e);
        QuietRollback(fConnection);
      }
      if (item.key) lostKeys.insert(*item.key, error);
    }
    ++lost;
    if (fOnLost)
      fOnLost(TLostItem{item.tag, error});
    else if (!unreported)
      unreported = error;
  }
  if (unreported) throw EDatabaseError(*unreported);
  return lost;
}

void TDpuWriteBatch::CommitIfDue() {
  if (fItemOpen || !fOwnTransaction) return;
  if (fOpened.elapsed() >= fIntervalMs || fConnection->WriteLogSize() >= kMaxLoggedWrites) Commit();
}

void TDpuWriteBatch::Commit() {
  if (fItemOpen) throw EDatabaseError(QStringLiteral("An item of the batch is still open"));
  if (!fOwnTransaction) return;
  if (fConnection->InTransaction()) {
    try {
      fConnection->Commit();
      fOwnTransaction = false;
      fItems.clear();
      fConnection->StopWriteLog();
      ++fCommits;
      return;
    } catch (...) {
      // The commit failed: the transaction is lost (rolled back below).
    }
  }
  WriteAgain();
}

}  // namespace platform
