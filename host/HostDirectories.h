#pragma once
// The stand-in host's directories as the plug-in reaches them: the personal
// directory (with the host's remote server and its views), the card list of
// the main window as a directory view, and the divisions view (number 13).
//
// Selected keys as these views deliver them: one selected row gives its id as
// a plain integer (qlonglong), several give a QVariantList of integers in the
// order of the list, none gives Unassigned (an invalid QVariant).

#include "hostintf/uDirectoryIntf.h"

#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantList>

class QTableView;

namespace host {

// Selected keys from a list of ids (see above).
QVariant KeysFromIds(const QVariantList& ids);

// The methods of IDirectoryView that the host's views share, implemented
// plainly; subclasses override what they do.
class TDirectoryViewBase : public platform::TInterfacedObject<IDirectoryView> {
 public:
  TDirectoryViewBase(int number, const QString& caption) : fNumber(number), fCaption(caption) {}

  int GetNumber() override { return fNumber; }
  QString GetCaption() override { return fCaption; }
  void SetCaption(const QString& Caption) override { fCaption = Caption; }
  void Refresh() override {}
  int GetRecordCount() override { return 0; }
  QVariant GetCurrentKey() override { return {}; }
  bool Locate(const QVariant&) override { return false; }
  QString GetKeyFieldName() override { return QStringLiteral("ID"); }
  void GetSelectedKeys(QVariant& Keys) override { Keys = KeysFromIds(fSelected); }
  void SetSelectedKeys(const QVariant& Keys) override;
  bool Execute(void*) override { return false; }
  void Show() override {}
  void Close() override {}
  bool IsVisible() override { return false; }
  QVariant GetFieldValue(const QString&) override { return {}; }
  QString GetFilter() override { return fFilter; }
  void SetFilter(const QString& Filter) override { fFilter = Filter; }
  int GetSelectedCount() override { return int(fSelected.size()); }
  void ClearSelection() override { fSelected.clear(); }
  void SelectAll() override {}
  bool GetMultiSelect() override { return fMultiSelect; }
  bool GetReadOnly() override { return true; }
  void SetMultiSelect(bool Value) override { fMultiSelect = Value; }

 protected:
  int fNumber;
  QString fCaption;
  QString fFilter;
  bool fMultiSelect = false;
  QVariantList fSelected;  // ids
};

// The main window's card list (a table whose first column holds the person
// ids): the selected keys are the ids of the selected rows.
class TCardListView : public TDirectoryViewBase {
 public:
  explicit TCardListView(QTableView* table);

  int GetRecordCount() override;
  QVariant GetCurrentKey() override;
  bool Locate(const QVariant& Key) override;
  void GetSelectedKeys(QVariant& Keys) override;
  void SetSelectedKeys(const QVariant& Keys) override;
  bool IsVisible() override;
  int GetSelectedCount() override;
  void ClearSelection() override;
  void SelectAll() override;
  bool GetMultiSelect() override { return true; }

  QVariantList SelectedIds() const;

 private:
  QPointer<QTableView> fTable;
};

// The divisions view (13): Execute shows a modal list of the host's divisions
// (table COM_DIVISIONS); OK confirms the rows chosen (true), Cancel keeps the
// earlier choice (false). The dialog's object name is "DivisionsView", its
// list "lbDivisions" (each item holds its division id as Qt::UserRole data).
class TDivisionsView : public TDirectoryViewBase {
 public:
  explicit TDivisionsView(platform::TIntfPtr<platform::IAppServer> server);

  bool Execute(void* Param) override;
  int GetRecordCount() override;

 private:
  platform::TIntfPtr<platform::IAppServer> fServer;
};

// The host's personal directory: the remote server and the directory views.
class TPersonalDirectory : public platform::TInterfacedObject<IPersonalDirectory> {
 public:
  explicit TPersonalDirectory(platform::TIntfPtr<platform::IAppServer> server);

  int GetNumber() override { return DIRECTORY_PERSONAL; }
  QString GetName() override { return QStringLiteral("OK_PERSONAL"); }
  QString GetCaption() override { return QStringLiteral("Картотека"); }
  bool IsReadOnly() override { return true; }
  // 13: a new divisions view; any other number raises platform::Exception.
  platform::TIntfPtr<IDirectoryView> OpenDirectoryView(int Number) override;
  int GetDirectoryViewCount() override { return 1; }
  platform::TIntfPtr<IHostRemoteServer> GetRemoteServer() override { return fServer; }
  QString GetUserName() override { return QStringLiteral("SYSDBA"); }
  int GetUserId() override { return 1; }
  bool HasRight(int) override { return true; }
  void Refresh() override {}
  int GetRecordCount() override { return 0; }
  bool Locate(const QVariant&) override { return false; }
  QVariant GetCurrentKey() override { return {}; }
  QVariant GetFieldValue(const QString&) override { return {}; }
  void BeginUpdate() override {}
  void EndUpdate() override {}
  QString GetLastError() override { return {}; }
  QString GetTableName() override { return QStringLiteral("OK_PERSONAL"); }
  void Notify(int, const QVariant&) override {}
  QVariant GetActivePersonId() override { return {}; }
  bool OpenPersonCard(const QVariant&) override { return false; }

 protected:
  bool GetInterface(const platform::TGUID& iid, void** obj) override;

 private:
  platform::TIntfPtr<platform::IAppServer> fServer;
};

}  // namespace host
