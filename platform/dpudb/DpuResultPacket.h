#pragma once
// The rows of a SELECT, as SQLite gave them, in the form of a data packet.

#include "platform/dataset/AppServer.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace platform {

// Field types come from the declared column types (declTypes, one per
// column; empty for an expression), values are converted to their field's
// type where they convert.
TDataPacket DpuResultPacket(const QStringList& columns, const QStringList& declTypes,
                            const QVector<QVector<QVariant>>& rows);

}  // namespace platform
