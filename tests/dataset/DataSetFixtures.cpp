/*
 * Builds a TClientDataSet from field definitions and rows by way of a TDataPacket, and reads one
 * field's text across the rows. Walk moves to the first row and hands on to WalkFromHere, which
 * reads until Eof and so leaves the cursor at Eof.
 */
#include "DataSetFixtures.h"

namespace dstest {

std::unique_ptr<TClientDataSet> MakeDataSet(const QVector<platform::TFieldDef>& fields,
                                            const QVector<QVector<QVariant>>& rows) {
  auto ds = std::make_unique<TClientDataSet>();
  platform::TDataPacket packet;
  packet.Fields = fields;
  packet.Rows = rows;
  ds->LoadFromPacket(packet);
  return ds;
}

QStringList Walk(TClientDataSet& ds, const QString& field) {
  ds.First();
  return WalkFromHere(ds, field);
}

QStringList WalkFromHere(TClientDataSet& ds, const QString& field) {
  QStringList out;
  while (!ds.Eof()) {
    out << ds.FieldByName(field)->AsString();
    ds.Next();
  }
  return out;
}

}  // namespace dstest
