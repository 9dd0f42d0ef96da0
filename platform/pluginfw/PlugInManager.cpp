/*
 * Loads plug-in libraries with dlopen, and keeps each loaded plug-in in an entry that owns both
 * the plug-in object and the library handle. While a load is under way, a scoped TLibrary owns the
 * handle, so any early error closes the library again. Once RegisterPlugin has returned an object,
 * the handle moves into the entry. Destroying an entry deletes the plug-in, flushes queued
 * deferred deletes and then calls dlclose. An index is a position in fPlugins, so unloading a
 * plug-in shifts the indexes of the later ones down by one.
 */
#include "platform/pluginfw/PlugInManager.h"

#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>

#include <dlfcn.h>

namespace platform {

namespace {

QString DlError() {
  const char* e = dlerror();
  return e ? QString::fromLocal8Bit(e) : QStringLiteral("неизвестная ошибка");
}

// Objects of a library that are queued for deletion must go before the
// library's code does.
void FlushDeferredDeletes() {
  if (QCoreApplication::instance()) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class TLibrary {
 public:
  explicit TLibrary(const QString& path) {
    // dlerror reports the last error since its previous call, so clearing it first makes any
    // message belong to this dlopen.
    dlerror();
    fHandle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!fHandle) fError = DlError();
  }
  ~TLibrary() {
    if (fHandle) dlclose(fHandle);
  }
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  bool Loaded() const { return fHandle != nullptr; }
  QString Error() const { return fError; }
  TRegisterPluginProc Entry() const {
    return fHandle ? reinterpret_cast<TRegisterPluginProc>(dlsym(fHandle, REGISTER_PLUGIN_NAME)) : nullptr;
  }
  // Once the handle is handed out, the destructor no longer closes it, and whoever took it must
  // close it.
  void* Release() { return std::exchange(fHandle, nullptr); }

 private:
  void* fHandle = nullptr;
  QString fError;
};

}  // namespace

struct TPlugInManager::TEntry {
  QString FileName;
  void* Handle = nullptr;
  IPlugIn* PlugIn = nullptr;

  // The plug-in's destructor and any queued objects run code of the library, so both must finish
  // before dlclose.
  ~TEntry() {
    delete PlugIn;
    PlugIn = nullptr;
    FlushDeferredDeletes();
    if (Handle) dlclose(Handle);
  }
};

TPlugInManager::TPlugInManager(TApplicationObject* hostApplication) : fHostApplication(hostApplication) {}

TPlugInManager::~TPlugInManager() { UnloadAll(); }

int TPlugInManager::LoadPlugin(const QString& path) {
  const QString fileName = QFileInfo(path).absoluteFilePath();
  auto fail = [&](const QString& reason) -> Exception {
    return Exception(QStringLiteral("Не удалось загрузить модуль %1: %2").arg(QDir::toNativeSeparators(fileName), reason));
  };
  TLibrary library(fileName);
  if (!library.Loaded()) throw fail(library.Error());
  const TRegisterPluginProc entry = library.Entry();
  if (!entry) throw fail(QStringLiteral("библиотека не экспортирует %1").arg(QLatin1String(REGISTER_PLUGIN_NAME)));

  auto item = std::make_unique<TEntry>();
  item->FileName = fileName;
  item->PlugIn = entry();
  // No handle has been moved into the entry yet, so this throw destroys the empty entry first and
  // then lets TLibrary close the library.
  if (!item->PlugIn) throw fail(QStringLiteral("%1 не вернула модуль").arg(QLatin1String(REGISTER_PLUGIN_NAME)));
  // From here the entry owns both: an error below frees the plug-in first,
  // then unloads the library.
  item->Handle = library.Release();
  TApplicationObject* app = fHostApplication ? fHostApplication : Application();
  if (!item->PlugIn->Initialize(this, app, fileName)) throw fail(QStringLiteral("модуль отказался от инициализации"));
  fPlugins.push_back(std::move(item));
  // The index is the new entry's position: with two plug-ins already loaded, this one gets 2.
  return int(fPlugins.size()) - 1;
}

QStringList TPlugInManager::LoadFolder(const QString& folder) {
  QStringList errors;
  const QDir dir(folder);
  const QStringList names = dir.entryList({QStringLiteral("lib*.so")}, QDir::Files | QDir::Readable, QDir::Name);
  for (const QString& name : names) {
    const QString path = dir.absoluteFilePath(name);
    // This check opens and closes the file once, and LoadPlugin then opens it again.
    if (!IsPlugInLibrary(path)) continue;
    try {
      LoadPlugin(path);
    } catch (const std::exception& e) {
      errors << ExceptionMessage(e);
    }
  }
  return errors;
}

bool TPlugInManager::IsPlugInLibrary(const QString& path) {
  TLibrary library(path);
  return library.Entry() != nullptr;
}

IPlugIn* TPlugInManager::PlugIn(int index) const {
  if (index < 0 || index >= Count()) throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fPlugins[size_t(index)]->PlugIn;
}

QString TPlugInManager::FileName(int index) const {
  PlugIn(index);
  return fPlugins[size_t(index)]->FileName;
}

void TPlugInManager::ExecuteCommand(int plugin, int command) { PlugIn(plugin)->ExecuteCommand(command); }

bool TPlugInManager::ExecuteCommand(const QString& commandName) {
  for (const auto& entry : fPlugins) {
    for (int i = 0; i < entry->PlugIn->CommandCount(); ++i) {
      if (entry->PlugIn->CommandName(i) == commandName) {
        entry->PlugIn->ExecuteCommand(i);
        return true;
      }
    }
  }
  return false;
}

void TPlugInManager::UnloadPlugin(int index) {
  PlugIn(index);
  // The entry is taken out of the list before it is destroyed, so Count no longer includes it
  // while the plug-in's destructor runs.
  auto entry = std::move(fPlugins[size_t(index)]);
  fPlugins.erase(fPlugins.begin() + index);
  entry.reset();
}

// Always removing the last entry unloads in reverse load order and never shifts the indexes of the
// entries that remain.
void TPlugInManager::UnloadAll() {
  while (!fPlugins.empty()) UnloadPlugin(Count() - 1);
}

}  // namespace platform
