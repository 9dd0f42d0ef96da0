#pragma once
// Shared pieces of the package generator tests: a pinned "today", a
// recording progress sink, and a ПУ-2 package generator whose record step is
// supplied by the test.

#include "generator/uPU2PackageGenerator.h"
#include "generator/uProgressIntf.h"
#include "platform/app/ScriptedApplication.h"

#include <QDate>
#include <QStringList>
#include <functional>

namespace frametest {

// Pins the day of the package aliases for the scope.
class TPinnedToday {
 public:
  explicit TPinnedToday(QDate day) : fDay(day) { SetTodayFunc([this] { return fDay; }); }
  ~TPinnedToday() { SetTodayFunc(nullptr); }
  void Set(QDate day) { fDay = day; }

 private:
  QDate fDay;
};

// Records every call; its reference count is its own business, as the
// dialog's is.
class TRecordingProgress : public IProgressIntf {
 public:
  int32_t QueryInterface(const platform::TGUID&, void** obj) override {
    *obj = nullptr;
    return platform::E_NOINTERFACE;
  }
  int32_t AddRef() override { return 1; }
  int32_t Release() override { return 1; }
  void SetMax(int32_t Value) override { Calls << QStringLiteral("SetMax(%1)").arg(Value); }
  void IncMax(int32_t Delta) override { Calls << QStringLiteral("IncMax(%1)").arg(Delta); }
  void Step(int32_t Delta) override { Calls << QStringLiteral("Step(%1)").arg(Delta); }
  void Reset() override { Calls << QStringLiteral("Reset"); }
  QStringList Calls;
};

// TPU2PackageGenerator with the record step given by the test.
class TTestPU2Generator : public TPU2PackageGenerator {
 public:
  using TPU2PackageGenerator::TPU2PackageGenerator;
  std::function<bool(TTestPU2Generator&)> OnRecords;
  QString Alias() { return GetAlias(); }

 protected:
  bool GenerateRecords() override {
    BeforeGenerateRecords();
    return OnRecords ? OnRecords(*this) : true;
  }
};

}  // namespace frametest
