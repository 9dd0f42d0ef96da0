#pragma once
// Id lists of any size: the host refuses an IN list of more than 1,500
// values, so a longer list is sent as several texts, one per chunk of ids, and
// the rows of the chunks are put together as the single text would return
// them.

#include "platform/dataset/AppServer.h"
#include "platform/dataset/ClientDataSet.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// The most values the host takes in one IN list.
constexpr int kHostIdListLimit = 1500;

// The chunks of Keys (Selected keys) when they are more than ChunkSize, each a
// list of keys in ascending order, every key once; an empty list when Keys fit
// in one list (they are then sent as they are).
QVector<QVariantList> IdChunks(const QVariant& Keys, int ChunkSize);

// The texts to send for one host text: Build() once when Keys fit in one list;
// otherwise once per chunk, with SetKeys given the chunk before each Build()
// and the whole Keys again at the end.
QStringList ChunkedTexts(const QVariant& Keys, int ChunkSize, const std::function<void(const QVariant&)>& SetKeys,
                         const std::function<QString()>& Build);

// The rows of several texts put together as one text over all their ids
// would give them: a SELECT DISTINCT (the host sorts its rows by all columns,
// nulls first, and drops repeated rows) sorted and without repeats across
// the chunks; any other text in the order of the chunks.
platform::TDataPacket MergeChunkPackets(const QString& Text, const QVector<platform::TDataPacket>& Packets);

// Opens DataSet on Texts: the one text as usual (its command text), several
// texts through Server one after another, merged. Opening an open dataset
// does nothing.
void OpenChunked(platform::TClientDataSet* DataSet, const platform::TIntfPtr<platform::IAppServer>& Server,
                 const QString& ProviderName, const QStringList& Texts);
