#pragma once
// The lock folder of the host's embedded database engine.
//
// The embedded engine keeps the lock tables of the databases it opens in a
// lock folder: the one FIREBIRD_LOCK names, else /tmp/firebird. The Firebird
// packages make /tmp/firebird firebird:firebird 0770, so that a user outside
// the group "firebird" could not open any database file. The host gives its
// engine a lock folder of its own instead, "firebird-lock" beside the host
// database file, unless FIREBIRD_LOCK is set already (a user's setting stays
// in force).
//
// The folder goes with the database so that every host on one database uses
// the same one. In the engine's usual mode (ServerMode Super in firebird.conf)
// an engine holds its database file exclusively and a second process is
// refused whatever its lock folder; in the modes Classic and SuperClassic
// several processes share the file and keep their writes apart only through
// the lock tables of one lock folder: processes with two different folders
// would both write unchecked and damage the database.

#include <QString>

namespace host {

// The lock folder for the host database hostDb: "firebird-lock" in the folder
// of the file (a relative path is taken from the current folder); empty for a
// server address ("host:path"), where the server keeps the locks.
QString EngineLockFolderFor(const QString& hostDb);

// To be called before the engine starts (before the first connection of the
// process): unless FIREBIRD_LOCK is set, sets it to EngineLockFolderFor(hostDb),
// made when missing (for owner and group, as the umask allows). A folder that
// cannot be made or used is set all the same: the engine then refuses the
// database with its reason ("Permission denied" and the folder), and no host
// works on the database outside the lock folder of the others. Returns the
// lock folder in force: the user's, the host's, or empty for a server
// address.
QString UseEngineLockFolder(const QString& hostDb);

// Why the engine of this process could not open the host database file
// hostDb with its locks in lockFolder, told before the engine starts: the
// lock folder, a lock file in it or the database file that this user cannot
// write (or the folder in which the lock folder is still to be made), whose it
// is, and that a demo of one's own is started with --data. Empty when nothing
// stands in the way, and for a server address. A demo belongs to the user
// who made it: the engine makes its lock files for its own user, so a host of
// another user, also one given the rights on the folder, locks the owner out.
QString HostDatabaseAccessProblem(const QString& hostDb, const QString& lockFolder);

}  // namespace host
