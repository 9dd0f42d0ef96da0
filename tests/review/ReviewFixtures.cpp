/*
 * Builds the field layouts of the four datasets the review form reads and loads rows into them,
 * and drives the modal editor from outside its modal loop. RunEditor starts a polling timer before
 * calling ShowDpuEditor, which blocks. The timer then fires inside that loop, finds the form,
 * hands it to the caller and closes it the requested way. Column and ModelColumn read one field
 * over every row, the first through the dataset cursor and the second through the grid model.
 * SetUp names three datasets and gives all four their layouts with no rows, so each test starts
 * empty.
 */
#include "tests/review/ReviewFixtures.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using platform::TFieldDef;
using platform::TFieldType;

namespace reviewtest {

namespace {

// Every fixture field is a String; the default size of 100 is used for the name columns and
// CATEGORY.
TFieldDef Text(const char* name, int size = 100) { return TFieldDef{QString::fromLatin1(name), TFieldType::String, size}; }

}  // namespace

// One packet replaces both the fields and the rows, so each row's values must follow the order of
// fields.
void Fill(platform::TClientDataSet& ds, const QVector<TFieldDef>& fields, const Rows& rows) {
  platform::TDataPacket p;
  p.Fields = fields;
  p.Rows = rows;
  ds.LoadFromPacket(p);
}

void FillMain(platform::TClientDataSet& ds, const Rows& rows) {
  Fill(ds, {Text("ID", 20), Text("LAST_NAME"), Text("FIRST_NAME"), Text("MIDDLE_NAME"), Text("INSURANCE_NUMBER", 20)},
       rows);
}

void FillHireDismiss(platform::TClientDataSet& ds, const Rows& rows) {
  Fill(ds,
       {Text("ID", 20), Text("hire_emp_date", 10), Text("hire_order_date", 10), Text("hire_order_number", 20),
        Text("dismiss_date", 10), Text("dismiss_grounds_code", 50), Text("dismiss_order_date", 10),
        Text("dismiss_order_number", 20)},
       rows);
}

void FillPosition(platform::TClientDataSet& ds, const Rows& rows) {
  Fill(ds,
       {Text("ID", 20), Text("LAST_NAME"), Text("FIRST_NAME"), Text("MIDDLE_NAME"), Text("INSURANCE_NUMBER", 20),
        Text("hire_emp_date", 10), Text("dismiss_date", 10), Text("NAME_POSITION", 200),
        Text("hire_part_time_job_code", 2)},
       rows);
}

void FillQualification(platform::TClientDataSet& ds, const Rows& rows) {
  Fill(ds, {Text("ID", 20), Text("assignment_date", 10), Text("order_number", 20), Text("CATEGORY"), Text("discharge", 10)},
       rows);
}

bool RunEditor(platform::TClientDataSet* main, platform::TClientDataSet* hireDismiss,
               platform::TClientDataSet* position, platform::TClientDataSet* qualification,
               const QVariant& reportTemplate, const std::function<void(TDpuEditorForm&)>& whileShown, TClose how,
               bool* shown) {
  if (shown) *shown = false;
  // The timer has to be running before ShowDpuEditor is called, because that call does not return
  // until the form closes. Its timeouts are then served by the form's own modal loop.
  QTimer poll;
  int ticks = 0;
  poll.setInterval(5);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* form = qobject_cast<TDpuEditorForm*>(QApplication::activeModalWidget());
    if (!form) {
      // 2000 ticks of 5 ms gives about ten seconds. After that, polling stops and shown stays
      // false.
      if (++ticks > 2000) poll.stop();  // never shown
      return;
    }
    // Polling stops before whileShown runs, so a nested modal loop inside the callback cannot
    // trigger this handler a second time.
    poll.stop();
    if (shown) *shown = true;
    if (whileShown) whileShown(*form);
    switch (how) {
      case TClose::Ok:
        form->OK->click();
        break;
      case TClose::Cancel:
        form->Cancel->click();
        break;
      case TClose::Escape:
        QTest::keyClick(form, Qt::Key_Escape);
        break;
      case TClose::CloseBox:
        form->close();
        break;
      // The form stays open unless whileShown closed it.
      case TClose::None:
        break;
    }
  });
  poll.start();
  return uDpuEditor::ShowDpuEditor(main, hireDismiss, position, qualification, reportTemplate);
}

void TypeText(QWidget* widget, const QString& text) {
  for (QChar c : text) {
    // The key code is 0 and only the text is set, so any character, ASCII or not, reaches widgets
    // that react to the event text.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
    QApplication::sendEvent(widget, &release);
  }
}

QStringList Column(platform::TClientDataSet& ds, const char* field) {
  QStringList out;
  // The loop starts with First, so the earlier position does not matter, but it leaves the cursor
  // at Eof.
  for (ds.First(); !ds.Eof(); ds.Next()) out << ds.FieldByName(QString::fromLatin1(field))->AsString();
  return out;
}

QStringList ModelColumn(const platform::TDataSetModel& model, const char* field) {
  QStringList out;
  const int column = model.ColumnOf(QString::fromLatin1(field));
  // The model is read by row and column, so the dataset cursor is not moved.
  for (int r = 0; r < model.rowCount(); ++r) out << model.Text(r, column);
  return out;
}

void ReviewFixture::SetUp() {
  main.SetName("Main");
  hireDismiss.SetName("HireDismiss");
  position.SetName("Position");
  // The run's qualification dataset has no name.
  FillMain(main, {});
  FillHireDismiss(hireDismiss, {});
  FillPosition(position, {});
  FillQualification(qualification, {});
}

}  // namespace reviewtest
