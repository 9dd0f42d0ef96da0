/*
 * SetRows stores raw rows with their field names. Each setter of columns, fields or rows calls
 * Rebuild, which refills the QStandardItemModel behind the QTableView drop-down and then reselects
 * the row of the kept value. The value lives in fValue, not in the current index, so it survives
 * rebuilds. SelectRowOfValue maps it to a row with signals blocked, and only SetValue, called
 * directly or through an activated row, emits EditValueChanged. Keys are matched loosely by
 * SameKey, so the same number held as int, 64-bit int or text matches.
 */
#include "platform/controls/Controls.h"
#include "platform/core/Variant.h"

#include <QHeaderView>
#include <QScreen>
#include <QStyle>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>

namespace platform {

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;

// A clear value never matches, not even another clear one. Otherwise equal variants match, two
// values that both convert to integers match by number, and anything else matches by text. So 5
// and "05" match, since both convert to 5.
bool SameKey(const QVariant& a, const QVariant& b) {
  if (VarIsClear(a) || VarIsClear(b)) return false;
  if (a == b) return true;
  // Keys read from different sources may differ in type (qint64 vs int vs text).
  bool okA = false, okB = false;
  const qlonglong ia = a.toLongLong(&okA), ib = b.toLongLong(&okB);
  if (okA && okB) return ia == ib;
  return a.toString() == b.toString();
}
}  // namespace

TLookupComboBox::TLookupComboBox(QWidget* parent)
    : TTextComboBox(parent), fModel(new QStandardItemModel(this)), fView(new QTableView(this)), fValue(VarNull()) {
  setEditable(false);
  fView->setSelectionBehavior(QAbstractItemView::SelectRows);
  fView->setSelectionMode(QAbstractItemView::SingleSelection);
  fView->verticalHeader()->hide();
  fView->horizontalHeader()->setStretchLastSection(false);
  fView->horizontalHeader()->setHighlightSections(false);
  fView->setShowGrid(true);
  fView->setWordWrap(false);
  fView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setModel(fModel);
  setView(fView);
  // activated fires only for a user's choice, not for setCurrentIndex, so programmatic row changes
  // never reach SetValue this way.
  connect(this, &QComboBox::activated, this, &TLookupComboBox::RowActivated);
}

void TLookupComboBox::SetKeyFieldName(const QString& name) {
  fKeyField = name;
  Rebuild();
}

QString TLookupComboBox::ListFieldName() const {
  if (!fListField.isEmpty()) return fListField;
  return fColumns.isEmpty() ? QString() : fColumns.first().Field;
}

void TLookupComboBox::SetListFieldName(const QString& name) {
  fListField = name;
  Rebuild();
}

void TLookupComboBox::AddListColumn(const QString& fieldName, const QString& caption, int width) {
  fColumns.push_back({fieldName, caption, width});
  Rebuild();
}

void TLookupComboBox::SetRows(const QStringList& fieldNames, const QVector<QVector<QVariant>>& rows) {
  fFieldNames = fieldNames;
  fRows = rows;
  Rebuild();
}

int TLookupComboBox::RowCount() const { return fRows.size(); }

QVariant TLookupComboBox::RowValue(int row, const QString& fieldName) const {
  // Out-of-range rows, unknown field names and rows shorter than the field list all give
  // VarNull(); the first case-insensitive name match wins.
  if (row < 0 || row >= fRows.size()) return VarNull();
  for (int i = 0; i < fFieldNames.size(); ++i)
    if (fFieldNames.at(i).compare(fieldName, Qt::CaseInsensitive) == 0) return fRows.at(row).value(i, VarNull());
  return VarNull();
}

void TLookupComboBox::Rebuild() {
  const QSignalBlocker block(this);
  fModel->clear();
  // The shown field is model column 0; the list columns follow in their order
  // (the shown field's own list column, when it has one, is that column 0).
  const QString listField = ListFieldName();
  // With columns code and name and list field name, the model columns are name then code, and
  // name's caption and width go to column 0.
  QVector<QString> fields;
  fields << listField;
  QStringList captions;
  captions << QString();
  QVector<int> widths;
  // A width of 0 remains when the shown field has no list column of its own; it later gets the
  // default 120.
  widths << 0;
  for (const auto& c : fColumns) {
    if (c.Field.compare(listField, Qt::CaseInsensitive) == 0) {
      captions[0] = c.Caption;
      widths[0] = c.Width;
    } else {
      fields << c.Field;
      captions << c.Caption;
      widths << c.Width;
    }
  }
  fModel->setColumnCount(fields.size());
  fModel->setHorizontalHeaderLabels(captions);
  for (int r = 0; r < fRows.size(); ++r) {
    QList<QStandardItem*> items;
    for (const auto& f : fields) {
      auto* item = new QStandardItem(VarToStr(RowValue(r, f)));
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      items << item;
    }
    items.first()->setData(RowValue(r, fKeyField), kKeyRole);
    fModel->appendRow(items);
  }
  setModelColumn(0);
  // Each column as wide as given, and wider where its caption or a value needs it.
  const QFontMetrics fm = fView->fontMetrics();
  const int margins = 2 * (fView->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, fView) + 1) + 2;
  for (int i = 0; i < widths.size(); ++i) {
    int need = fView->horizontalHeader()->sectionSizeHint(i);
    for (int r = 0; r < fModel->rowCount(); ++r)
      need = qMax(need, fm.horizontalAdvance(fModel->item(r, i)->text()) + margins);
    // Uses the given width, or 120 when there is none, widened to what the caption or the longest
    // value needs: a given 64 with text needing 90 gives 90.
    fView->setColumnWidth(i, qMax(widths.at(i) > 0 ? widths.at(i) : 120, need));
  }
  fView->resizeRowsToContents();
  SelectRowOfValue();
}

void TLookupComboBox::SelectRowOfValue() {
  const QSignalBlocker block(this);
  int found = -1;
  // The first matching row wins. With no match the index is -1 and the text is empty, while fValue
  // keeps the key.
  for (int r = 0; r < fRows.size() && found < 0; ++r)
    if (SameKey(RowValue(r, fKeyField), fValue)) found = r;
  setCurrentIndex(found);
}

void TLookupComboBox::SetValue(const QVariant& value) {
  const QVariant v = VarIsClear(value) ? VarNull() : value;
  // Null to null is no change; any other pair changes unless SameKey matches, so VarNull to 5
  // changes.
  const bool changed = !(VarIsNull(v) && VarIsNull(fValue)) && !SameKey(v, fValue);
  fValue = v;
  SelectRowOfValue();
  if (changed) Q_EMIT EditValueChanged();
}

void TLookupComboBox::RowActivated(int row) {
  if (row < 0 || row >= fRows.size()) return;
  SetValue(RowValue(row, fKeyField));
}

void TLookupComboBox::showPopup() {
  int total = 0;
  for (int i = 0; i < fModel->columnCount(); ++i)
    total += fView->columnWidth(i);
  total += 2 * fView->frameWidth();
  if (fRows.size() > maxVisibleItems()) total += fView->verticalScrollBar()->sizeHint().width();
  // Within the screen: the columns scroll when they are wider.
  const QScreen* s = screen();
  const int most = s ? s->availableGeometry().width() : total;
  fView->setHorizontalScrollBarPolicy(total > most ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  // At least as wide as the control and at most the screen: columns of 300 with a 200-wide control
  // on a 1920-wide screen give 300.
  fView->setMinimumWidth(qMin(qMax(total, width()), most));
  TTextComboBox::showPopup();
}

}  // namespace platform
