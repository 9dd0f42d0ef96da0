#pragma once
// The fixed SQL texts of the ПУ-1 export: the host SELECT of each kind (one
// row per person, columns named as the DPU columns) and the DPU INSERT of each
// kind into first_pu.

#include <QString>

namespace pu1 {

const QString& RegisterSourceSQL();
const QString& ChangeSourceSQL();
const QString& RestoreSourceSQL();

const QString& RegisterInsertSQL();
const QString& ChangeInsertSQL();
const QString& RestoreInsertSQL();

}  // namespace pu1
