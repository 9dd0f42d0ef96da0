/*
 * Splits a long key list into sorted chunks with each key once, builds one host text per chunk
 * through the caller's callbacks, fetches each text through the application server and joins the
 * returned packets into one. For SELECT DISTINCT texts the joined rows are sorted and
 * de-duplicated again, with comparisons that follow the host's ordering. The caller runs
 * ChunkedTexts first and then hands its texts to OpenChunked.
 */
#include "generator/uIdChunks.h"

#include "platform/core/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

#include <algorithm>
#include <set>

using namespace platform;

namespace {

// Keys in ascending order (numbers as numbers, other keys as texts after
// them), every key once.
QVariantList SortedUniqueKeys(const QVariantList& keys) {
  // Clear and empty keys are dropped; a key whose text parses as a 64-bit integer counts as a
  // number. Example: {"10", 3, "a", 3} gives numbers 3, 3, "10" and text "a", and after merging 3,
  // "10", "a".
  QVariantList numbers, texts;
  for (const QVariant& key : keys) {
    if (VarIsClear(key) || VarToStr(key).isEmpty()) continue;
    bool ok = false;
    key.toString().toLongLong(&ok);
    (ok ? numbers : texts).append(key);
  }
  std::stable_sort(numbers.begin(), numbers.end(),
                   [](const QVariant& a, const QVariant& b) { return a.toString().toLongLong() < b.toString().toLongLong(); });
  std::stable_sort(texts.begin(), texts.end(),
                   [](const QVariant& a, const QVariant& b) { return a.toString() < b.toString(); });
  QVariantList result;
  // Numbers come first, then texts; a key is skipped when its text equals that of the last key
  // kept.
  for (const QVariantList* part : {&numbers, &texts})
    for (const QVariant& key : *part)
      if (result.isEmpty() || VarToStr(result.last()) != VarToStr(key)) result.append(key);
  return result;
}

// The host's order of two texts: compared as if the shorter were filled up
// with blanks.
int CompareTexts(const QString& a, const QString& b) {
  // Compares UTF-16 code units, not by locale: "ab" and "ab " are equal, and "ab" sorts before
  // "ab!" because the padding blank (0x20) is below '!' (0x21).
  const qsizetype n = std::max(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t x = i < a.size() ? a.at(i).unicode() : u' ';
    const char16_t y = i < b.size() ? b.at(i).unicode() : u' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

template <class T>
int Compare3(const T& a, const T& b) {
  // Needs only operator<; two values are equal when neither is less than the other.
  return a < b ? -1 : (b < a ? 1 : 0);
}

int CompareValues(const QVariant& a, const QVariant& b) {
  const bool na = VarIsClear(a), nb = VarIsClear(b);
  // A null on either side: two nulls are equal, and a null sorts before any value.
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);  // nulls first
  // The case is chosen by a's type alone, and b is converted to that type.
  switch (a.metaType().id()) {
    case QMetaType::QString: return CompareTexts(a.toString(), b.toString());
    case QMetaType::QDate: return Compare3(a.toDate(), b.toDate());
    case QMetaType::QDateTime: return Compare3(a.toDateTime(), b.toDateTime());
    case QMetaType::QTime: return Compare3(a.toTime(), b.toTime());
    case QMetaType::Double:
    case QMetaType::Float: return Compare3(a.toDouble(), b.toDouble());
    case QMetaType::QByteArray: return Compare3(a.toByteArray(), b.toByteArray());
    case QMetaType::Bool: return Compare3(a.toBool(), b.toBool());
    default:
      // Other integer types compare as 64-bit numbers; anything else falls back to blank-padded
      // text.
      if (VarIsInteger(a)) return Compare3(a.toLongLong(), b.toLongLong());
      return CompareTexts(a.toString(), b.toString());
  }
}

int CompareRows(const QVector<QVariant>& a, const QVector<QVariant>& b) {
  const qsizetype n = std::min(a.size(), b.size());
  for (qsizetype i = 0; i < n; ++i)
    if (const int c = CompareValues(a[i], b[i]); c != 0) return c;
  // When every shared column is equal, the shorter row comes first.
  return Compare3(a.size(), b.size());
}

bool IsSelectDistinct(const QString& text) {
  // Matches only at the start of the text, after optional blanks, in any letter case; the \b keeps
  // a word such as "distinctx" from matching. The expression is built once, on first use.
  static const QRegularExpression distinct(QStringLiteral("^\\s*select\\s+distinct\\b"),
                                           QRegularExpression::CaseInsensitiveOption);
  return distinct.match(text).hasMatch();
}

}  // namespace

QVector<QVariantList> IdChunks(const QVariant& Keys, int ChunkSize) {
  // Keys that are not an array give no chunks.
  if (!VarIsArray(Keys)) return {};
  const QVariantList keys = Keys.toList();
  // No chunks, meaning Keys are sent as they are, also when ChunkSize is below 1. The count is
  // taken before repeats are dropped, so 1,600 keys with 200 repeats still give one chunk of
  // 1,400.
  if (ChunkSize < 1 || keys.size() <= ChunkSize) return {};
  const QVariantList sorted = SortedUniqueKeys(keys);
  QVector<QVariantList> chunks;
  // The last chunk takes what is left: 3,200 distinct keys at 1,500 give chunks of 1,500, 1,500
  // and 200.
  for (qsizetype i = 0; i < sorted.size(); i += ChunkSize) chunks.append(sorted.mid(i, ChunkSize));
  return chunks;
}

QStringList ChunkedTexts(const QVariant& Keys, int ChunkSize, const std::function<void(const QVariant&)>& SetKeys,
                         const std::function<QString()>& Build) {
  const QVector<QVariantList> chunks = IdChunks(Keys, ChunkSize);
  // Without chunks, Build runs once and SetKeys is not called.
  if (chunks.isEmpty()) return {Build()};
  QStringList texts;
  try {
    for (const QVariantList& chunk : chunks) {
      SetKeys(QVariant(chunk));
      texts << Build();
    }
  } catch (...) {
    // On a failure, the whole Keys are put back before the error goes on, so the caller is not
    // left with a chunk as its keys.
    SetKeys(Keys);
    throw;
  }
  SetKeys(Keys);
  // A text that does not use the ids is the same for every chunk: sent once.
  if (std::all_of(texts.begin(), texts.end(), [&](const QString& t) { return t == texts.first(); }))
    return {texts.first()};
  return texts;
}

TDataPacket MergeChunkPackets(const QString& Text, const QVector<TDataPacket>& Packets) {
  TDataPacket merged;
  // No packets give an empty packet with no fields.
  if (Packets.isEmpty()) return merged;
  // The field list comes from the first packet; the rows of all packets are appended in chunk
  // order.
  merged.Fields = Packets.first().Fields;
  qsizetype total = 0;
  for (const TDataPacket& p : Packets) total += p.Rows.size();
  merged.Rows.reserve(total);
  for (const TDataPacket& p : Packets) merged.Rows += p.Rows;
  // Only DISTINCT texts are sorted again; std::unique then drops each row that compares equal to
  // the row before it.
  if (IsSelectDistinct(Text)) {
    std::stable_sort(merged.Rows.begin(), merged.Rows.end(),
                     [](const QVector<QVariant>& a, const QVector<QVariant>& b) { return CompareRows(a, b) < 0; });
    merged.Rows.erase(std::unique(merged.Rows.begin(), merged.Rows.end(),
                                  [](const QVector<QVariant>& a, const QVector<QVariant>& b) {
                                    return CompareRows(a, b) == 0;
                                  }),
                      merged.Rows.end());
  }
  return merged;
}

void OpenChunked(TClientDataSet* DataSet, const TIntfPtr<IAppServer>& Server, const QString& ProviderName,
                 const QStringList& Texts) {
  // An open dataset keeps its rows, and nothing is fetched.
  if (DataSet->Active()) return;
  // A single text becomes the command text; with no text, the dataset opens on the command text it
  // already has.
  if (Texts.size() <= 1) {
    if (!Texts.isEmpty()) DataSet->SetCommandText(Texts.first());
    DataSet->Open();
    return;
  }
  // The server is needed only when there are several texts.
  if (!Server) throw EDatabaseError(QStringLiteral("Missing data provider or data packet"));
  QVector<TDataPacket> packets;
  packets.reserve(Texts.size());
  for (const QString& text : Texts) {
    TDataPacket packet;
    // The texts are fetched one after another; an exception from any of them leaves the dataset
    // closed.
    Server->GetRecords(ProviderName, text, packet);
    packets.append(std::move(packet));
  }
  // The first text decides whether the merge treats the rows as DISTINCT.
  DataSet->LoadFromPacket(MergeChunkPackets(Texts.first(), packets));
}
