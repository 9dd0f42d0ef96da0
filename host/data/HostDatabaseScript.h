#pragma once
// Reading Firebird SQL scripts: splitting a script into statements.

#include <QString>
#include <QStringList>

namespace hostdata {

// Splits a script into its statements, without their terminators and without
// comments ("-- ..." to the end of a line, "/* ... */"). The terminator is
// ";" until a "SET TERM <new> <old>" statement changes it (as in isql), so
// PSQL bodies with inner ";" stand between "SET TERM ^ ;" and "SET TERM ; ^".
// Terminators inside quoted texts ('...', "...") do not count. SET TERM,
// SET SQL DIALECT, SET NAMES, SET AUTODDL and COMMIT statements are consumed
// (the builder commits each statement itself); empty statements are dropped.
// A script that ends inside a quoted text or a comment raises
// platform::Exception.
QStringList SplitSqlScript(const QString& script);

}  // namespace hostdata
