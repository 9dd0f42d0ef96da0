#pragma once
// Replacing a file's contents so that a failure or a kill at any moment
// leaves either the old file or the new one, whole: the new contents go to a
// temporary file beside it, which is flushed to disk and then renamed over
// the file.

#include <QByteArray>
#include <QString>

namespace platform {

// Writes data as the new contents of fileName. A file that is a symbolic link
// is replaced where the link points; an existing file's permissions (and, as
// far as the system allows, its owner) are kept. Returns the system's error
// text when something fails (the file is then as before and no temporary
// file is left), else an empty text. Temporary files beside it that earlier
// saves left when they were killed (untouched for a minute) are removed.
QString ReplaceFileContents(const QString& fileName, const QByteArray& data);

}  // namespace platform
