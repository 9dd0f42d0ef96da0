/*
 * Gives each directory interface its identifier: each IID() parses its GUID text once into a
 * function-local static and returns that same object on every call.
 */
#include "hostintf/uDirectoryIntf.h"

const platform::TGUID& IDirectoryView::IID() {
  static const platform::TGUID id = platform::TGUID::FromString("{F106B313-4839-437B-8CAE-01035CB67387}");
  return id;
}

const platform::TGUID& IDirectory::IID() {
  static const platform::TGUID id = platform::TGUID::FromString("{D244E16B-432E-408F-9D31-B79503DF3908}");
  return id;
}

const platform::TGUID& IPersonalDirectory::IID() {
  static const platform::TGUID id = platform::TGUID::FromString("{56352B02-4647-434F-8ECD-42CAA2948759}");
  return id;
}

const platform::TGUID& IDirectoryAccess::IID() {
  static const platform::TGUID id = platform::TGUID::FromString("{EF0D565C-18B5-46EF-82C1-AF9B39016DE4}");
  return id;
}
