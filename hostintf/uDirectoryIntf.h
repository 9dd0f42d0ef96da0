#pragma once
// The host's directory interfaces. The host's main form implements
// IDirectoryAccess; through it a plug-in reaches the personal directory
// (IPersonalDirectory), the host's remote server and its directory views.
//
// Method order is part of each interface: methods are listed in the order the
// host's binary lays them out (numbered from 1 after the three methods of
// IInterface). See uCommonIntf.h for ownership and error rules.

#include "hostintf/uCommonIntf.h"

class IDirectoryView;
class IDirectory;

// A view of one host directory: a list the user may choose from.
// Selected keys: one key as a plain variant, several as a QVariantList,
// none as Unassigned (an invalid QVariant).
class IDirectoryView : public platform::IInterface {
 public:
  static const platform::TGUID& IID();  // {F106B313-4839-437B-8CAE-01035CB67387}

  /*  1 */ virtual int GetNumber() = 0;
  /*  2 */ virtual QString GetCaption() = 0;
  /*  3 */ virtual void SetCaption(const QString& Caption) = 0;
  /*  4 */ virtual void Refresh() = 0;
  /*  5 */ virtual int GetRecordCount() = 0;
  /*  6 */ virtual QVariant GetCurrentKey() = 0;
  /*  7 */ virtual bool Locate(const QVariant& Key) = 0;
  /*  8 */ virtual QString GetKeyFieldName() = 0;
  /*  9 */ virtual void GetSelectedKeys(QVariant& Keys) = 0;
  /* 10 */ virtual void SetSelectedKeys(const QVariant& Keys) = 0;
  // Lets the user choose (modal); true when the choice was confirmed.
  // Param is reserved and passed empty (nullptr).
  /* 11 */ virtual bool Execute(void* Param) = 0;
  /* 12 */ virtual void Show() = 0;
  /* 13 */ virtual void Close() = 0;
  /* 14 */ virtual bool IsVisible() = 0;
  /* 15 */ virtual QVariant GetFieldValue(const QString& FieldName) = 0;
  /* 16 */ virtual QString GetFilter() = 0;
  /* 17 */ virtual void SetFilter(const QString& Filter) = 0;
  /* 18 */ virtual int GetSelectedCount() = 0;
  /* 19 */ virtual void ClearSelection() = 0;
  /* 20 */ virtual void SelectAll() = 0;
  /* 21 */ virtual bool GetMultiSelect() = 0;
  /* 22 */ virtual bool GetReadOnly() = 0;
  /* 23 */ virtual void SetMultiSelect(bool Value) = 0;

 protected:
  ~IDirectoryView() = default;
};

// One host directory.
class IDirectory : public platform::IInterface {
 public:
  static const platform::TGUID& IID();  // {D244E16B-432E-408F-9D31-B79503DF3908}

  /*  1 */ virtual int GetNumber() = 0;
  /*  2 */ virtual QString GetName() = 0;
  /*  3 */ virtual QString GetCaption() = 0;
  /*  4 */ virtual bool IsReadOnly() = 0;
  // A new view of the directory with the given number (13: divisions).
  // Throws when the host has no such view or the user may not open it.
  /*  5 */ virtual platform::TIntfPtr<IDirectoryView> OpenDirectoryView(int Number) = 0;
  /*  6 */ virtual int GetDirectoryViewCount() = 0;
  // The host's remote server (its application server); empty when the host
  // has no connection.
  /*  7 */ virtual platform::TIntfPtr<IHostRemoteServer> GetRemoteServer() = 0;
  /*  8 */ virtual QString GetUserName() = 0;
  /*  9 */ virtual int GetUserId() = 0;
  /* 10 */ virtual bool HasRight(int Right) = 0;
  /* 11 */ virtual void Refresh() = 0;
  /* 12 */ virtual int GetRecordCount() = 0;
  /* 13 */ virtual bool Locate(const QVariant& Key) = 0;
  /* 14 */ virtual QVariant GetCurrentKey() = 0;
  /* 15 */ virtual QVariant GetFieldValue(const QString& FieldName) = 0;
  /* 16 */ virtual void BeginUpdate() = 0;
  /* 17 */ virtual void EndUpdate() = 0;
  /* 18 */ virtual QString GetLastError() = 0;
  /* 19 */ virtual QString GetTableName() = 0;
  /* 20 */ virtual void Notify(int Event, const QVariant& Data) = 0;

 protected:
  ~IDirectory() = default;
};

// The host's directory of persons (personnel cards).
class IPersonalDirectory : public IDirectory {
 public:
  static const platform::TGUID& IID();  // {56352B02-4647-434F-8ECD-42CAA2948759}

  /* 21 */ virtual QVariant GetActivePersonId() = 0;
  /* 22 */ virtual bool OpenPersonCard(const QVariant& PersonId) = 0;

 protected:
  ~IPersonalDirectory() = default;
};

// Implemented by the host's main form (reached through the application
// object's MainForm()).
class IDirectoryAccess : public platform::IInterface {
 public:
  static const platform::TGUID& IID();  // {EF0D565C-18B5-46EF-82C1-AF9B39016DE4}

  // An interface that supports IPersonalDirectory (ask for it by IID);
  // may be empty.
  /* 1 */ virtual TIntfRef GetPersonalDirectory() = 0;
  // The host's current card-list object (it supports IDirectoryView), or
  // empty when no card list is active.
  /* 2 */ virtual TIntfRef GetActiveCardList() = 0;
  // The host's directory with the given number, or empty.
  /* 3 */ virtual TIntfRef GetDirectory(int Number) = 0;

 protected:
  ~IDirectoryAccess() = default;
};
