/*
 * Parses, prints and compares GUIDs, and supplies the base interface's identifier and the error a
 * failed interface cast throws.
 */
#include "platform/core/Interface.h"

#include "platform/core/Exceptions.h"

#include <cstring>

namespace platform {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

TGUID TGUID::FromString(const char* text) {
  // Collect the 32 hex digits, skipping braces and dashes.
  uint8_t bytes[16] = {};
  int n = 0;
  // Non-hex characters are skipped, so braces and dashes are optional; reading stops after 32
  // digits, and bytes for missing digits stay zero.
  for (const char* p = text; *p && n < 32; ++p) {
    const int v = HexValue(*p);
    if (v < 0) continue;
    // Two digits fill one byte, high nibble first: leading digits 12345678 give D1 = 0x12345678.
    bytes[n / 2] = uint8_t((bytes[n / 2] << 4) | v);
    ++n;
  }
  TGUID g;
  g.D1 = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
  g.D2 = uint16_t((bytes[4] << 8) | bytes[5]);
  g.D3 = uint16_t((bytes[6] << 8) | bytes[7]);
  std::memcpy(g.D4, bytes + 8, 8);
  return g;
}

QString TGUID::ToString() const {
  // Upper-case digits in the braced, dashed form, which FromString reads back to the same GUID.
  return QString::asprintf("{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", D1, D2, D3, D4[0], D4[1],
                           D4[2], D4[3], D4[4], D4[5], D4[6], D4[7]);
}

bool operator==(const TGUID& a, const TGUID& b) {
  return a.D1 == b.D1 && a.D2 == b.D2 && a.D3 == b.D3 && std::memcmp(a.D4, b.D4, 8) == 0;
}

const TGUID& IInterface::IID() {
  static const TGUID id = TGUID::FromString("{00000000-0000-0000-C000-000000000046}");
  return id;
}

namespace detail {
void ThrowIntfCastError() { throw EIntfCastError(QStringLiteral("Interface not supported")); }
}  // namespace detail

}  // namespace platform
