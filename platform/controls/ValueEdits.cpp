// The image combo, the masked edit and the date edit.

#include "platform/controls/Controls.h"
#include "platform/core/DateTime.h"
#include "platform/core/Variant.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

// --- TImageComboBox ---------------------------------------------------------

TImageComboBox::TImageComboBox(QWidget* parent) : TTextComboBox(parent) {
  setEditable(false);
  // Every index change, by the user or by SetValue, emits EditValueChanged; AddItem blocks it.
  connect(this, &QComboBox::currentIndexChanged, this, [this](int) { Q_EMIT EditValueChanged(); });
}

void TImageComboBox::AddItem(const QVariant& value, const QString& caption) {
  const QSignalBlocker block(this);  // adding to an empty combo must not choose the item
  // addItem on an empty combo makes item 0 current; restoring the saved index, -1 in that case,
  // undoes this while signals are still blocked.
  const int before = currentIndex();
  addItem(caption, value);
  setCurrentIndex(before);
}

QVariant TImageComboBox::Value() const {
  const int i = currentIndex();
  return i < 0 ? VarNull() : itemData(i);
}

void TImageComboBox::SetValue(const QVariant& value) {
  int found = -1;
  if (!VarIsClear(value)) {
    for (int i = 0; i < count(); ++i) {
      if (itemData(i) == value) {
        found = i;
        break;
      }
    }
  }
  // found stays -1 when nothing matches, so the choice is cleared; the currentIndexChanged
  // connection emits when the index actually moves.
  setCurrentIndex(found);
}

QVariant TImageComboBox::ItemValue(int index) const { return itemData(index); }

// --- TMaskEdit ----------------------------------------------------------------

TMaskEdit::TMaskEdit(QWidget* parent) : QLineEdit(parent) {
  // Emits on every text change, typed or set, including each keystroke.
  connect(this, &QLineEdit::textChanged, this, [this](const QString&) { Q_EMIT EditValueChanged(); });
}

void TMaskEdit::SetEditMask(const QString& regularExpression) {
  fMask = regularExpression;
  // anchoredPattern makes the mask apply to the whole text: with \d\d\d\d, 12345 is rejected and
  // 123 is incomplete.
  fRegex = QRegularExpression(QRegularExpression::anchoredPattern(regularExpression));
  // An empty mask removes the validator. A partial match counts as intermediate to the validator,
  // so text that can still grow into a match can be typed.
  setValidator(fMask.isEmpty() ? nullptr : new QRegularExpressionValidator(fRegex, this));
}

QVariant TMaskEdit::Value() const { return text().isEmpty() ? VarNull() : QVariant(text()); }

// setText fires textChanged, so EditValueChanged follows whenever the text differs.
void TMaskEdit::SetValue(const QVariant& value) { setText(VarToStr(value)); }

bool TMaskEdit::IsComplete() const {
  if (fMask.isEmpty()) return true;
  return fRegex.match(text()).hasMatch();
}

// --- TDateEdit ----------------------------------------------------------------

QDate ParseEditDate(const QString& text) {
  const QString t = text.trimmed();
  // A year of four digits: a year still being typed is no date yet.
  static const QRegularExpression form(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
  // A text with a three-digit year fails here and gives an invalid date.
  if (!form.match(t).hasMatch()) return QDate();
  // The strict dd.MM.yyyy form is tried first, then d.M.yyyy. A day and month written without
  // leading zeros fail the first and pass the second, and a day the month lacks fails both.
  QDate d = QDate::fromString(t, ShortDateFormat());
  if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("d.M.yyyy"));
  return d;
}

TDateEdit::TDateEdit(QWidget* parent) : QWidget(parent), fEdit(new QLineEdit(this)), fButton(new QToolButton(this)) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(fEdit, 1);
  layout->addWidget(fButton);
  // Only digits and dots, at most 10 characters, the length of dd.MM.yyyy; ParseEditDate decides
  // whether the text is a date.
  fEdit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,10}")), fEdit));
  fEdit->setPlaceholderText(QString());
  fButton->setArrowType(Qt::DownArrow);
  // The button takes no focus, so clicking it does not end editing in the text.
  fButton->setFocusPolicy(Qt::NoFocus);
  fButton->setFixedWidth(16);
  setFocusProxy(fEdit);
  setSizePolicy(fEdit->sizePolicy());
  // textChanged applies a complete date at once; editingFinished normalises the text or restores
  // the last value.
  connect(fEdit, &QLineEdit::textChanged, this, &TDateEdit::TextChanged);
  connect(fEdit, &QLineEdit::editingFinished, this, &TDateEdit::EditingFinished);
  connect(fButton, &QToolButton::clicked, this, &TDateEdit::ShowCalendar);
}

QSize TDateEdit::sizeHint() const {
  // Room for a whole date and the drop-down button.
  const int text = fEdit->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000"));
  return QSize(text + 12 + fButton->width(), fEdit->sizeHint().height());
}

QSize TDateEdit::minimumSizeHint() const { return sizeHint(); }

QVariant TDateEdit::Value() const { return fDate.isValid() ? QVariant(fDate) : VarNull(); }

void TDateEdit::SetValue(const QVariant& value) {
  // Clear values empty the edit, QDate and QDateTime set the date, and anything else is treated as
  // typed text, so an unreadable string keeps the last date.
  if (VarIsClear(value)) {
    SetDate(QDate());
  } else if (value.metaType() == QMetaType::fromType<QDate>() || value.metaType() == QMetaType::fromType<QDateTime>()) {
    SetDate(value.toDate());
  } else {
    SetText(value.toString());
  }
}

void TDateEdit::SetDate(const QDate& date) {
  const QString text = date.isValid() ? FormatShortDate(date) : QString();
  // When the text is set, TextChanged already takes the date over; ChangeDate below then finds it
  // unchanged and emits nothing more.
  if (fEdit->text() != text) {
    fEdit->setText(text);  // TextChanged takes the value over
  }
  ChangeDate(date.isValid() ? date : QDate());
}

QString TDateEdit::Text() const { return fEdit->text(); }

// EditingFinished runs at once, so text that is not a date is put back to the last value straight
// away.
void TDateEdit::SetText(const QString& text) {
  fEdit->setText(text);
  EditingFinished();
}

void TDateEdit::TextChanged(const QString& text) {
  if (text.trimmed().isEmpty()) {
    ChangeDate(QDate());
    return;
  }
  const QDate d = ParseEditDate(text);
  // Incomplete or invalid text leaves the value as it is while typing goes on.
  if (d.isValid()) ChangeDate(d);
}

void TDateEdit::EditingFinished() {
  const QString text = fEdit->text();
  if (text.trimmed().isEmpty()) {
    ChangeDate(QDate());
    return;
  }
  const QDate d = ParseEditDate(text);
  if (d.isValid()) {
    ChangeDate(d);
    const QString normal = FormatShortDate(d);
    // The text is rewritten in dd.MM.yyyy with signals blocked, so TextChanged does not run again;
    // a one-digit day or month gains its leading zero.
    if (text != normal) {
      const QSignalBlocker block(fEdit);
      fEdit->setText(normal);
    }
  } else {
    // Not a date: the last value stands.
    const QSignalBlocker block(fEdit);
    // The restored text is the formatted last date, or empty when there is none.
    fEdit->setText(fDate.isValid() ? FormatShortDate(fDate) : QString());
  }
}

void TDateEdit::ChangeDate(const QDate& date) {
  // Equal dates, two invalid ones included, emit nothing, so the paired calls from TextChanged and
  // SetDate fire at most once.
  if (date == fDate) return;
  fDate = date;
  Q_EMIT EditValueChanged();
}

void TDateEdit::ShowCalendar() {
  if (!fPopup) {
    fPopup = new QFrame(this, Qt::Popup);
    fPopup->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(fPopup);
    layout->setContentsMargins(1, 1, 1, 1);
    fCalendar = new QCalendarWidget(fPopup);
    fCalendar->setGridVisible(true);
    layout->addWidget(fCalendar);
    // Both a click and activation pick the date and close the calendar.
    connect(fCalendar, &QCalendarWidget::activated, this, [this](const QDate& d) {
      SetDate(d);
      HideCalendar();
    });
    connect(fCalendar, &QCalendarWidget::clicked, this, [this](const QDate& d) {
      SetDate(d);
      HideCalendar();
    });
  }
  // Opens on the current value, or on today when the edit is empty.
  fCalendar->setSelectedDate(fDate.isValid() ? fDate : QDate::currentDate());
  fPopup->adjustSize();
  QPoint pos = mapToGlobal(QPoint(0, height()));
  if (const QScreen* s = screen()) {
    const QRect avail = s->availableGeometry();
    if (pos.y() + fPopup->height() > avail.bottom()) pos.setY(mapToGlobal(QPoint(0, 0)).y() - fPopup->height());
    if (pos.x() + fPopup->width() > avail.right()) pos.setX(qMax(avail.left(), avail.right() - fPopup->width()));
  }
  fPopup->move(pos);
  fPopup->show();
  fCalendar->setFocus();
}

void TDateEdit::HideCalendar() {
  if (fPopup) fPopup->hide();
}

bool TDateEdit::CalendarVisible() const { return fPopup && fPopup->isVisible(); }

}  // namespace platform
