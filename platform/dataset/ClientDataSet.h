#pragma once
// The client dataset: rows in memory, shared by cursors.
//
// A TClientDataSet is a cursor over a row store. CloneCursor makes another
// cursor over the same store (rows, edits and deletions are seen by both).
// A cursor has: a filter text with Filtered, an index field list (fields
// separated by ";", blanks ignored, stable ascending sort), a current row and
// Eof, a record count under its filter, First/Next/Prior/Last, Edit/Post/
// Cancel/Delete/Append, key search on its index, a master-detail link, and
// switching control notifications off and on. Field names are matched
// without regard to case.
//
// Filter language: field names, = <> < > <= >=, AND OR NOT, brackets, quoted
// texts with '' for a quote, numbers, NULL (IS NULL, IS NOT NULL). A literal
// is converted to the field's type before comparison; for text fields empty
// text and null are one value. Equality filters are answered from a hash
// index on the field, so switching such a filter costs the size of its
// result, not of the table. A filter text the parser cannot read raises an
// EDatabaseError that names the text.
//
// A dataset is filled from the host's application server by its command text
// (ProviderName, RemoteServer, CommandText, Open), or created empty from its
// field definitions (FieldDefs, CreateDataSet).

#include "platform/core/DateTime.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Interface.h"
#include "platform/dataset/AppServer.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace platform {

class TClientDataSet;
class TDataStore;  // the shared rows (implementation)

enum class TDataSetState { Inactive, Browse, Edit, Insert };

// A field of a cursor: reads and writes the cursor's current row.
class TField {
 public:
  const QString& FieldName() const;
  TFieldType DataType() const;
  int Size() const;
  int Index() const;  // position in the field list
  TClientDataSet* DataSet() const { return fDataSet; }

  QVariant Value() const;  // VarNull() when null
  bool IsNull() const;
  QString AsString() const;  // empty for null
  int AsInteger() const;     // EConvertError when the text is not an integer
  qint64 AsLargeInt() const;
  double AsFloat() const;
  TDateTime AsDateTime() const;  // 0 for null
  bool AsBoolean() const;

  // Writing needs the cursor in Edit or Insert state. A value is converted to
  // the field's type (EConvertError when it cannot be).
  void SetValue(const QVariant& value);
  void SetAsString(const QString& value);
  void SetAsInteger(int value);
  void SetAsFloat(double value);
  void SetAsDateTime(TDateTime value);
  void Clear();  // sets null

  // Display label (for grids); defaults to the field name.
  QString DisplayLabel() const;
  void SetDisplayLabel(const QString& label);

 private:
  friend class TClientDataSet;
  TField(TClientDataSet* ds, int index) : fDataSet(ds), fIndex(index) {}
  TDataStore& Store() const;  // the cursor's rows; EDatabaseError when closed
  TClientDataSet* fDataSet;
  int fIndex;
};

// Something that follows a cursor: a grid model, a detail dataset, a data
// source. Notifications are not sent while controls are disabled; enabling
// them again sends one DataSetChanged.
class TDataSetObserver {
 public:
  virtual ~TDataSetObserver() = default;
  // Rows or their order changed (open, close, filter, index, master move,
  // delete, post of an edit or a new row), also when another cursor over the
  // same rows (a clone) posted or deleted.
  virtual void DataSetChanged(TClientDataSet* ds) = 0;
  // The current row moved.
  virtual void CurrentChanged(TClientDataSet* ds) = 0;
  // A field of the current row changed. Not sent at present: Post sends
  // DataSetChanged, because a posted row may change its place.
  virtual void RecordChanged(TClientDataSet* ds) {}
};

class TClientDataSet {
 public:
  TClientDataSet();
  ~TClientDataSet();
  TClientDataSet(const TClientDataSet&) = delete;
  TClientDataSet& operator=(const TClientDataSet&) = delete;

  // Component name (shown in messages); empty by default.
  QString Name() const;
  void SetName(const QString& name);

  // --- source -------------------------------------------------------------
  QString ProviderName() const;
  void SetProviderName(const QString& name);
  TIntfPtr<IAppServer> RemoteServer() const;
  void SetRemoteServer(const TIntfPtr<IAppServer>& server);
  QString CommandText() const;
  // Setting the same text again changes nothing; a new text never closes,
  // opens or re-queries the dataset.
  void SetCommandText(const QString& text);

  // Field definitions for CreateDataSet (an empty in-memory dataset).
  QVector<TFieldDef>& FieldDefs();
  void CreateDataSet();
  // Fills the dataset from a packet (used by Open; also by tests and loaders).
  void LoadFromPacket(const TDataPacket& packet);

  // Fetches the rows through RemoteServer->GetRecords(ProviderName,
  // CommandText). Opening an open dataset does nothing (no query). Errors of
  // the server pass through unchanged; the dataset stays closed.
  void Open();
  void Close();
  bool Active() const;
  TDataSetState State() const;

  // --- fields ---------------------------------------------------------------
  int FieldCount() const;
  TField* Field(int index);
  TField* FindField(const QString& name);    // null when missing
  TField* FieldByName(const QString& name);  // EDatabaseError naming the field when missing

  // --- navigation (under filter, index and master link) --------------------
  void First();
  void Next();
  void Prior();
  void Last();  // stands on the last row with Eof set
  bool Eof() const;
  bool Bof() const;
  bool IsEmpty() const;
  int RecordCount() const;  // rows under the filter and the master link
  int RecNo() const;        // 1-based position, 0 when empty
  // Moves to the recNo-th row (1-based) of the rows under filter, index and
  // master link, in constant time; a number out of range goes to the nearest
  // end. A pending edit is posted first.
  void SetRecNo(int recNo);
  // The value of field (by index) in the recNo-th row, without moving the
  // cursor (for grids); the row being edited gives its edit buffer. Null when
  // recNo or field is out of range or the dataset is closed.
  QVariant RecordValue(int recNo, int field) const;

  // --- editing --------------------------------------------------------------
  // Moving the cursor, switching filter or index, and FindKey/Locate post a
  // pending edit first. Edit of an empty dataset raises EDatabaseError.
  void Edit();
  void Append();  // new row at the end, state Insert
  void Insert();  // as Append (the row's place follows the index)
  // Writes the edit buffer into the shared row. A row whose place in the
  // index changes stays the current row.
  void Post();
  void Cancel();
  // Deletes the current row; the cursor moves to the row that followed it
  // under the filter, or to Eof when it was the last one.
  void Delete();

  // --- filter and index -----------------------------------------------------
  QString Filter() const;
  void SetFilter(const QString& text);  // re-applied at once when Filtered
  bool Filtered() const;
  // Switching on or off (or changing the filter while on) moves to the first
  // row that passes; setting the value it already has does nothing.
  void SetFiltered(bool value);

  QString IndexFieldNames() const;
  // Orders the rows by the listed fields, stable, ascending; empty: the
  // order of arrival. Keeps the current row.
  void SetIndexFieldNames(const QString& names);
  // Finds the first row whose index fields equal values (as many as given);
  // moves there and returns true, else stays and returns false.
  bool FindKey(const QVariantList& values);
  // Finds the first row (in the cursor's order, under its filter) whose
  // fields (";"-separated) equal values; moves there and returns true.
  bool Locate(const QString& fields, const QVariantList& values);

  // --- clone, master-detail, notifications ---------------------------------
  // Makes this cursor a cursor over source's rows; copies source's filter,
  // Filtered, index and master link, and stands on its first row. The
  // source's filter in force at that moment stays a restriction of the clone
  // whatever filter the clone sets later (until the clone is opened anew).
  void CloneCursor(TClientDataSet* source);
  // Restricts this dataset to the rows whose index fields (IndexFieldNames)
  // equal master's current-row values of masterFields (";"-separated) and
  // follows master's cursor. A null master removes the link.
  void SetMasterSource(TClientDataSet* master, const QString& masterFields);
  TClientDataSet* MasterSource() const;
  QString MasterFields() const;
  // Sets the master field list alone (kept also without a master source).
  // Without IndexFieldNames the detail's fields of the master fields' names
  // are matched. The link follows the master even while the master's or the
  // detail's controls are disabled.
  void SetMasterFields(const QString& masterFields);

  // Nest (a counter). The master-detail link is an internal follower that
  // is not switched off: details follow their master also while the
  // master's or their own controls are disabled.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const;
  void AddObserver(TDataSetObserver* observer);
  void RemoveObserver(TDataSetObserver* observer);

 private:
  friend class TField;
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
