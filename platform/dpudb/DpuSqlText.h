#pragma once
// Reading SQL texts for the DPU statement: the named parameters (":name") of
// a text, outside quoted texts, quoted names and comments.

#include <QString>
#include <QStringList>

namespace platform {

// Parameter names without the colon, in order of first appearance; a name
// that appears again (compared without regard to case) is listed once, in
// the spelling of its first appearance. "::" and a colon followed by no name
// character are not parameters.
QStringList SqlParamNames(const QString& sql);

}  // namespace platform
