/*
 * Copies a byte-array variant into a new read-write memory buffer and checks that every byte was
 * written.
 */
#include "generator/uStreamFunc.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

std::unique_ptr<QBuffer> VariantToStream(const QVariant& Value) {
  if (!platform::VarIsByteArray(Value)) throw platform::EConvertError(QStringLiteral("Variant is not an array"));
  auto stream = std::make_unique<QBuffer>();
  stream->open(QIODevice::ReadWrite);
  const QByteArray bytes = Value.toByteArray();
  if (stream->write(bytes) != bytes.size())
    throw platform::Exception(QStringLiteral("Stream write error"));
  // The write left the position at the end, so it is set back to zero for readers.
  stream->seek(0);
  return stream;
}
