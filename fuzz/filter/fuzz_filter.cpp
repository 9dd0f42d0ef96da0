// The dataset's filter texts: any text either compiles or is refused with
// EDatabaseError; a compiled filter is matched against rows of every field
// type (nulls included) and answered from the hash index where it can be.

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"

#include <QDate>
#include <QDateTime>
#include <cstddef>
#include <cstdint>

using namespace platform;

namespace {

TClientDataSet& Rows() {
  static TClientDataSet* ds = [] {
    auto* d = new TClientDataSet();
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
    d->LoadFromPacket(p);
    return d;
  }();
  return *ds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TClientDataSet& ds = Rows();
  const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
  try {
    ds.SetFiltered(false);
    ds.SetFilter(text);
    ds.SetFiltered(true);
    int seen = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) ++seen;
    if (seen != ds.RecordCount()) __builtin_trap();  // a walk and the count must agree
  } catch (const Exception&) {
  }
  return 0;
}
