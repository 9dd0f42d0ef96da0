#pragma once
// What a query text may not do even in a read-only transaction.
//
// A query is a SELECT (or WITH … SELECT): an EXECUTE BLOCK returns rows as
// well, but its body can run any statement text (EXECUTE STATEMENT), so it is
// refused like every other statement that is not a query.
//
// A generator (sequence) is outside transaction control: GEN_ID(g, n) and
// NEXT VALUE FOR g advance it for good, however the transaction ends. A query
// text that calls either is refused before it reaches the engine. The text is
// read the way the engine reads it: letters without regard to case, any
// blanks and comments (-- to the end of the line, /* */) between words, and
// "quoted" names ("GEN_ID" is refused too). Text literals ('…', q'{…}') are
// data and are not looked into.

#include <QString>

namespace platform::fb {

// platform::Exception quoting the text when it is not a query or calls a
// generator (naming the call).
void CheckQueryText(const QString& sql);

}  // namespace platform::fb
