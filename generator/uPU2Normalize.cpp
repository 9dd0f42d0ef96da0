// Normalisation of the ПУ-2 assignment history in memory: the quarter of each
// position row, the persons whose rows do not fit together, the dismissal
// data of each assignment from the assignment that followed it on the same
// card, and the qualification of persons with a single position row.
// Nothing is sent to the host or written to the DPU database here.

#include "generator/uPU2RecordGenerator.h"

#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

using platform::TClientDataSet;
using platform::TField;

namespace {

const char* const kDayFormat = "dd/MM/yyyy";

// Restricts DataSet to the rows whose Field equals Value; the dataset then
// stands on the first such row.
void Restrict(TClientDataSet* DataSet, const char* Field, const QString& Value) {
  DataSet->SetFilter(QStringLiteral("%1 = '%2'").arg(QLatin1String(Field), QuoteFilterValue(Value)));
  DataSet->SetFiltered(true);
}

void RequireActive(TClientDataSet* DataSet) {
  if (!DataSet->Active())
    throw platform::EDatabaseError(
        QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(DataSet->Name()));
}

// A host date text dd/mm/yyyy.
QDate ReadDayText(const QString& Text) {
  // The common form dd/mm/yyyy of a valid day is read directly (a format
  // parse costs more than the rest of the row's work).
  const QString t = Text.trimmed();
  if (t.size() == 10 && t.at(2) == QLatin1Char('/') && t.at(5) == QLatin1Char('/')) {
    int part[3] = {0, 0, 0};
    bool digits = true;
    const int starts[3] = {0, 3, 6}, lengths[3] = {2, 2, 4};
    for (int p = 0; p < 3 && digits; ++p)
      for (int i = starts[p]; i < starts[p] + lengths[p] && digits; ++i) {
        const char16_t c = t.at(i).unicode();
        digits = c >= u'0' && c <= u'9';
        part[p] = part[p] * 10 + (c - u'0');
      }
    if (digits) {
      const QDate day(part[2], part[1], part[0]);
      if (day.isValid()) return day;
    }
  }
  QDate d = QDate::fromString(Text.trimmed(), QLatin1String(kDayFormat));
  if (!d.isValid()) d = QDate::fromString(Text.trimmed(), QStringLiteral("d/M/yyyy"));
  if (!d.isValid()) throw platform::EConvertError(QStringLiteral("'%1' is not a valid date").arg(Text));
  return d;
}

void AssignValue(TField* Field, const QVariant& Value) {
  if (platform::VarIsClear(Value))
    Field->Clear();
  else
    Field->SetValue(Value);
}

}  // namespace

void TPU2Section2RecordGenerator::NormalizePositions() {
  TClientDataSet* main = fSource.get();
  TClientDataSet* position = fPosition.get();
  RequireActive(main);
  RequireActive(position);
  RequireActive(fPositionIds.get());
  RequireActive(fHireDismiss.get());

  position->First();
  position->SetIndexFieldNames(QStringLiteral("DATA_ASSIGNMENT;DATA_ASSIGNMENT_TO"));
  main->First();
  position->First();

  while (!main->Eof()) {
    const QString id = main->FieldByName(QStringLiteral("ID"))->AsString();
    bool removed = false;
    Restrict(fPositionIds.get(), "ID", id);
    while (!fPositionIds->Eof()) {
      const QString card = fPositionIds->FieldByName(QStringLiteral("ID_PERSON"))->AsString();
      Restrict(fHireDismiss.get(), "P_ID", card);
      Restrict(position, "ID_PERSON", card);

      // The quarter of each row: only an end on the previous quarter's last
      // day keeps the row in the previous quarter.
      while (!position->Eof()) {
        if (!IsPrevQuarterEnd(position->FieldByName(QStringLiteral("DATA_ASSIGNMENT_TO"))->AsDateTime())) {
          position->Edit();
          position->FieldByName(QStringLiteral("CURRENT_PERIOD"))->SetAsInteger(0);
          position->Post();
        }
        position->Next();
      }
      position->First();

      const int rows = position->RecordCount();
      if (rows == 1 && !fHireDismiss->IsEmpty() &&
          !position->FieldByName(QStringLiteral("dismiss_date"))->AsString().isEmpty() &&
          fHireDismiss->FieldByName(QStringLiteral("dismiss_date"))->IsNull()) {
        // A dismissal on the assignment that the card's hire and dismissal
        // data do not confirm: the person is not exported.
        position->Delete();
        if (!removed) {
          main->Delete();
          removed = true;
        }
        fPositionIds->Next();
        continue;
      }

      if (rows >= 2) {
        // Chaining: each assignment ends the day before the next one began.
        while (true) {
          position->Next();
          if (position->Eof()) break;
          const QString hire = position->FieldByName(QStringLiteral("hire_emp_date"))->AsString();
          if (hire.isEmpty()) continue;
          const QDate dismissDay = ReadDayText(hire).addDays(-1);
          const QVariant orderDate = position->FieldByName(QStringLiteral("hire_order_date"))->Value();
          const QVariant orderNumber = position->FieldByName(QStringLiteral("hire_order_number"))->Value();
          position->Prior();
          position->Edit();
          position->FieldByName(QStringLiteral("dismiss_date"))->SetAsString(dismissDay.toString(QLatin1String(kDayFormat)));
          AssignValue(position->FieldByName(QStringLiteral("dismiss_order_date")), orderDate);
          AssignValue(position->FieldByName(QStringLiteral("dismiss_order_number")), orderNumber);
          position->FieldByName(QStringLiteral("DATA_ASSIGNMENT_TO"))->SetAsDateTime(platform::DateToDateTime(dismissDay));
          position->Post();
          position->Next();
        }
      }
      fPositionIds->Next();
    }

    // No card at all, or a last card without position rows: not exported.
    if (!removed && (fPositionIds->IsEmpty() || position->IsEmpty())) {
      main->Delete();
      removed = true;
    }
    if (!removed) main->Next();
  }

  position->SetIndexFieldNames(QStringLiteral("insurance_number; ID_POST"));
}

void TPU2Section2RecordGenerator::MergeQualifications() {
  TClientDataSet* main = fSource.get();
  TClientDataSet* position = fPosition.get();
  TClientDataSet* qualification = fQualification.get();
  RequireActive(main);
  RequireActive(position);
  RequireActive(qualification);

  position->First();
  main->First();
  position->First();
  while (!main->Eof()) {
    const QString id = main->FieldByName(QStringLiteral("ID"))->AsString();
    Restrict(position, "insurance_number", id);
    Restrict(qualification, "insurance_number", id);
    if (!qualification->IsEmpty() && position->RecordCount() == 1) {
      position->Edit();
      AssignValue(position->FieldByName(QStringLiteral("CLASS")),
                  qualification->FieldByName(QStringLiteral("DISCHARGE"))->Value());
      AssignValue(position->FieldByName(QStringLiteral("OK_QUALIFICATION")),
                  qualification->FieldByName(QStringLiteral("CATEGORY"))->Value());
      try {
        position->Post();
      } catch (const std::exception&) {
        position->Cancel();
      }
    }
    main->Next();
  }
  main->First();
  position->First();
}
