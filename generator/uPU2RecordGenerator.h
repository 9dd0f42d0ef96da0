#pragma once
// The ПУ-2 record generators.
//
// TPU2CommonRecordGenerator holds the options of a run, the period dates, the
// second_pu id counter and the completion of the host texts (BuildSQL).
// TPU2Section2RecordGenerator adds the four detail datasets (HireDismiss,
// Position, Qualification, PositionIds), the two other id counters, the
// normalisation of the assignment history and the person writer.
//
// Life of one run (TPU2PackageGenerator::GenerateRecords): created through
// CreateRecordsGenerator (constructor, then Init); options set; Prepare; Load;
// the review form when asked; Generate (which prepares and loads once more,
// reusing the open datasets, and writes every person of Main); destruction.

#include "generator/uRecordsGenerator.h"
#include "platform/core/DateTime.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>
#include <cstdint>
#include <functional>
#include <memory>

class TPU2CommonRecordGenerator : public TRecordsGenerator {
 public:
  using TRecordsGenerator::TRecordsGenerator;
  ~TPU2CommonRecordGenerator() override;

  // --- options (copied by TPU2PackageGenerator::GenerateRecords) ------------
  void SetFilterByDivisions(bool Value) { fFilterByDivisions = Value; }
  void SetYear(int32_t Value) { fYear = Value; }
  void SetQuarter(int32_t Value) { fQuarter = Value; }
  void SetInternalWorkers(const QString& Value) { fInternalWorkers = Value; }
  void SetExternalWorkers(const QString& Value) { fExternalWorkers = Value; }
  void SetWorkerCategories(const QString& Value) { fWorkerCategories = Value; }
  void SetExcludedOperations(const QString& Value);
  void SetGeneralPlace(const QString& Value) { fGeneralPlace = Value; }
  void SetPositionOutput(int32_t Value) { fPositionOutput = Value; }
  void SetDivisionOutput(int32_t Value) { fDivisionOutput = Value; }
  void SetInclude2019(bool Value) { fInclude2019 = Value; }
  // -1 leaves the date unset: the quarter's own bound is used.
  void SetDateFrom(platform::TDateTime Value) { fDateFrom = Value; }
  void SetDateTo(platform::TDateTime Value) { fDateTo = Value; }
  // "1" or "0", placed into the host texts as they stand.
  void SetIncludeHire(const QString& Value) { fIncludeHire = Value; }
  void SetIncludeDismiss(const QString& Value) { fIncludeDismiss = Value; }
  void SetIncludeMovement(const QString& Value) { fIncludeMovement = Value; }

  int32_t Year() const { return fYear; }
  int32_t Quarter() const { return fQuarter; }
  platform::TDateTime DateFrom() const { return fDateFrom; }
  platform::TDateTime DateTo() const { return fDateTo; }
  const QString& IncludeHire() const { return fIncludeHire; }
  const QString& IncludeDismiss() const { return fIncludeDismiss; }
  const QString& IncludeMovement() const { return fIncludeMovement; }
  int32_t NextSecondPuId() const { return fNextSecondPuId; }

  // --- period bounds, each as a short-format date text ---------------------
  // Period start: fDateFrom, or the quarter's first day when unset.
  QString GetFromDate() const;
  // Period end: fDateTo, or the quarter's last day when unset.
  QString GetToDate() const;
  // "01.07.2019" with the 2019 window, else GetFromDate.
  QString GetAssignmentFrom() const;
  // "01.07.2019" with the 2019 window, else the day before the period start.
  QString GetAssignmentTo() const;

  // True when Date is exactly the last day of the quarter before the
  // reporting quarter (a time of day or a null date, read as 0, never is).
  bool IsPrevQuarterEnd(platform::TDateTime Date) const;

  // The next id of a DPU table: its SQLITE_SEQUENCE value plus one, or 1 when
  // the table has no row there.
  int32_t NextId(const QString& TableName);

  // The host text to send: placeholders filled in (letters compared without
  // regard to case), then the division condition on the assignment table
  // under the alias AssignmentAlias when the run is limited to divisions,
  // then the extra filter unchanged.
  QString BuildSQL(const QString& SQL) override;
  QString BuildSQL(const QString& SQL, const QString& AssignmentAlias) const;

  // Reads the second_pu counter.
  void Prepare() override;

  // The writer's look-up of the current Main person's second_pu row in
  // package PackageId, inserted when missing (ids from fNextSecondPuId);
  // 0 when the look-up fails. Answered from the run's map of the second_pu
  // rows of its two packages, read once (LoadSecondPuMap).
  int FindOrCreateSecondPu(int PackageId);
  // The key by which the look-up finds the second_pu row of Main's row
  // RecNo: its personal number as latinised (two cards of one person whose
  // numbers differ by a look-alike letter share it). None for a card without
  // a number: it finds no row and shares none.
  std::optional<QString> SecondPuKey(int RecNo) const;

  // Reads the second_pu rows of the run's two packages into the map
  // (personal number -> the first row's id). On failure shows "Ошибка
  // получения данных" with the error's text and returns false.
  bool LoadSecondPuMap();
  bool SecondPuMapLoaded() const { return fSecondPuMapLoaded; }
  // The same without the message: errors pass.
  void ReadSecondPuMap();

 protected:
  void Init() override;
  // Writes nothing; TPU2Section2RecordGenerator writes the persons.
  void WriteRecord(platform::TClientDataSet* Source) override;

  // The first day of the reporting quarter; EConvertError outside 1..4.
  QDate QuarterStart() const;
  // fDateFrom, or the quarter's first day when unset.
  QDate PeriodStart() const;

  bool fFilterByDivisions = false;
  int32_t fYear = 0;
  int32_t fQuarter = 0;
  // The previous quarter's last day, and the year and quarter it was worked
  // out for (asked for once per position row).
  mutable platform::TDateTime fPrevQuarterEnd = 0;
  mutable int32_t fPrevQuarterEndOf[2] = {-1, -1};
  QString fInternalWorkers;
  QString fExternalWorkers;
  QString fWorkerCategories;
  QString fExcludedOperations;
  QString fGeneralPlace;
  int32_t fSecondPuId = 0;
  int32_t fPositionOutput = 0;
  int32_t fDivisionOutput = 0;
  bool fInclude2019 = false;
  platform::TDateTime fDateTo = -1;
  platform::TDateTime fDateFrom = -1;
  QString fIncludeHire;
  QString fIncludeMovement;
  QString fIncludeDismiss;
  int32_t fNextSecondPuId = 0;

  // The largest id a DPU table holds or has held: its SQLITE_SEQUENCE value
  // or its largest id, whichever is higher (0 for none).
  int32_t DatabaseMaxId(const QString& TableName);

  // package id -> personal number -> second_pu id.
  QHash<int32_t, QHash<QString, int32_t>> fSecondPuMap;
  bool fSecondPuMapLoaded = false;
  qint64 fSecondPuMapVersion = 0;  // the file's data version when read
  // Rows the person being written added to the map, taken out again when the
  // person is rolled back.
  QVector<std::pair<int32_t, QString>> fSecondPuAdded;
};

class TPU2Section2RecordGenerator : public TPU2CommonRecordGenerator {
 public:
  using TPU2CommonRecordGenerator::TPU2CommonRecordGenerator;
  ~TPU2Section2RecordGenerator() override;

  // The five datasets of the run (owned; Main is the framework's source).
  platform::TClientDataSet* Main() const { return fSource.get(); }
  platform::TClientDataSet* HireDismiss() const { return fHireDismiss.get(); }
  platform::TClientDataSet* Position() const { return fPosition.get(); }
  platform::TClientDataSet* Qualification() const { return fQualification.get(); }
  platform::TClientDataSet* PositionIds() const { return fPositionIds.get(); }

  int32_t NextR2Id() const { return fNextR2Id; }
  int32_t NextHireDismissId() const { return fNextHireDismissId; }

  // The three counters, then the command texts of HireDismiss, PositionIds,
  // Position and Qualification. Building the same text again leaves an open
  // dataset as it is.
  void Prepare() override;
  // Opens Main (once) and the four details (once), then NormalizePositions
  // and MergeQualifications over the rows as they stand.
  void Load() override;

  // --- normalisation of the assignment history -----------------------------
  // Marks each position row with its quarter (CURRENT_PERIOD 0 for the
  // reporting quarter; rows that ended on the previous quarter's last day
  // keep 1), removes from Main the persons whose rows do not fit together,
  // and completes the dismissal data of each assignment from the hire data
  // of the one that followed it on the same card.
  void NormalizePositions();
  // A person with exactly one position row gets CLASS and OK_QUALIFICATION
  // from the person's first qualification row of the period.
  void MergeQualifications();

  // --- the person writer -----------------------------------------------------
  void WriteRecord(platform::TClientDataSet* Source) override;
  void FilterById(platform::TClientDataSet* DataSet);
  void WriteHireDismiss(platform::TClientDataSet* DataSet);
  void WritePositions(platform::TClientDataSet* DataSet, int Period);
  void WriteQualifications();
  void NormalizePositionCode(platform::TClientDataSet* DataSet);
  void FormatSubdivisionName(platform::TClientDataSet* DataSet);

 protected:
  // The first thing of every write transaction: the counters brought up to
  // what the database holds (rows another program wrote between two
  // transactions), and the second_pu map read again when another program
  // changed the file.
  void BeginWriteTransaction();

  // A person (Main's row Item.Tag) that a lost transaction took with it and
  // that could not be written again: counted as left out and put to the user
  // like any person's error, unless the walk is ending with an error. The
  // second_pu map is read again before the next person.
  void OnItemLost(const platform::TDpuWriteBatch::TLostItem& Item) override;
  // The question after an error of the person on Main's row RecNo: its
  // personal number, its name and the error; "Нет" ends the run with the
  // silent abort.
  void AskToGoOn(int RecNo, const QString& Message);

  QString GetSourceSQL() override;
  void Init() override;

  int32_t fNextR2Id = 0;
  int32_t fNextHireDismissId = 0;
  std::unique_ptr<platform::TClientDataSet> fHireDismiss;
  std::unique_ptr<platform::TClientDataSet> fPosition;
  std::unique_ptr<platform::TClientDataSet> fQualification;
  QString fCurrentId;
  QString fCurrentIdFilter;  // "ID = '<fCurrentId>'"
  std::unique_ptr<platform::TClientDataSet> fPositionIds;
  // The cursor over a person's position rows that walks one group of them
  // (made once, cloned anew for every person and period).
  std::unique_ptr<platform::TClientDataSet> fGroupCursor;
  // The texts each detail dataset is opened with (several for a long list
  // of divisions).
  QHash<platform::TClientDataSet*, QStringList> fDetailTexts;

  // The texts of a host text with the division condition, in chunks.
  QStringList DetailTexts(const QString& SQL, const QString& AssignmentAlias);
};

// The review form of a ПУ-2 run: shown with Main, HireDismiss, Position,
// Qualification and the report template; true when the user confirmed.
using TDpuEditorFunc = std::function<bool(platform::TClientDataSet* Main, platform::TClientDataSet* HireDismiss,
                                          platform::TClientDataSet* Position,
                                          platform::TClientDataSet* Qualification, const QVariant& ReportTemplate)>;

// Installs the review form (an empty function removes it) and returns the one
// installed before. Installed at start: uDpuEditor::ShowDpuEditor.
TDpuEditorFunc SetDpuEditorFunc(TDpuEditorFunc Func);

// Shows the installed review form. Without one, raises platform::Exception
// "Форма просмотра данных недоступна": a run that asked for the review never
// writes unreviewed data.
bool ShowDpuEditor(platform::TClientDataSet* Main, platform::TClientDataSet* HireDismiss,
                   platform::TClientDataSet* Position, platform::TClientDataSet* Qualification,
                   const QVariant& ReportTemplate);
