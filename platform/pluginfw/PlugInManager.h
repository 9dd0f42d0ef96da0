#pragma once
// The host's side of the plug-in framework: loads plug-in libraries, registers
// and initialises their plug-in objects, offers their commands, and frees and
// unloads them again.
//
// Loading one library: dlopen (RTLD_NOW | RTLD_LOCAL), look up the exported
// "RegisterPlugin" (C linkage, no arguments, returns IPlugIn*), call it, then
// Initialize(this manager, the host's application object, the library path).
// Unloading: delete the plug-in (its destroy event runs), process pending
// deferred deletions (objects of the library may still be queued), dlclose.
// Plug-ins are unloaded in reverse order of loading.

#include "platform/pluginfw/PlugIn.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace platform {

class TApplicationObject;

class TPlugInManager {
 public:
  // hostApplication is handed to every plug-in at initialisation; null
  // means the host's current Application().
  explicit TPlugInManager(TApplicationObject* hostApplication = nullptr);
  ~TPlugInManager();
  TPlugInManager(const TPlugInManager&) = delete;
  TPlugInManager& operator=(const TPlugInManager&) = delete;

  // Loads the library at path and registers its plug-in; returns its index.
  // Throws platform::Exception naming the file and the reason when the
  // library cannot be loaded, lacks RegisterPlugin, returns no object or
  // refuses initialisation (nothing stays loaded then).
  int LoadPlugin(const QString& path);
  // Loads every lib*.so of folder (in name order) that exports
  // RegisterPlugin; libraries without it are skipped silently. Returns the
  // errors of the libraries that failed (one text each); loads the others.
  QStringList LoadFolder(const QString& folder);

  int Count() const { return int(fPlugins.size()); }
  IPlugIn* PlugIn(int index) const;
  QString FileName(int index) const;

  // Runs a command; errors leave as exceptions.
  void ExecuteCommand(int plugin, int command);
  // Runs the first command with this name over all plug-ins; false when none
  // has it.
  bool ExecuteCommand(const QString& commandName);

  // Frees one plug-in (delete) and unloads its library.
  void UnloadPlugin(int index);
  void UnloadAll();

  // True when the file exports RegisterPlugin (loads and unloads it).
  static bool IsPlugInLibrary(const QString& path);

 private:
  struct TEntry;
  TApplicationObject* fHostApplication;
  std::vector<std::unique_ptr<TEntry>> fPlugins;
};

}  // namespace platform
