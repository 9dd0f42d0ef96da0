#pragma once
// Shell services: file existence, the user's local application data folder,
// the folder picker, and opening a program file.

#include <QString>

class QWidget;

namespace platform {

// True when path (native or Windows form) names an existing file; a folder
// does not count.
bool FileExists(const QString& path);

// The user's local application data folder of the Wine prefix, as a native
// path without a trailing separator; empty when the prefix has none.
QString LocalAppDataFolder();

// The folder browser: file-system folders only, opened with no folder chosen,
// modal to owner. The chosen folder without a trailing separator (but for the
// root), or empty on Cancel.
QString BrowseForFolder(QWidget* owner, const QString& title);

// Opens a program file detached, in workingDir: a .exe or .bat through Wine,
// any other file by itself. Returns whether the process could be started.
bool OpenProgramFile(const QString& file, const QString& workingDir);

}  // namespace platform
