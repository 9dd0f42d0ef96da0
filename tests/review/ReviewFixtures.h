#pragma once
// Datasets of a ПУ-2 run in their host columns, and a driver that answers the
// modal review form once it is shown.

#include "generator/uDpuEditor.h"
#include "platform/app/ScriptedApplication.h"
#include "platform/core/Variant.h"
#include "platform/dataset/ClientDataSet.h"

#include <QVariant>
#include <functional>
#include <gtest/gtest.h>

namespace reviewtest {

using Rows = QVector<QVector<QVariant>>;

void Fill(platform::TClientDataSet& ds, const QVector<platform::TFieldDef>& fields, const Rows& rows);

// ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, INSURANCE_NUMBER
void FillMain(platform::TClientDataSet& ds, const Rows& rows);
// ID, hire_emp_date, hire_order_date, hire_order_number, dismiss_date,
// dismiss_grounds_code, dismiss_order_date, dismiss_order_number
void FillHireDismiss(platform::TClientDataSet& ds, const Rows& rows);
// ID, LAST_NAME, FIRST_NAME, MIDDLE_NAME, INSURANCE_NUMBER, hire_emp_date,
// dismiss_date, NAME_POSITION, hire_part_time_job_code
void FillPosition(platform::TClientDataSet& ds, const Rows& rows);
// ID, assignment_date, order_number, CATEGORY, discharge
void FillQualification(platform::TClientDataSet& ds, const Rows& rows);

enum class TClose { Ok, Cancel, Escape, CloseBox, None };

// Runs ShowDpuEditor; once the form is shown, calls whileShown with it and
// then closes it the given way. shown tells whether the form was seen.
bool RunEditor(platform::TClientDataSet* main, platform::TClientDataSet* hireDismiss,
               platform::TClientDataSet* position, platform::TClientDataSet* qualification,
               const QVariant& reportTemplate, const std::function<void(TDpuEditorForm&)>& whileShown,
               TClose how = TClose::Cancel, bool* shown = nullptr);

// Types text into a widget key by key (any letters, not only ASCII).
void TypeText(QWidget* widget, const QString& text);

// Values of one field over a dataset's rows in its cursor's order.
QStringList Column(platform::TClientDataSet& ds, const char* field);
// Values of one column over a grid model's rows.
QStringList ModelColumn(const platform::TDataSetModel& model, const char* field);

// The four datasets of a run, named as the run names them, and the scripted
// application object that records the message boxes.
struct ReviewFixture : ::testing::Test {
  platform::TScriptedApplicationObject app;
  platform::TScopedApplication scope{&app};
  platform::TClientDataSet main, hireDismiss, position, qualification;

  void SetUp() override;
  bool Run(const std::function<void(TDpuEditorForm&)>& whileShown, TClose how = TClose::Cancel,
           const QVariant& reportTemplate = platform::VarNull(), bool* shown = nullptr) {
    return RunEditor(&main, &hireDismiss, &position, &qualification, reportTemplate, whileShown, how, shown);
  }
};

}  // namespace reviewtest
