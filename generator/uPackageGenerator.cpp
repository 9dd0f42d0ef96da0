/*
 * Writes a DPU package run for one organisation. Generate stores the run's options, finds or
 * creates a DRAFT package for the type, kind and alias, and can also find or create the previous
 * quarter's package. It then writes the records through GenerateRecords and deletes that previous
 * package if no second_pu row ended up in it. Any failure rolls back an open transaction before a
 * box is shown, and ends in Abort; an EAbort passes through after the rollback. The setters only
 * store options and return the generator, so calls can be chained before Generate.
 */
#include "generator/uPackageGenerator.h"

#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Variant.h"

#include <cstdarg>
#include <exception>

using namespace platform;

// --- helpers -------------------------------------------------------------------

QString JoinNonEmpty(const QString& A, const QString& Separator, const QString& B) {
  // The separator goes only between two non-empty texts: ("3", ",", "7") gives "3,7", while ("",
  // ",", "7") gives "7".
  if (!A.isEmpty() && !B.isEmpty()) return A + Separator + B;
  return A + B;
}

QString VarToIdList(const QVariant& Keys) {
  QString result;
  if (VarIsArray(Keys)) {
    const QVariantList list = Keys.toList();
    // The first key gets no leading comma because result starts empty, and a key whose text is
    // empty adds nothing: [1, "", 2] gives "1,2".
    for (const QVariant& key : list) result = JoinNonEmpty(result, QStringLiteral(","), VarToStr(key));
  } else {
    // A value that is not an array is taken as one id, as its text.
    result = VarToStr(Keys);
  }
  return result;
}

void LogDebug(const char* /*Format*/, ...) {}

namespace {
// The first line of the box that ends a failed run.
const QString kNotCompleted = QStringLiteral("Экспорт данных не выполнен.");

// The function is a local static, made on first use and shared by every caller, so SetTodayFunc
// changes the date for all later PackageToday calls.
TTodayFunc& TodayFunc() {
  static TTodayFunc func;
  return func;
}
}  // namespace

void SetTodayFunc(TTodayFunc Func) { TodayFunc() = std::move(Func); }

QDate PackageToday() {
  const TTodayFunc& func = TodayFunc();
  // If no function has been set, or an empty one was set, the system date is used.
  return func ? func() : QDate::currentDate();
}

// --- TAbstractPackageGenerator -----------------------------------------------------

TAbstractPackageGenerator::TAbstractPackageGenerator(TDpuConnection* Connection,
                                                     const TIntfPtr<IAppServer>& RemoteServer,
                                                     const TOrganization* Organization)
    : fConnection(Connection),
      fQuery(std::make_unique<TDpuQuery>(Connection)),
      fOrganization(Organization),
      fRemoteServer(RemoteServer) {}

// The query is freed here, while fConnection is still set, and the progress link is dropped.
TAbstractPackageGenerator::~TAbstractPackageGenerator() {
  fQuery.reset();
  fProgress = nullptr;
}

bool TAbstractPackageGenerator::Generate(bool FilterByDivisions, const QVariant& Ids, int Year, int Quarter) {
  fFilterByDivisions = FilterByDivisions;
  fIds = Ids;
  fYear = Year;
  fQuarter = Quarter;
  bool result = false;
  try {
    BeforeGenerate();
    fPackageId = GeneratePackage();
    // The previous quarter's package is found after the current one, so fPackageId and
    // fPrevPackageId are both set before GenerateRecords.
    if (UsesPreviousPackage()) fPrevPackageId = GetPrevPackageId();
    result = GenerateRecords();
    // This runs only when GenerateRecords returns normally; an exception skips it and leaves the
    // previous package in place.
    if (UsesPreviousPackage()) DeleteEmptyPrevPackage();
  } catch (const EAbort&) {
    // The user has been told already, or chose to stop.
    RollbackOpenTransaction();
    throw;
  } catch (const std::exception& e) {
    RollbackOpenTransaction();
    const QString message = ExceptionMessage(e);
    // The lock case is told apart only by a case-sensitive search of the database message text.
    if (message.contains(QStringLiteral("is locked"), Qt::CaseSensitive))
      ShowError(QStringLiteral("Скорее всего открыта программа ДПУ"));
    else
      ShowError(kNotCompleted + QStringLiteral("\n") + message);
    // After the box the error leaves as an abort, so the caller treats it the same way as a stop
    // the user chose.
    Abort();
  } catch (...) {
    RollbackOpenTransaction();
    ShowError(kNotCompleted);
    Abort();
  }
  return result;
}

void TAbstractPackageGenerator::RollbackOpenTransaction() noexcept {
  // No box is shown while the run holds the DPU write lock, and nothing is
  // left half-written.
  try {
    // Errors from the rollback itself are swallowed, because the method is noexcept and runs
    // inside exception handlers.
    if (fConnection && fConnection->InTransaction()) fConnection->Rollback();
  } catch (...) {
  }
}

// No division filter is used, and year and quarter are 0; a package created from here gets those
// zeros.
bool TAbstractPackageGenerator::GenerateForIds(const QVariant& Ids) { return Generate(false, Ids, 0, 0); }

IPackageGenerator* TAbstractPackageGenerator::SetInternalWorkers(const QString& Value) {
  fInternalWorkers = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetExternalWorkers(const QString& Value) {
  fExternalWorkers = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetGeneralPlace(const QString& Value) {
  fGeneralPlace = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetWorkerCategories(const QString& Value) {
  fWorkerCategories = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetExcludedOperations(const QString& Value) {
  fExcludedOperations = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetPositionOutput(int Value) {
  fPositionOutput = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetDivisionOutput(int Value) {
  fDivisionOutput = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetExtraFilter(const QString& Value) {
  fExtraFilter = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetProgress(const TIntfPtr<IProgressIntf>& Value) {
  fProgress = Value;
  // A new progress object is reset at once; a null value is accepted and only cleared.
  if (fProgress) fProgress->Reset();
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetShowEditor(bool Value) {
  fShowEditor = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetReportTemplate(const QVariant& Value) {
  fReportTemplate = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetDeleteExisting(bool Value) {
  fDeleteExisting = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetInclude2019(bool Value) {
  fInclude2019 = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetDateFrom(TDateTime Value) {
  fDateFrom = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetDateTo(TDateTime Value) {
  fDateTo = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetIncludeHire(bool Value) {
  fIncludeHire = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetIncludeDismiss(bool Value) {
  fIncludeDismiss = Value;
  return this;
}
IPackageGenerator* TAbstractPackageGenerator::SetIncludeMovement(bool Value) {
  fIncludeMovement = Value;
  return this;
}

// --- package bookkeeping -----------------------------------------------------------

int32_t TAbstractPackageGenerator::GeneratePackage() {
  // A draft package is reused when one exists. When none is found, or the look-up failed (it
  // returns 0 after its box), a new package is inserted.
  int32_t id = FindDraftPackage();
  if (id == 0) id = CreatePackage();
  return id;
}

int32_t TAbstractPackageGenerator::FindDraftPackage() {
  int32_t result = 0;
  try {
    fQuery->SetSQL(QStringLiteral(
        "SELECT id FROM package WHERE type = :type and alias = :alias and package_type = :package_type and "
        "organization_id = :organization_id and status = 'DRAFT'"));
    fQuery->SetParam(QStringLiteral("type"), GetTypeName());
    fQuery->SetParam(QStringLiteral("package_type"), GetPackageKind());
    fQuery->SetParam(QStringLiteral("organization_id"), fOrganization->Id);
    fQuery->SetParam(QStringLiteral("alias"), GetAlias());
    fQuery->Open();
    if (!fQuery->Eof()) result = fQuery->Field(0).toInt();
    fQuery->Close();
  } catch (const EAbort&) {
    throw;
  } catch (const std::exception& e) {
    fQuery->Close();
    ShowError(QStringLiteral("Ошибка создания данных") + QStringLiteral("\n") + ExceptionMessage(e));
    // Returning 0 after the box makes GeneratePackage create a new package instead of stopping the
    // run.
    result = 0;
  }
  return result;
}

int32_t TAbstractPackageGenerator::CreatePackage() {
  fQuery->SetSQL(QStringLiteral(
      "INSERT INTO package(type, package_type, year, quarter, status, organization_id, alias, unp, unpf, user_id) "
      "VALUES(:type, :package_type, :year, :quarter, :status, :organization_id, :alias, :unp, :unpf, :user_id)"));
  fQuery->SetParam(QStringLiteral("type"), GetTypeName());
  fQuery->SetParam(QStringLiteral("package_type"), GetPackageKind());
  fQuery->SetParam(QStringLiteral("year"), fYear);
  fQuery->SetParam(QStringLiteral("quarter"), fQuarter);
  fQuery->SetParam(QStringLiteral("status"), QStringLiteral("DRAFT"));
  fQuery->SetParam(QStringLiteral("organization_id"), fOrganization->Id);
  fQuery->SetParam(QStringLiteral("alias"), GetAlias());
  fQuery->SetParam(QStringLiteral("unp"), fOrganization->Unp);
  fQuery->SetParam(QStringLiteral("unpf"), fOrganization->UnpF);
  fQuery->SetParam(QStringLiteral("user_id"), 1);
  fQuery->ExecSQL();

  // The new package's id is taken as the largest id in package after the insert.
  fQuery->SetSQL(QStringLiteral("SELECT max(id) FROM package"));
  fQuery->Open();
  const int32_t id = fQuery->Field(0).toInt();
  fQuery->Close();
  return id;
}

int32_t TAbstractPackageGenerator::GetPrevPackageId() {
  // The destructor puts fYear and fQuarter back on every exit, including an exception, so only
  // FindDraftPackage and CreatePackage see the previous quarter.
  struct TRestore {
    int32_t& year;
    int32_t& quarter;
    int32_t savedYear, savedQuarter;
    ~TRestore() {
      year = savedYear;
      quarter = savedQuarter;
    }
  } restore{fYear, fQuarter, fYear, fQuarter};

  // The quarter steps back across the year boundary: quarter 1 of 2024 becomes quarter 4 of 2023,
  // and quarter 3 becomes quarter 2 of the same year.
  if (fQuarter == 1) {
    fQuarter = 4;
    fYear = fYear - 1;
  } else {
    fQuarter = fQuarter - 1;
  }
  int32_t id = FindDraftPackage();
  if (id == 0) id = CreatePackage();
  return id;
}

void TAbstractPackageGenerator::DeleteEmptyPrevPackage() {
  // One row is enough to show that the package is used.
  fQuery->SetSQL(QStringLiteral("SELECT ID FROM second_pu WHERE package_id = :package_id LIMIT 1"));
  fQuery->SetParam(QStringLiteral("package_id"), fPrevPackageId);
  fQuery->Open();
  const bool used = !fQuery->Eof();
  fQuery->Close();
  // The package is kept as soon as any second_pu row refers to it.
  if (used) return;
  fQuery->SetSQL(QStringLiteral("DELETE FROM package WHERE id = :package_id"));
  fQuery->SetParam(QStringLiteral("package_id"), fPrevPackageId);
  fQuery->ExecSQL();
}

void TAbstractPackageGenerator::DeleteExistingPackages() {
  // %1: table, %2: alias, %3: organisation id.
  static const QString kByR2 = QStringLiteral(
      "DELETE FROM %1 WHERE second_pu_r2_id IN (SELECT ID FROM second_pu_r2 WHERE second_pu_id IN (SELECT ID FROM "
      "second_pu WHERE package_id in (SELECT ID FROM package WHERE alias = '%2' AND ORGANIZATION_ID = %3)))");
  static const QString kBySecondPu = QStringLiteral(
      "DELETE FROM %1 WHERE second_pu_id IN (SELECT ID FROM second_pu WHERE package_id in (SELECT ID FROM package "
      "WHERE alias = '%2' AND ORGANIZATION_ID = %3))");
  static const QString kSecondPu = QStringLiteral(
      "DELETE FROM second_pu WHERE package_id in (SELECT ID FROM package WHERE alias = '%1' AND ORGANIZATION_ID = %2)");
  static const QString kPackage = QStringLiteral("DELETE FROM package WHERE alias = '%1' AND ORGANIZATION_ID = %2");

  const QString alias = GetAlias();
  const QString org = QString::number(fOrganization->Id);
  // Child rows go first: position and qualification rows through second_pu_r2, then the tables
  // keyed by second_pu_id, then second_pu, and the package last.
  const QStringList statements = {
      kByR2.arg(QStringLiteral("second_pu_r2_position"), alias, org),
      kByR2.arg(QStringLiteral("second_pu_r2_qualification"), alias, org),
      kBySecondPu.arg(QStringLiteral("second_pu_hire_dismiss"), alias, org),
      kBySecondPu.arg(QStringLiteral("second_pu_r2"), alias, org),
      kBySecondPu.arg(QStringLiteral("second_pu_part_time"), alias, org),
      kBySecondPu.arg(QStringLiteral("second_pu_position"), alias, org),
      kSecondPu.arg(alias, org),
      kPackage.arg(alias, org),
  };

  // All or nothing: no package is left with a part of its rows.
  fConnection->StartTransaction();
  try {
    // Every statement runs in the one transaction. Any failure rolls them all back, ignoring an
    // error from the rollback, and rethrows the first error to Generate's handlers.
    for (const QString& sql : statements) {
      fQuery->SetSQL(sql);
      fQuery->ExecSQL();
    }
    fConnection->Commit();
  } catch (...) {
    try {
      fConnection->Rollback();
    } catch (...) {
    }
    throw;
  }
}
