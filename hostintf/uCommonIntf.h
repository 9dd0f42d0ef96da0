#pragma once
// Base declarations shared by the host's interfaces (uDirectoryIntf).
//
// Every host interface is a pure abstract class that derives from
// platform::IInterface, carries its identifier in a static IID() and is asked
// for by that identifier (platform::Supports / platform::IntfCast). The host
// and the plug-in may be built apart: only pure virtual methods, Qt value
// types and counted interface references cross between them.
//
// Ownership: a method that returns an interface returns a counted reference
// (platform::TIntfPtr) that already holds its own reference for the caller;
// dropping the TIntfPtr releases it. Interface arguments are borrowed for the
// duration of the call. Errors are platform::Exception (or a subclass).

#include "platform/core/Interface.h"
#include "platform/core/Variant.h"
#include "platform/dataset/AppServer.h"

#include <QString>
#include <QVariant>

// The host's remote server as the plug-in sees it: its application server,
// with the provider "dspQuery" and the methods called by name
// ("GetServerVersion", "GetReportFile").
using IHostRemoteServer = platform::IAppServer;

// A counted reference to any interface of the host.
using TIntfRef = platform::TIntfPtr<platform::IInterface>;

// Numbers of the host's directory views, as IDirectory::OpenDirectoryView
// takes them.
constexpr int DIRECTORY_PERSONAL = 1;
constexpr int DIRECTORY_DIVISIONS = 13;
