/*
 * Shows the rows of OK_PERSONAL in a read-only table, builds the File, Directories and plug-in
 * menus, and hands the personal directory and the card list to plug-ins through IDirectoryAccess.
 * LoadCardList asks the application server for a data packet through "dspQuery", rebuilds the item
 * model from it and refreshes the status line. UpdateStatus also runs on every selection change.
 * Every menu command that can fail catches its exception and passes it to the application object's
 * HandleException. The constructor must set the model on the table before it connects to the
 * table's selection model and before the card list view is given the table.
 */
#include "host/HostMainForm.h"

#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/pluginfw/PlugInManager.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace host {

namespace {
// The eight selected columns match the eight model columns in order, and column 0 (ID) is the key
// LoadCardList stores. Ordering by ID last keeps persons with equal names in a stable order.
const char* kCardListSql =
    "SELECT ID, PERSONAL_NUMER, LAST_NAME, FIRST_NAME, SECOND_NAME, BORN_DATA, WORK_FROM, WORK_TO "
    "FROM OK_PERSONAL ORDER BY LAST_NAME, FIRST_NAME, SECOND_NAME, ID";
}

THostMainForm::THostMainForm(platform::TIntfPtr<platform::IAppServer> server, QWidget* parent)
    : QMainWindow(parent), fServer(std::move(server)) {
  setObjectName(QStringLiteral("HostMainForm"));
  setWindowTitle(QStringLiteral("Кадры — картотека сотрудников"));
  resize(900, 560);

  // The column count drives LoadCardList, which reads exactly this many values from each packet
  // row.
  fModel = new QStandardItemModel(0, 8, this);
  fModel->setHorizontalHeaderLabels({QStringLiteral("Код"), QStringLiteral("Табельный №"), QStringLiteral("Фамилия"),
                                     QStringLiteral("Имя"), QStringLiteral("Отчество"), QStringLiteral("Дата рождения"),
                                     QStringLiteral("Принят"), QStringLiteral("Уволен")});
  fCardList = new QTableView(this);
  fCardList->setObjectName(QStringLiteral("CardList"));
  // The selection model connected below exists only once a model is set, so this must come before
  // that connect.
  fCardList->setModel(fModel);
  fCardList->setSelectionBehavior(QAbstractItemView::SelectRows);
  fCardList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  fCardList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  fCardList->setAlternatingRowColors(true);
  fCardList->verticalHeader()->setVisible(false);
  fCardList->horizontalHeader()->setStretchLastSection(true);
  setCentralWidget(fCardList);

  // The directory works over the same server connection as the card list.
  fPersonalDirectory = platform::TIntfPtr<TPersonalDirectory>(new TPersonalDirectory(fServer));
  fCardListView = platform::TIntfPtr<TCardListView>(new TCardListView(fCardList));

  QMenu* file = menuBar()->addMenu(QStringLiteral("&Файл"));
  QAction* refresh = file->addAction(QStringLiteral("Обновить картотеку"));
  refresh->setShortcut(QKeySequence::Refresh);
  // The exception is handled here so that it does not propagate out through Qt's signal dispatch.
  connect(refresh, &QAction::triggered, this, [this] {
    try {
      LoadCardList();
    } catch (const std::exception& e) {
      platform::Application()->HandleException(e);
    }
  });
  file->addSeparator();
  QAction* quit = file->addAction(QStringLiteral("Выход"));
  connect(quit, &QAction::triggered, this, &QWidget::close);

  QMenu* directories = menuBar()->addMenu(QStringLiteral("&Справочники"));
  QAction* divisions = directories->addAction(QStringLiteral("Подразделения..."));
  connect(divisions, &QAction::triggered, this, &THostMainForm::ShowDivisions);

  // Starts empty; AddPluginCommands fills it once the plug-ins are loaded.
  fPluginMenu = menuBar()->addMenu(QStringLiteral("&Плагины"));
  fPluginMenu->setObjectName(QStringLiteral("PluginMenu"));

  fStatus = new QLabel(this);
  statusBar()->addWidget(fStatus, 1);
  connect(fCardList->selectionModel(), &QItemSelectionModel::selectionChanged, this, &THostMainForm::UpdateStatus);
  // Shows "0" persons and "0" selected until the first LoadCardList.
  UpdateStatus();
}

THostMainForm::~THostMainForm() = default;

// *obj is cleared first so that a refused interface leaves null. IInterface and IDirectoryAccess
// both get the same IDirectoryAccess pointer, and nothing is counted because AddRef does nothing.
int32_t THostMainForm::QueryInterface(const platform::TGUID& iid, void** obj) {
  *obj = nullptr;
  if (iid == platform::IInterface::IID() || iid == IDirectoryAccess::IID()) {
    *obj = static_cast<IDirectoryAccess*>(this);
    return platform::S_OK;
  }
  return platform::E_NOINTERFACE;
}

TIntfRef THostMainForm::GetPersonalDirectory() {
  // fPersonalDirectory keeps the object alive for as long as the window lives.
  return TIntfRef(static_cast<IPersonalDirectory*>(fPersonalDirectory.get()));
}

TIntfRef THostMainForm::GetActiveCardList() { return TIntfRef(static_cast<IDirectoryView*>(fCardListView.get())); }

TIntfRef THostMainForm::GetDirectory(int Number) {
  // Only DIRECTORY_PERSONAL is answered; any other number gives an empty reference.
  if (Number == DIRECTORY_PERSONAL) return GetPersonalDirectory();
  return {};
}

void THostMainForm::LoadCardList() {
  platform::TDataPacket packet;
  // The rows are removed only after this call returns, so a failing query leaves the table as it
  // was.
  fServer->GetRecords(QStringLiteral("dspQuery"), QString::fromLatin1(kCardListSql), packet);
  fModel->removeRows(0, fModel->rowCount());
  for (const auto& row : packet.Rows) {
    QList<QStandardItem*> items;
    for (int c = 0; c < fModel->columnCount(); ++c) {
      const QVariant v = row.value(c);
      QString text = platform::VarToStr(v);
      // Dates get the day-first form instead of VarToStr's text, e.g. 7 March 1985 becomes
      // "07.03.1985".
      if (v.metaType().id() == QMetaType::QDate) text = v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
      auto* item = new QStandardItem(text);
      // The numeric ID is kept in UserRole, so the key can be read back without parsing the cell
      // text.
      if (c == 0) item->setData(QVariant(v.toLongLong()), Qt::UserRole);
      items << item;
    }
    fModel->appendRow(items);
  }
  fCardList->resizeColumnsToContents();
  UpdateStatus();
}

// Walks every plug-in and every one of its commands by index. Each action is named after the
// command, its tooltip is the plug-in's description, and a shortcut of 0 means the action gets
// none.
void THostMainForm::AddPluginCommands(platform::TPlugInManager& manager) {
  for (int p = 0; p < manager.Count(); ++p) {
    platform::IPlugIn* plugIn = manager.PlugIn(p);
    for (int c = 0; c < plugIn->CommandCount(); ++c) {
      QAction* action = fPluginMenu->addAction(plugIn->CommandCaption(c));
      action->setObjectName(plugIn->CommandName(c));
      action->setToolTip(plugIn->Description());
      if (plugIn->CommandShortCut(c) != 0) action->setShortcut(QKeySequence(plugIn->CommandShortCut(c)));
      // The lambda keeps only the indexes and the manager reference, and runs the command by its
      // plug-in and command index.
      connect(action, &QAction::triggered, this, [&manager, p, c] {
        try {
          manager.ExecuteCommand(p, c);
        } catch (const std::exception& e) {
          platform::Application()->HandleException(e);
        }
      });
    }
  }
  // The disabled placeholder appears only when no command at all was added.
  if (fPluginMenu->isEmpty()) fPluginMenu->addAction(QStringLiteral("(нет плагинов)"))->setEnabled(false);
}

void THostMainForm::ShowDivisions() {
  try {
    platform::TIntfPtr<IDirectoryView> view = fPersonalDirectory->OpenDirectoryView(DIRECTORY_DIVISIONS);
    // Several divisions may be chosen at once.
    view->SetMultiSelect(true);
    // The status message is shown only when Execute returns true.
    if (view->Execute(nullptr)) {
      QVariant keys;
      view->GetSelectedKeys(keys);
      // The keys come back either as an array or as one value, and both become a list of strings,
      // e.g. the keys 3 and 7 are shown as "3, 7".
      const QStringList ids = platform::VarIsArray(keys)
                                  ? [&] {
                                      QStringList l;
                                      for (const QVariant& k : keys.toList()) l << k.toString();
                                      return l;
                                    }()
                                  : QStringList{platform::VarToStr(keys)};
      // The message stays for 10000 ms, that is 10 seconds.
      statusBar()->showMessage(QStringLiteral("Выбраны подразделения: %1").arg(ids.join(QStringLiteral(", "))), 10000);
    }
  } catch (const std::exception& e) {
    platform::Application()->HandleException(e);
  }
}

void THostMainForm::UpdateStatus() {
  // The check guards against a table without a selection model. Because the table selects whole
  // rows, selectedRows counts each selected person once.
  const int selected = fCardList->selectionModel() ? int(fCardList->selectionModel()->selectedRows().size()) : 0;
  fStatus->setText(QStringLiteral("Сотрудников: %1    Выделено: %2").arg(fModel->rowCount()).arg(selected));
}

}  // namespace host
