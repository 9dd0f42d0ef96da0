/*
 * Implements the host's directory views. The base class keeps selected ids in a list and converts
 * them to and from the key variant through IdsFromKeys and KeysFromIds. The card list view reads
 * and drives the main window's table, whose first column holds each person id as Qt::UserRole
 * data. The divisions view fetches COM_DIVISIONS through the server's "dspQuery" provider and asks
 * for a choice in a modal list. The personal directory creates divisions views on request and
 * answers the IDirectory interface query itself.
 */
#include "host/HostDirectories.h"

#include "platform/core/Exceptions.h"

#include <QAbstractItemModel>
#include <QDialog>
#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace host {

namespace {

// A clear variant gives no ids, an array gives its elements, and any other value gives itself
// alone: 42 becomes [42].
QVariantList IdsFromKeys(const QVariant& keys) {
  if (platform::VarIsClear(keys)) return {};
  if (platform::VarIsArray(keys)) return keys.toList();
  return {keys};
}

// Divisions are sorted by full name, then by name.
const char* kDivisionsSql =
    "SELECT ID, NAME, FULL_DIVISION_NAME FROM COM_DIVISIONS ORDER BY FULL_DIVISION_NAME, NAME";

}  // namespace

// The inverse of IdsFromKeys: [] gives Unassigned, [7] gives 7, and [7, 9] stays a list.
QVariant KeysFromIds(const QVariantList& ids) {
  if (ids.isEmpty()) return platform::VarUnassigned();
  if (ids.size() == 1) return ids.first();
  return ids;
}

// The keys are stored as given; nothing checks that they exist.
void TDirectoryViewBase::SetSelectedKeys(const QVariant& Keys) { fSelected = IdsFromKeys(Keys); }

// --- card list ---------------------------------------------------------------

TCardListView::TCardListView(QTableView* table)
    : TDirectoryViewBase(DIRECTORY_PERSONAL, QStringLiteral("Картотека")), fTable(table) {}

// The table pointer becomes null once the table is deleted, and the count is then zero.
int TCardListView::GetRecordCount() { return fTable && fTable->model() ? fTable->model()->rowCount() : 0; }

QVariant TCardListView::GetCurrentKey() {
  if (!fTable || !fTable->model() || !fTable->currentIndex().isValid()) return {};
  // The id always comes from column 0 of the current row, whichever column is current.
  return fTable->model()->index(fTable->currentIndex().row(), 0).data(Qt::UserRole);
}

bool TCardListView::Locate(const QVariant& Key) {
  if (!fTable || !fTable->model()) return false;
  QAbstractItemModel* model = fTable->model();
  // A linear search in which the first row with a matching id becomes current.
  for (int row = 0; row < model->rowCount(); ++row) {
    if (model->index(row, 0).data(Qt::UserRole) == Key) {
      fTable->setCurrentIndex(model->index(row, 0));
      return true;
    }
  }
  return false;
}

QVariantList TCardListView::SelectedIds() const {
  QVariantList ids;
  if (!fTable || !fTable->selectionModel()) return ids;
  // selectedRows returns only rows that are selected across every column, in no guaranteed order,
  // so they are sorted to deliver ids in list order.
  QModelIndexList rows = fTable->selectionModel()->selectedRows(0);
  std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
  for (const QModelIndex& index : rows) ids << index.data(Qt::UserRole);
  return ids;
}

void TCardListView::GetSelectedKeys(QVariant& Keys) { Keys = KeysFromIds(SelectedIds()); }

void TCardListView::SetSelectedKeys(const QVariant& Keys) {
  if (!fTable || !fTable->model() || !fTable->selectionModel()) return;
  const QVariantList ids = IdsFromKeys(Keys);
  QItemSelection selection;
  QAbstractItemModel* model = fTable->model();
  for (int row = 0; row < model->rowCount(); ++row) {
    const QVariant id = model->index(row, 0).data(Qt::UserRole);
    // Ids are compared as integers, so an int key matches a qlonglong id.
    if (std::any_of(ids.begin(), ids.end(), [&](const QVariant& k) { return k.toLongLong() == id.toLongLong(); }))
      selection.select(model->index(row, 0), model->index(row, model->columnCount() - 1));
  }
  // ClearAndSelect replaces the previous selection; keys that match no row leave nothing selected.
  fTable->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool TCardListView::IsVisible() { return fTable && fTable->isVisible(); }
int TCardListView::GetSelectedCount() { return int(SelectedIds().size()); }
// Clears the table's own selection; fSelected is not used by this view.
void TCardListView::ClearSelection() {
  if (fTable) fTable->clearSelection();
}
void TCardListView::SelectAll() {
  if (fTable) fTable->selectAll();
}

// --- divisions -----------------------------------------------------------------

TDivisionsView::TDivisionsView(platform::TIntfPtr<platform::IAppServer> server)
    : TDirectoryViewBase(DIRECTORY_DIVISIONS, QStringLiteral("Подразделения")), fServer(std::move(server)) {}

// Each call runs the whole query just to count its rows.
int TDivisionsView::GetRecordCount() {
  if (!fServer) return 0;
  platform::TDataPacket packet;
  fServer->GetRecords(QStringLiteral("dspQuery"), QString::fromLatin1(kDivisionsSql), packet);
  return int(packet.Rows.size());
}

bool TDivisionsView::Execute(void*) {
  if (!fServer) throw platform::Exception(QStringLiteral("Нет соединения с сервером приложений"));
  platform::TDataPacket packet;
  fServer->GetRecords(QStringLiteral("dspQuery"), QString::fromLatin1(kDivisionsSql), packet);

  QDialog dialog;
  dialog.setObjectName(QStringLiteral("DivisionsView"));
  dialog.setWindowTitle(fCaption);
  dialog.setModal(true);
  dialog.resize(460, 420);
  auto* layout = new QVBoxLayout(&dialog);
  auto* hint = new QLabel(fMultiSelect ? QStringLiteral("Отметьте подразделения (Ctrl, Shift — несколько):")
                                       : QStringLiteral("Выберите подразделение:"),
                          &dialog);
  layout->addWidget(hint);
  auto* list = new QListWidget(&dialog);
  list->setObjectName(QStringLiteral("lbDivisions"));
  list->setSelectionMode(fMultiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
  for (const auto& row : packet.Rows) {
    const QVariant id = row.value(0);
    const QString full = platform::VarToStr(row.value(2));
    // A division with no full name is shown by its short name.
    const QString name = full.isEmpty() ? platform::VarToStr(row.value(1)) : full;
    auto* item = new QListWidgetItem(name, list);
    item->setData(Qt::UserRole, QVariant(id.toLongLong()));
    // The previous choice is preselected, so reopening the dialog shows it.
    if (std::any_of(fSelected.begin(), fSelected.end(),
                    [&](const QVariant& k) { return k.toLongLong() == id.toLongLong(); }))
      item->setSelected(true);
  }
  layout->addWidget(list, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName(QStringLiteral("Buttons"));
  buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("ОК"));
  buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  // A double-click confirms at once, like OK.
  QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
  layout->addWidget(buttons);

  // Cancel returns before fSelected is touched, so the earlier choice stays.
  if (dialog.exec() != QDialog::Accepted) return false;
  QVariantList ids;
  // Ids are collected in list order, that is, in the order of the query.
  for (int i = 0; i < list->count(); ++i)
    if (list->item(i)->isSelected()) ids << list->item(i)->data(Qt::UserRole);
  fSelected = ids;
  return true;
}

// --- personal directory -----------------------------------------------------------

TPersonalDirectory::TPersonalDirectory(platform::TIntfPtr<platform::IAppServer> server) : fServer(std::move(server)) {}

platform::TIntfPtr<IDirectoryView> TPersonalDirectory::OpenDirectoryView(int Number) {
  // Each call returns a new view, so each view keeps its own selection.
  if (Number == DIRECTORY_DIVISIONS) return platform::TIntfPtr<IDirectoryView>(new TDivisionsView(fServer));
  throw platform::Exception(QStringLiteral("Справочник %1 недоступен").arg(Number));
}

bool TPersonalDirectory::GetInterface(const platform::TGUID& iid, void** obj) {
  // Answers IDirectory here and passes every other interface to the base class.
  if (iid == IDirectory::IID()) {
    *obj = static_cast<IDirectory*>(this);
    return true;
  }
  return TInterfacedObject::GetInterface(iid, obj);
}

}  // namespace host
