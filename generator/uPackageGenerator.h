#pragma once
// Package generators: the interface through which the export dialog drives one
// export, the organisation record, and the abstract generator that fixes the
// order of a run's steps, ends its errors in one place and keeps the package
// bookkeeping of the DPU database (draft package, previous quarter's package,
// deletion of earlier packages).

#include "generator/uProgressIntf.h"
#include "platform/core/DateTime.h"
#include "platform/core/Interface.h"
#include "platform/dataset/AppServer.h"
#include "platform/dpudb/DpuDatabase.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>

// One export. Obtained from the generator when it is created, never by asking
// an object for it. The setters store one option each and return the same
// generator, so options are set in one chained expression.
class IPackageGenerator : public platform::IInterface {
 public:
  // True when the package was written, false when the user cancelled the
  // review form. Any failure ends with platform::EAbort, after the user has
  // been told: an error that no step has shown yet is shown in an error box
  // "Экспорт данных не выполнен." with its text (an error "... is locked ..."
  // as "Скорее всего открыта программа ДПУ" instead); a step that has shown
  // its error, or the user's choice to stop, ends the run with EAbort itself.
  virtual bool Generate(bool FilterByDivisions, const QVariant& Ids, int Year, int Quarter) = 0;
  // Generate(false, Ids, 0, 0).
  virtual bool GenerateForIds(const QVariant& Ids) = 0;
  virtual IPackageGenerator* SetInternalWorkers(const QString& Value) = 0;
  virtual IPackageGenerator* SetExternalWorkers(const QString& Value) = 0;
  virtual IPackageGenerator* SetGeneralPlace(const QString& Value) = 0;
  virtual IPackageGenerator* SetWorkerCategories(const QString& Value) = 0;
  virtual IPackageGenerator* SetExcludedOperations(const QString& Value) = 0;
  virtual IPackageGenerator* SetPositionOutput(int Value) = 0;
  virtual IPackageGenerator* SetDivisionOutput(int Value) = 0;
  virtual IPackageGenerator* SetExtraFilter(const QString& Value) = 0;
  // Calls Value->Reset() at once when Value is not empty.
  virtual IPackageGenerator* SetProgress(const platform::TIntfPtr<IProgressIntf>& Value) = 0;
  virtual IPackageGenerator* SetShowEditor(bool Value) = 0;
  virtual IPackageGenerator* SetReportTemplate(const QVariant& Value) = 0;
  virtual IPackageGenerator* SetDeleteExisting(bool Value) = 0;
  virtual IPackageGenerator* SetInclude2019(bool Value) = 0;
  virtual IPackageGenerator* SetDateFrom(platform::TDateTime Value) = 0;
  virtual IPackageGenerator* SetDateTo(platform::TDateTime Value) = 0;
  virtual IPackageGenerator* SetIncludeHire(bool Value) = 0;
  virtual IPackageGenerator* SetIncludeDismiss(bool Value) = 0;
  virtual IPackageGenerator* SetIncludeMovement(bool Value) = 0;

 protected:
  ~IPackageGenerator() = default;
};

// The DPU organisation a package is made for ("organization".id, unp_tax,
// unp_fond). Owned by whoever creates it; a generator only borrows it.
class TOrganization {
 public:
  TOrganization(int32_t Id, const QString& Unp, const QString& UnpF) : Id(Id), Unp(Unp), UnpF(UnpF) {}
  int32_t Id;
  QString Unp;
  QString UnpF;
};

// A, Separator, B when both A and B are non-empty; otherwise A followed by B.
QString JoinNonEmpty(const QString& A, const QString& Separator, const QString& B);

// Selected keys (one key or a QVariantList of keys) as the text of an SQL IN
// list: "12,15,40"; null and empty elements vanish; empty for a null or
// unassigned value.
QString VarToIdList(const QVariant& Keys);

// Debug log: writes nothing.
void LogDebug(const char* Format, ...);

// "Today" of every package alias. Tests pin it; an empty function restores the
// system date.
using TTodayFunc = std::function<QDate()>;
void SetTodayFunc(TTodayFunc Func);
QDate PackageToday();

class TAbstractPackageGenerator : public platform::TInterfacedObject<IPackageGenerator> {
 public:
  // Borrows the three arguments: they must outlive the run.
  TAbstractPackageGenerator(platform::TDpuConnection* Connection,
                            const platform::TIntfPtr<platform::IAppServer>& RemoteServer,
                            const TOrganization* Organization);
  ~TAbstractPackageGenerator() override;

  bool Generate(bool FilterByDivisions, const QVariant& Ids, int Year, int Quarter) override;
  bool GenerateForIds(const QVariant& Ids) override;
  IPackageGenerator* SetInternalWorkers(const QString& Value) override;
  IPackageGenerator* SetExternalWorkers(const QString& Value) override;
  IPackageGenerator* SetGeneralPlace(const QString& Value) override;
  IPackageGenerator* SetWorkerCategories(const QString& Value) override;
  IPackageGenerator* SetExcludedOperations(const QString& Value) override;
  IPackageGenerator* SetPositionOutput(int Value) override;
  IPackageGenerator* SetDivisionOutput(int Value) override;
  IPackageGenerator* SetExtraFilter(const QString& Value) override;
  IPackageGenerator* SetProgress(const platform::TIntfPtr<IProgressIntf>& Value) override;
  IPackageGenerator* SetShowEditor(bool Value) override;
  IPackageGenerator* SetReportTemplate(const QVariant& Value) override;
  IPackageGenerator* SetDeleteExisting(bool Value) override;
  IPackageGenerator* SetInclude2019(bool Value) override;
  IPackageGenerator* SetDateFrom(platform::TDateTime Value) override;
  IPackageGenerator* SetDateTo(platform::TDateTime Value) override;
  IPackageGenerator* SetIncludeHire(bool Value) override;
  IPackageGenerator* SetIncludeDismiss(bool Value) override;
  IPackageGenerator* SetIncludeMovement(bool Value) override;

  // The ids of the run's packages; kept after Generate returns.
  int32_t PackageId() const { return fPackageId; }
  int32_t PrevPackageId() const { return fPrevPackageId; }

 protected:
  // --- slots of the forms ---------------------------------------------------
  virtual QString GetTypeName() = 0;           // "package".type
  virtual int32_t GeneratePackage();           // FindDraftPackage, else CreatePackage
  virtual QString GetAlias() = 0;              // "package".alias, for the current year and quarter
  virtual QString GetPackageKind() = 0;        // "package".package_type
  virtual bool GenerateRecords() = 0;
  virtual void BeforeGenerate() = 0;
  virtual void BeforeGenerateRecords() = 0;
  virtual bool UsesPreviousPackage() = 0;

  // --- package bookkeeping (all on fQuery) -----------------------------------
  // Id of a DRAFT package of this type, kind, alias and organisation, or 0.
  // Shows its own error ("Ошибка создания данных") and then counts as 0.
  int32_t FindDraftPackage();
  // Inserts a package row for the current fYear/fQuarter; returns its id.
  int32_t CreatePackage();
  // The previous quarter's package, found or made; fYear/fQuarter restored.
  int32_t GetPrevPackageId();
  // Deletes fPrevPackageId when no second_pu row refers to it.
  void DeleteEmptyPrevPackage();
  // Deletes every package of the organisation with the current alias, with
  // all its rows, in one transaction.
  void DeleteExistingPackages();

  IProgressIntf* Progress() const { return fProgress.get(); }

 private:
  // Rolls back a transaction that an error left open on fConnection.
  void RollbackOpenTransaction() noexcept;

 protected:
  platform::TIntfPtr<IProgressIntf> fProgress;
  platform::TDpuConnection* fConnection = nullptr;
  std::unique_ptr<platform::TDpuQuery> fQuery;
  int32_t fPackageId = 0;
  int32_t fPrevPackageId = 0;
  const TOrganization* fOrganization = nullptr;
  platform::TIntfPtr<platform::IAppServer> fRemoteServer;
  bool fFilterByDivisions = false;
  QVariant fIds;
  int32_t fYear = 0;
  int32_t fQuarter = 0;
  QString fExtraFilter;
  QString fInternalWorkers;
  QString fExternalWorkers;
  QString fGeneralPlace;
  QString fWorkerCategories;
  QString fExcludedOperations;
  bool fShowEditor = false;
  QVariant fReportTemplate;
  int32_t fPositionOutput = 0;
  int32_t fDivisionOutput = 0;
  bool fDeleteExisting = false;
  bool fInclude2019 = false;
  platform::TDateTime fDateFrom = 0;
  platform::TDateTime fDateTo = 0;
  bool fIncludeHire = false;
  bool fIncludeDismiss = false;
  bool fIncludeMovement = false;
};
