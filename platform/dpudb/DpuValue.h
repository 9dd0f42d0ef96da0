#pragma once
// Values into and out of SQLite statements, as the DPU queries pass them.

#include <QByteArray>
#include <QVariant>

struct sqlite3_stmt;

namespace platform {

// Binds v at position pos (from 1): null for VarNull() and an invalid
// variant; bool and whole numbers as integers, doubles as reals, QByteArray as
// a blob, anything else as UTF-8 text (QDate "yyyy-MM-dd", QDateTime
// "yyyy-MM-dd HH:mm:ss", QTime "HH:mm:ss"). The bytes of a text or blob are
// bound without a copy: they are held in keep, which must stay untouched
// until the statement is bound again or let go. SQLite's result code.
int BindValue(sqlite3_stmt* stmt, int pos, const QVariant& v, QByteArray& keep);

// The value of column i of the current row: qlonglong, double, QString,
// QByteArray, or VarNull() for null.
QVariant ColumnValue(sqlite3_stmt* stmt, int i);

}  // namespace platform
