/*
 * The identifier by which Supports and IntfCast ask for IAppServer.
 */
#include "platform/dataset/AppServer.h"

namespace platform {

const TGUID& IAppServer::IID() {
  static const TGUID id = TGUID::FromString("{1F0C2A6E-4D7B-4E2A-9C55-0B6E2D7A8C31}");
  return id;
}

}  // namespace platform
