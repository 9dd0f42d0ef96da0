/*
 * Holds the plug-in base's behaviour: command lookups check the index and throw, running a command
 * calls its handler, Initialize stores the host's arguments, and the destroy event fires at most
 * once.
 */
#include "platform/pluginfw/PlugIn.h"

#include "platform/app/Application.h"
#include "platform/core/Exceptions.h"

namespace platform {

TPlugIn::~TPlugIn() { DoDestroy(); }

void TPlugIn::DoDestroy() {
  // The flag lets a subclass destructor call DoDestroy early without the base destructor firing
  // OnDestroy a second time.
  if (fDestroyed) return;
  fDestroyed = true;
  if (OnDestroy) OnDestroy(this);
}

const TPluginCommand& TPlugIn::Command(int index) const {
  if (index < 0 || index >= fCommands.size())
    throw Exception(QStringLiteral("List index out of bounds (%1)").arg(index));
  return fCommands[index];
}

void TPlugIn::ExecuteCommand(int index) {
  // The check throws before the mutable element is taken, so a bad index never reaches fCommands.
  Command(index);  // checks the index
  TPluginCommand& command = fCommands[index];
  if (command.OnExecute) command.OnExecute(&command);
}

bool TPlugIn::Initialize(TPlugInManager* manager, TApplicationObject* hostApplication, const QString& fileName) {
  fManager = manager;
  fHostApplication = hostApplication;
  fFileName = fileName;
  return true;
}

TApplicationObject* TPlugIn::CurrentApplication() const { return Application(); }

}  // namespace platform
