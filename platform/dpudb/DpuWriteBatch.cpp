#include "platform/dpudb/DpuWriteBatch.h"

#include "platform/core/Exceptions.h"

namespace platform {

namespace {
const QString kItemSavepoint = QStringLiteral("dpu_item");
}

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
    fConnection->StartTransaction();
    fOwnTransaction = true;
    fPending = 0;
    fOpened.start();
    try {
      if (fOnStart) fOnStart();
    } catch (...) {
      fOwnTransaction = false;
      try {
        fConnection->Rollback();
      } catch (...) {
      }
      throw;
    }
  }
  fConnection->Savepoint(kItemSavepoint);
  fItemOpen = true;
}

void TDpuWriteBatch::EndItem() {
  if (!fItemOpen) return;
  fItemOpen = false;
  fConnection->ReleaseSavepoint(kItemSavepoint);
  ++fPending;
}

int TDpuWriteBatch::FailItem() {
  if (!fItemOpen) return 0;
  fItemOpen = false;
  if (!fConnection->InTransaction()) {
    // SQLite gave the whole transaction up: the items since the last commit
    // went with it.
    const int lost = fPending;
    fPending = 0;
    fOwnTransaction = false;
    return lost;
  }
  fConnection->RollbackToSavepoint(kItemSavepoint);
  return 0;
}

void TDpuWriteBatch::CommitIfDue() {
  if (fItemOpen || !fOwnTransaction) return;
  if (fOpened.elapsed() >= fIntervalMs) Commit();
}

void TDpuWriteBatch::Commit() {
  if (fItemOpen) throw EDatabaseError(QStringLiteral("An item of the batch is still open"));
  if (!fOwnTransaction) return;
  fOwnTransaction = false;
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
