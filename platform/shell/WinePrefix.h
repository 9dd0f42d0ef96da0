#pragma once
// Where Windows programs live on this machine: the Wine prefix (WINEPREFIX,
// else ~/.wine), its drives (dosdevices) and its user folders. Folder texts may
// be native paths or Windows paths of the prefix; NativePath maps both.

#include <QString>

namespace platform {

// The prefix folder (native path, no trailing separator).
QString WinePrefixPath();

// Maps a path text to a native path:
//   "C:\Program Files\vvod" -> <prefix>/dosdevices/c:/Program Files/vvod
//   "/home/u/dpu\data.db"   -> /home/u/dpu/data.db
// "\" counts as a separator; doubled separators are folded. A drive letter
// without a dosdevices entry maps to <prefix>/drive_<letter>.
QString NativePath(const QString& path);

}  // namespace platform
