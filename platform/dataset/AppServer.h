#pragma once
// The host's application server as a client sees it: a dataset provider that
// runs the SQL text a client sends and returns rows, and methods called by
// name. The host owns the object; clients hold counted references.

#include "platform/core/Interface.h"

#include <QString>
#include <QVariant>
#include <QVector>

namespace platform {

enum class TFieldType { Unknown, Integer, Float, String, Date, DateTime, Boolean, Blob };

struct TFieldDef {
  QString Name;
  TFieldType DataType = TFieldType::String;
  int Size = 0;  // characters, for String fields
};

// Rows as the provider delivers them. Values are typed QVariants:
// Integer -> qint64/int, Float -> double, String -> QString, Date -> QDate,
// DateTime -> QDateTime, Boolean -> bool, Blob -> QByteArray;
// a null value is VarNull().
struct TDataPacket {
  QVector<TFieldDef> Fields;
  QVector<QVector<QVariant>> Rows;
};

class IAppServer : public IInterface {
 public:
  static const TGUID& IID();
  // Runs commandText through the provider named providerName ("dspQuery")
  // and fills packet. Throws platform::Exception with the engine's text.
  virtual void GetRecords(const QString& providerName, const QString& commandText, TDataPacket& packet) = 0;
  // Calls a method of the server by name. Arguments passed by reference are
  // written back into args. Throws platform::Exception on failure.
  virtual QVariant Invoke(const QString& methodName, QVariantList& args) = 0;

 protected:
  ~IAppServer() = default;
};

}  // namespace platform
