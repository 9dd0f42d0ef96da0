#pragma once
// Stream helpers.

#include <QBuffer>
#include <QVariant>
#include <memory>

// A new memory stream holding every byte of a variant that holds a byte
// array, positioned at its start; the caller owns it. A variant that holds
// no byte array (Null, Unassigned, a number, a list ...) raises
// platform::EConvertError.
std::unique_ptr<QBuffer> VariantToStream(const QVariant& Value);
