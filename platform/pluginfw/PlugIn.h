#pragma once
// The plug-in framework: what a plug-in library gives its host.
//
// A plug-in library exports one function with C linkage,
//     extern "C" platform::IPlugIn* RegisterPlugin();
// which creates the plug-in object and hands it to the host. The object
// crosses the binary boundary as IPlugIn, an abstract class of pure virtual
// methods (host and library are built by the same toolchain); the host owns it
// and frees it with delete (virtual destructor) before it unloads the library.
//
// TPlugIn is the base that plug-ins derive from: description, identifier,
// commands (name, caption, shortcut, data, handler), the initialisation
// operation and the destroy event.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

namespace platform {

class TApplicationObject;
class TPlugInManager;  // the host's manager; opaque to plug-ins

class IPlugIn {
 public:
  virtual ~IPlugIn() = default;

  virtual QString Description() const = 0;
  virtual QString PluginID() const = 0;

  virtual int CommandCount() const = 0;
  virtual QString CommandName(int index) const = 0;
  virtual QString CommandCaption(int index) const = 0;
  virtual int CommandShortCut(int index) const = 0;  // a key-sequence code; 0: none
  // The command's descriptor exactly as the plug-in stores it (bytes).
  virtual QByteArray CommandData(int index) const = 0;
  // Runs the command's handler. Errors leave as exceptions; the host reports
  // them through its application object.
  virtual void ExecuteCommand(int index) = 0;

  // Called by the host once, right after RegisterPlugin, with its manager,
  // its application object and the plug-in's file name. False: the host
  // frees the plug-in again.
  virtual bool Initialize(TPlugInManager* manager, TApplicationObject* hostApplication, const QString& fileName) = 0;

  // The application object the library currently uses (its Application()).
  virtual TApplicationObject* CurrentApplication() const = 0;
};

class TPlugIn;

struct TPluginCommand {
  QString Name;
  QString Caption;
  QString Hint;
  int ShortCut = 0;
  QByteArray Data;
  std::function<void(TPluginCommand* Sender)> OnExecute;
};

class TPlugIn : public IPlugIn {
 public:
  TPlugIn() = default;
  TPlugIn(const TPlugIn&) = delete;
  TPlugIn& operator=(const TPlugIn&) = delete;
  // Fires OnDestroy when DoDestroy has not done so yet.
  ~TPlugIn() override;

  QString Description() const override { return fDescription; }
  QString PluginID() const override { return fPluginID; }
  int CommandCount() const override { return int(fCommands.size()); }
  QString CommandName(int index) const override { return Command(index).Name; }
  QString CommandCaption(int index) const override { return Command(index).Caption; }
  int CommandShortCut(int index) const override { return Command(index).ShortCut; }
  QByteArray CommandData(int index) const override { return Command(index).Data; }
  void ExecuteCommand(int index) override;
  // Stores the three arguments; returns true.
  bool Initialize(TPlugInManager* manager, TApplicationObject* hostApplication, const QString& fileName) override;
  TApplicationObject* CurrentApplication() const override;

  // Published properties.
  void SetDescription(const QString& value) { fDescription = value; }
  void SetPluginID(const QString& value) { fPluginID = value; }
  QVector<TPluginCommand>& Commands() { return fCommands; }
  const TPluginCommand& Command(int index) const;  // throws on a bad index

  // What Initialize stored.
  TPlugInManager* Manager() const { return fManager; }
  TApplicationObject* HostApplication() const { return fHostApplication; }
  QString FileName() const { return fFileName; }

  std::function<void(TPlugIn* Sender)> OnDestroy;

 protected:
  // Fires OnDestroy once. A subclass whose handler uses the subclass's own
  // fields calls this from its own destructor, while they still exist.
  void DoDestroy();

 private:
  QString fDescription;
  QString fPluginID;
  QVector<TPluginCommand> fCommands;
  TPlugInManager* fManager = nullptr;
  TApplicationObject* fHostApplication = nullptr;
  QString fFileName;
  bool fDestroyed = false;
};

// The signature of the exported entry point.
using TRegisterPluginProc = IPlugIn* (*)();
inline constexpr const char* REGISTER_PLUGIN_NAME = "RegisterPlugin";

}  // namespace platform
