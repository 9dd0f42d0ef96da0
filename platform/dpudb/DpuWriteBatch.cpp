#include "platform/dpudb/DpuWriteBatch.h"

#include "platform/core/Exceptions.h"

namespace platform {

namespace {
// Opened when the transaction begins (after its start hook), so it costs no
// copies of pages: a failed item rolls back to it.
const QString kBatchSavepoint = QStringLiteral("dpu_batch");
}  // namespace

TDpuWriteBatch::TDpuWriteBatch(TDpuConnection* connection, int commitIntervalMs)
    : fConnection(connection), fIntervalMs(commitIntervalMs < 0 ? 0 : commitIntervalMs) {}

TDpuWriteBatch::~TDpuWriteBatch() {
  try {
    if (fItemOpen) FailItem();
    Commit();
  } catch (...) {
  }
}

void TDpuWriteBatch::BeginItem() {
  if (fItemOpen) throw EDatabaseError(QStringLiteral("An item of the batch is already open"));
  if (!fOwnTransaction || !fConnection->InTransaction()) {
    fConnection->StopWriteLog();
    fConnection->StartTransaction();
    fOwnTransaction = true;
    fPending = 0;
    fOpened.start();
    try {
      if (fOnStart) fOnStart();
      fConnection->Savepoint(kBatchSavepoint);
    } catch (...) {
      fOwnTransaction = false;
      try {
        fConnection->Rollback();
      } catch (...) {
      }
      throw;
    }
    fConnection->StartWriteLog();
  }
  fItemStart = fConnection->WriteLogSize();
  fItemOpen = true;
}

void TDpuWriteBatch::EndItem() {
  if (!fItemOpen) return;
  fItemOpen = false;
  ++fPending;
}

int TDpuWriteBatch::FailItem() {
  if (!fItemOpen) return 0;
  fItemOpen = false;
  const auto loseAll = [this] {
    // The items since the last commit are gone with the transaction.
    const int lost = fPending;
    fPending = 0;
    fOwnTransaction = false;
    fConnection->StopWriteLog();
    return lost;
  };
  // SQLite gave the whole transaction up by itself.
  if (!fConnection->InTransaction()) return loseAll();
  try {
    fConnection->RollbackToSavepoint(kBatchSavepoint);
    fConnection->Savepoint(kBatchSavepoint);
    fConnection->TruncateWriteLog(fItemStart);
    fConnection->ReplayWriteLog();
  } catch (...) {
    try {
      fConnection->Rollback();
    } catch (...) {
    }
    return loseAll();
  }
  return 0;
}

void TDpuWriteBatch::CommitIfDue() {
  if (fItemOpen || !fOwnTransaction) return;
  if (fOpened.elapsed() >= fIntervalMs || fConnection->WriteLogSize() >= kMaxLoggedWrites) Commit();
}

void TDpuWriteBatch::Commit() {
  if (fItemOpen) throw EDatabaseError(QStringLiteral("An item of the batch is still open"));
  if (!fOwnTransaction) return;
  fOwnTransaction = false;
  fConnection->StopWriteLog();
  if (!fConnection->InTransaction()) {
    fPending = 0;
    return;
  }
  try {
    fConnection->Commit();
  } catch (...) {
    fPending = 0;
    try {
      fConnection->Rollback();
    } catch (...) {
    }
    throw;
  }
  fPending = 0;
  ++fCommits;
}

}  // namespace platform
