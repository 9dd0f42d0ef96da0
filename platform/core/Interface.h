#pragma once
// The base interface shared by the host and the plug-in: pure abstract classes
// with an interface identifier (a GUID) and an explicit reference count, asked
// for by identifier. Nothing here depends on RTTI, so interfaces cross the
// boundary between separately built binaries.

#include <QString>
#include <atomic>
#include <cstdint>
#include <tuple>
#include <utility>

namespace platform {

struct TGUID {
  uint32_t D1 = 0;
  uint16_t D2 = 0;
  uint16_t D3 = 0;
  uint8_t D4[8] = {};

  // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional).
  static TGUID FromString(const char* text);
  QString ToString() const;
  friend bool operator==(const TGUID& a, const TGUID& b);
};

constexpr int32_t S_OK = 0;
constexpr int32_t E_NOINTERFACE = int32_t(0x80004002u);

class IInterface {
 public:
  static const TGUID& IID();
  virtual int32_t QueryInterface(const TGUID& iid, void** obj) = 0;
  virtual int32_t AddRef() = 0;
  virtual int32_t Release() = 0;

 protected:
  ~IInterface() = default;
};

// Counted reference to an interface (AddRef on copy, Release on reset).
template <class T>
class TIntfPtr {
 public:
  TIntfPtr() = default;
  TIntfPtr(std::nullptr_t) {}
  TIntfPtr(T* p) : fPtr(p) { if (fPtr) fPtr->AddRef(); }
  TIntfPtr(const TIntfPtr& o) : TIntfPtr(o.fPtr) {}
  TIntfPtr(TIntfPtr&& o) noexcept : fPtr(std::exchange(o.fPtr, nullptr)) {}
  template <class U>
  TIntfPtr(const TIntfPtr<U>& o) : TIntfPtr(static_cast<T*>(o.get())) {}
  ~TIntfPtr() { reset(); }
  TIntfPtr& operator=(const TIntfPtr& o) { TIntfPtr(o).swap(*this); return *this; }
  TIntfPtr& operator=(TIntfPtr&& o) noexcept { TIntfPtr(std::move(o)).swap(*this); return *this; }
  TIntfPtr& operator=(std::nullptr_t) { reset(); return *this; }

  void reset() { if (auto* p = std::exchange(fPtr, nullptr)) p->Release(); }
  // Takes over a reference that the caller already owns (no AddRef).
  static TIntfPtr Attach(T* p) { TIntfPtr r; r.fPtr = p; return r; }
  T* get() const { return fPtr; }
  T* operator->() const { return fPtr; }
  T& operator*() const { return *fPtr; }
  explicit operator bool() const { return fPtr != nullptr; }
  void swap(TIntfPtr& o) noexcept { std::swap(fPtr, o.fPtr); }
  friend bool operator==(const TIntfPtr& a, const TIntfPtr& b) { return a.fPtr == b.fPtr; }

 private:
  T* fPtr = nullptr;
};

// Asks obj for interface T by T::IID(); true and a counted reference in out
// when obj supports it.
template <class T>
bool Supports(IInterface* obj, TIntfPtr<T>& out) {
  out = nullptr;
  if (!obj) return false;
  void* p = nullptr;
  if (obj->QueryInterface(T::IID(), &p) != S_OK || !p) return false;
  out = TIntfPtr<T>::Attach(static_cast<T*>(p));
  return true;
}

// Interface cast: empty for an empty source, EIntfCastError when unsupported.
template <class T>
TIntfPtr<T> IntfCast(IInterface* obj);

namespace detail {
template <class I>
concept HasIID = requires { I::IID(); };
[[noreturn]] void ThrowIntfCastError();
}  // namespace detail

template <class T>
TIntfPtr<T> IntfCast(IInterface* obj) {
  TIntfPtr<T> r;
  if (obj && !Supports(obj, r)) detail::ThrowIntfCastError();
  return r;
}

// Reference-counted implementation of one or more interfaces. The object
// deletes itself when its last reference is released. QueryInterface answers
// IInterface and every listed interface that has an IID(); subclasses add more
// by overriding GetInterface.
template <class... Intfs>
class TInterfacedObject : public Intfs... {
 public:
  TInterfacedObject() = default;
  TInterfacedObject(const TInterfacedObject&) = delete;
  TInterfacedObject& operator=(const TInterfacedObject&) = delete;
  virtual ~TInterfacedObject() = default;

  int32_t AddRef() override { return ++fRefCount; }
  int32_t Release() override {
    const int32_t r = --fRefCount;
    if (r == 0) delete this;
    return r;
  }
  int32_t QueryInterface(const TGUID& iid, void** obj) override {
    *obj = nullptr;
    if (GetInterface(iid, obj)) {
      static_cast<IInterface*>(*obj)->AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  int32_t RefCount() const { return fRefCount; }

 protected:
  virtual bool GetInterface(const TGUID& iid, void** obj) {
    using First = std::tuple_element_t<0, std::tuple<Intfs...>>;
    if (iid == IInterface::IID()) {
      *obj = static_cast<IInterface*>(static_cast<First*>(this));
      return true;
    }
    return (TryOne<Intfs>(iid, obj) || ...);
  }

 private:
  template <class I>
  bool TryOne(const TGUID& iid, void** obj) {
    if constexpr (detail::HasIID<I>) {
      if (iid == I::IID()) {
        *obj = static_cast<I*>(this);
        return true;
      }
    }
    return false;
  }
  std::atomic<int32_t> fRefCount{0};
};

}  // namespace platform
