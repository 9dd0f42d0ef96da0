#pragma once
// The progress sink that a package run reports to. The caller (the export
// dialog) implements it; a generator holds it for one run. Step lets the user
// interface process pending messages before it advances.

#include "platform/core/Interface.h"

#include <cstdint>

class IProgressIntf : public platform::IInterface {
 public:
  virtual void SetMax(int32_t Value) = 0;
  virtual void IncMax(int32_t Delta) = 0;
  virtual void Step(int32_t Delta) = 0;
  // Maximum 1, position 0, shown.
  virtual void Reset() = 0;

 protected:
  ~IProgressIntf() = default;
};
