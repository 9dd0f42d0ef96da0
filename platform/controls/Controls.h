#pragma once
// Small editor controls for the system's dialogs: a drop-down list of
// checkable items, a combo of valued items, a masked edit, a date edit that
// may be empty and a lookup combo over rows.
//
// Every control has the signal EditValueChanged(). It fires whenever the
// control's value changes, whether the user changed it or the program did
// (SetValue, SetText, SetChecked ...); handlers that derive one value from
// another (the period dates of a year and a quarter, say) rely on that.
//
// Empty values are VarNull() (platform/core/Variant.h).

#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QRegularExpression>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QFrame;
class QListView;
class QStandardItemModel;
class QTableView;
class QToolButton;
class QCalendarWidget;

namespace platform {

// ---------------------------------------------------------------------------
// A combo whose closed control shows one text, ShownText (the current item's
// text unless a kind of combo shows another). A text too long for the control
// is cut at the right with an ellipsis; the control's tooltip then shows it
// whole (a tooltip set with setToolTip comes first).
class TTextComboBox : public QComboBox {
  Q_OBJECT
  Q_PROPERTY(QString ShownText READ ShownText)
 public:
  explicit TTextComboBox(QWidget* parent = nullptr);

  virtual QString ShownText() const;
  // True when the closed control shows its text cut.
  bool TextCut() const;

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;

 private:
  // The width the closed control has for its text.
  int TextRoom() const;
};

// ---------------------------------------------------------------------------
// A drop-down list of checkable items. Each item has a text and an integer
// tag (an id); items keep the order in which they were added. The closed
// control shows the ticked texts joined by the delimiter, or the empty-
// selection text when nothing is ticked. The drop-down stays open while items
// are ticked (click or Space) and can be resized with its size grip; its
// list is the child QListView named "CheckList".
class TCheckComboBox : public TTextComboBox {
  Q_OBJECT
 public:
  explicit TCheckComboBox(QWidget* parent = nullptr);
  ~TCheckComboBox() override;

  // Appends an item (not ticked) and returns its index.
  int AddItem(const QString& text, int tag);
  void ClearItems();
  int Count() const;
  QString ItemText(int index) const;
  int ItemTag(int index) const;
  bool Checked(int index) const;
  // Ticks or unticks one item; EditValueChanged fires when the state changes.
  void SetChecked(int index, bool checked);
  // Index of the first item with this tag, -1 when none.
  int IndexOfTag(int tag) const;

  QString EmptySelectionText() const { return fEmptySelectionText; }
  void SetEmptySelectionText(const QString& text);
  QString Delimiter() const { return fDelimiter; }
  void SetDelimiter(const QString& delimiter);
  // What the closed control shows.
  QString DisplayText() const;
  QString ShownText() const override { return DisplayText(); }

  bool PopupSizeable() const { return fPopupSizeable; }
  void SetPopupSizeable(bool value);

  void showPopup() override;
  void hidePopup() override;
  bool PopupVisible() const;

 Q_SIGNALS:
  void EditValueChanged();

 protected:
  void wheelEvent(QWheelEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void ToggleItem(int row);
  void UpdateDisplay();

  QStandardItemModel* fItems;
  QFrame* fPopup = nullptr;
  QListView* fList = nullptr;
  QWidget* fGrip = nullptr;
  QString fEmptySelectionText;
  QString fDelimiter = QStringLiteral("; ");
  bool fPopupSizeable = true;
  QSize fPopupSize;  // remembered after the user resized the drop-down
};

// ---------------------------------------------------------------------------
// A fixed list of items, each with a value and a caption. Value() is the
// chosen item's value, VarNull() when none is chosen.
class TImageComboBox : public TTextComboBox {
  Q_OBJECT
 public:
  explicit TImageComboBox(QWidget* parent = nullptr);

  void AddItem(const QVariant& value, const QString& caption);
  QVariant Value() const;
  // Chooses the first item whose value equals value; none for Null or a value
  // that no item has.
  void SetValue(const QVariant& value);
  QVariant ItemValue(int index) const;

 Q_SIGNALS:
  void EditValueChanged();
};

// ---------------------------------------------------------------------------
// A text edit whose input follows a regular-expression mask (for example
// \d\d\d\d: four digits). The user can type only text that the mask accepts
// or that can still grow into such text. Value() is VarNull() for an empty
// text, else the text.
class TMaskEdit : public QLineEdit {
  Q_OBJECT
 public:
  explicit TMaskEdit(QWidget* parent = nullptr);

  QString EditMask() const { return fMask; }
  void SetEditMask(const QString& regularExpression);
  QVariant Value() const;
  void SetValue(const QVariant& value);  // VarNull()/invalid clears
  // True when the whole text matches the mask.
  bool IsComplete() const;

 Q_SIGNALS:
  void EditValueChanged();

 private:
  QString fMask;
  QRegularExpression fRegex;
};

// ---------------------------------------------------------------------------
// A date edit that may be empty: a text in the short date format dd.MM.yyyy
// with a drop-down calendar. Typing a complete date sets the value at once;
// clearing the text empties it; text that is not a date is put back to the
// last value when editing ends.
class TDateEdit : public QWidget {
  Q_OBJECT
 public:
  explicit TDateEdit(QWidget* parent = nullptr);

  QDate Date() const { return fDate; }  // invalid when empty
  void SetDate(const QDate& date);      // an invalid date empties the edit
  QVariant Value() const;               // VarNull() when empty, else a QDate
  void SetValue(const QVariant& value);
  QString Text() const;
  void SetText(const QString& text);    // as if typed, then editing ended
  void Clear() { SetDate(QDate()); }

  QLineEdit* LineEdit() const { return fEdit; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  void ShowCalendar();
  void HideCalendar();
  bool CalendarVisible() const;

 Q_SIGNALS:
  void EditValueChanged();

 private:
  void TextChanged(const QString& text);
  void EditingFinished();
  void ChangeDate(const QDate& date);

  QLineEdit* fEdit;
  QToolButton* fButton;
  QFrame* fPopup = nullptr;
  QCalendarWidget* fCalendar = nullptr;
  QDate fDate;
};

// Reads a date typed in the short date format (dd.MM.yyyy, also d.M.yyyy);
// an invalid QDate when the text is not one.
QDate ParseEditDate(const QString& text);

// ---------------------------------------------------------------------------
// A combo that chooses one row of a row list by its key. The drop-down shows
// the list columns with their captions and widths; the closed control shows
// the list field of the chosen row. Value() is the chosen key, VarNull() when
// nothing is chosen. The value is kept when the rows change: a key that no
// row has shows an empty text until rows with it arrive.
class TLookupComboBox : public TTextComboBox {
  Q_OBJECT
 public:
  explicit TLookupComboBox(QWidget* parent = nullptr);

  QString KeyFieldName() const { return fKeyField; }
  void SetKeyFieldName(const QString& name);
  // The field shown in the closed control (default: the first list column).
  QString ListFieldName() const;
  void SetListFieldName(const QString& name);
  void AddListColumn(const QString& fieldName, const QString& caption, int width);
  int ListColumnCount() const { return fColumns.size(); }
  QString ListColumnCaption(int index) const { return fColumns.value(index).Caption; }
  QString ListColumnField(int index) const { return fColumns.value(index).Field; }
  int ListColumnWidth(int index) const { return fColumns.value(index).Width; }

  // Replaces the rows. fieldNames names the columns of each row (matched
  // without regard to case); fields missing from a row show empty.
  void SetRows(const QStringList& fieldNames, const QVector<QVector<QVariant>>& rows);
  int RowCount() const;
  // The row's value of a list column or of the key field.
  QVariant RowValue(int row, const QString& fieldName) const;

  QVariant Value() const { return fValue; }
  void SetValue(const QVariant& value);
  // Index of the row shown, -1 when none.
  int CurrentRow() const { return currentIndex(); }

  void showPopup() override;

 Q_SIGNALS:
  void EditValueChanged();

 private:
  struct TColumn {
    QString Field;
    QString Caption;
    int Width = 64;
  };
  void Rebuild();
  void SelectRowOfValue();
  void RowActivated(int row);

  QString fKeyField = QStringLiteral("id");
  QString fListField;
  QVector<TColumn> fColumns;
  QStringList fFieldNames;
  QVector<QVector<QVariant>> fRows;
  QStandardItemModel* fModel;
  QTableView* fView;
  QVariant fValue;
};

}  // namespace platform
