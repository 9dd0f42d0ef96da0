#pragma once
// The stand-in host's main window: the card list (the persons of the host
// database, several may be selected), the plug-in menu built from the
// commands of the loaded plug-ins, and the divisions view.
//
// The window is the host's main form: it implements IDirectoryAccess. Like
// every form its lifetime is that of the window, not of references: AddRef
// and Release count nothing. GetPersonalDirectory gives the personal
// directory over the host's application server, GetActiveCardList the card
// list (a counted object that follows the table's selection).

#include "host/HostDirectories.h"
#include "hostintf/uDirectoryIntf.h"

#include <QMainWindow>

class QLabel;
class QMenu;
class QStandardItemModel;
class QTableView;

namespace platform {
class TPlugInManager;
}

namespace host {

class THostMainForm : public QMainWindow, public IDirectoryAccess {
  Q_OBJECT
 public:
  explicit THostMainForm(platform::TIntfPtr<platform::IAppServer> server, QWidget* parent = nullptr);
  ~THostMainForm() override;

  // IInterface (not counted) and IDirectoryAccess.
  int32_t QueryInterface(const platform::TGUID& iid, void** obj) override;
  int32_t AddRef() override { return -1; }
  int32_t Release() override { return -1; }
  TIntfRef GetPersonalDirectory() override;
  TIntfRef GetActiveCardList() override;
  TIntfRef GetDirectory(int Number) override;

  // Fills the card list from the host database (OK_PERSONAL); errors raise.
  void LoadCardList();
  // Adds one menu item per command of every loaded plug-in; running one
  // reports its errors through the application object.
  void AddPluginCommands(platform::TPlugInManager& manager);
  // Opens the divisions view and shows what was chosen in the status bar.
  void ShowDivisions();

  QTableView* CardList() const { return fCardList; }
  QMenu* PluginMenu() const { return fPluginMenu; }
  platform::TIntfPtr<platform::IAppServer> Server() const { return fServer; }

 private:
  void UpdateStatus();

  platform::TIntfPtr<platform::IAppServer> fServer;
  platform::TIntfPtr<TPersonalDirectory> fPersonalDirectory;
  platform::TIntfPtr<TCardListView> fCardListView;
  QTableView* fCardList = nullptr;
  QStandardItemModel* fModel = nullptr;
  QMenu* fPluginMenu = nullptr;
  QLabel* fStatus = nullptr;
};

}  // namespace host
