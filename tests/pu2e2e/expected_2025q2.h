#pragma once
// The DPU rows that a ПУ-2 export of the demo host database for quarter 2 of
// 2025 writes (position names from the classifier, division full names
// innermost first, every kind included). Rows are flattened and keyed by the
// person's insurance number instead of ids; "own" is the quarter's package,
// "prev" the package of quarter 1 of 2025; "~" stands for null.

#include <QStringList>

namespace pu2e2e {

// insurance_number|package|first_name|last_name|middle_name
extern const QStringList kExpectedSecondPu;
// insurance_number|hire_emp_date|hire_order_date|hire_order_number|dismiss_date|dismiss_order_date|
// dismiss_order_number|dismiss_grounds_code
extern const QStringList kExpectedHireDismiss;
// insurance_number|package|position_code|name_position|subdivision_name|employment_contract_code
extern const QStringList kExpectedR2;
// insurance_number|position_code|subdivision_name|hire_emp_date|hire_order_date|hire_order_number|
// hire_part_time_job_code|dismiss_date|dismiss_order_date|dismiss_order_number|dismiss_grounds_code
extern const QStringList kExpectedR2Position;
// insurance_number|position_code|subdivision_name|assignment_date|order_date|order_number|discharge|
// category|work_class
extern const QStringList kExpectedR2Qualification;

}  // namespace pu2e2e
