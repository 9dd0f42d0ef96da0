// The dataset's filter texts: any text either compiles or is refused with
// EDatabaseError; a compiled filter is matched against rows of every field
// type (nulls included) and answered from the hash index where it can be.
// The same text is also read by a dataset that has seen no filter before:
// the long-lived one has met many texts of the same shape, whose parsed form
// it reuses, and both must select the same rows or both refuse the text.

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDate>
#include <QDateTime>
#include <cstddef>
#include <cstdint>

using namespace platform;

namespace {

TDataPacket Packet() {
  TDataPacket p;
  p.Fields = {{"ID", TFieldType::String, 10},  {"N", TFieldType::Integer},   {"F", TFieldType::Float},
              {"D", TFieldType::Date},         {"T", TFieldType::DateTime}, {"B", TFieldType::Boolean},
              {"Name With Blank", TFieldType::String, 40}, {"X", TFieldType::Unknown}};
  p.Rows = {
      {"A1", 17, 1.5, QDate(1980, 5, 1), QDateTime(QDate(2025, 1, 2), QTime(3, 4)), true, "O'Brien", "x"},
      {"A2", VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull(), VarNull()},
      {"", -2147483647, -1e308, QDate(1, 1, 1), QDateTime(QDate(9999, 12, 31), QTime(23, 59)), false,
       QString::fromUtf8("Иванов"), 3},
  };
  return p;
}

TClientDataSet& Rows() {
  static TClientDataSet* ds = [] {
    auto* d = new TClientDataSet();
    d->LoadFromPacket(Packet());
    return d;
  }();
  return *ds;
}

// The IDs of the rows the text selects; false when it is refused.
bool Select(TClientDataSet& ds, const QString& text, QStringList& ids) {
  try {
    ds.SetFiltered(false);
    ds.SetFilter(text);
    ds.SetFiltered(true);
    for (ds.First(); !ds.Eof(); ds.Next()) ids << ds.FieldByName("ID")->AsString();
    if (ids.size() != ds.RecordCount()) __builtin_trap();  // a walk and the count must agree
    return true;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  QStringList warm, cold;
  const bool warmOk = Select(Rows(), text, warm);
  TClientDataSet fresh;
  fresh.LoadFromPacket(Packet());
  const bool coldOk = Select(fresh, text, cold);
  if (warmOk != coldOk || warm != cold) __builtin_trap();
  return 0;
}
