// The plug-in library's entry: the only symbol the library exports.

#include "plugin/PluginTorvex.h"

extern "C" __attribute__((visibility("default"))) platform::IPlugIn* RegisterPlugin() {
  // No owner: the host owns the object and frees it.
  return new TPluginTorvex();
}
