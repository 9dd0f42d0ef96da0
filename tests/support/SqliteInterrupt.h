#pragma once
// A transaction that SQLite gives up by itself: the SQL function
// interrupt_here() interrupts the connection that runs it, so a trigger that
// runs kInterruptingStatement fails with "interrupted" and SQLite rolls the
// whole transaction back.

#include <sqlite3.h>

namespace testsupport {

// A statement that calls interrupt_here() and then has a row left to step to.
inline constexpr const char* kInterruptingStatement =
    "SELECT x FROM (SELECT 1 AS x UNION ALL SELECT 2) WHERE interrupt_here() = 0";

// Adds interrupt_here() to connection db; SQLITE_OK when it was added.
inline int AddInterruptHere(sqlite3* db) {
  return sqlite3_create_function(
      db, "interrupt_here", 0, SQLITE_UTF8, nullptr,
      [](sqlite3_context* ctx, int, sqlite3_value**) {
        sqlite3_interrupt(sqlite3_context_db_handle(ctx));
        sqlite3_result_int(ctx, 0);
      },
      nullptr, nullptr);
}

}  // namespace testsupport
