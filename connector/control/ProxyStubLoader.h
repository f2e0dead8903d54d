#pragma once

#include "platform/system/SharedLibrary.h"

#include <optional>
#include <string>

// The proxy/stub library marshals IInternalConnector between the control's threads. It is looked
// for in the connector's own folder only: loading a library from the working folder would let
// whatever lies there run with the rights of whoever registers the connector.
inline constexpr const char* kProxyStubLibraryName = "libvarnexps.so";

// Loads the proxy/stub library beside the library that holds `anchor` (an address inside it);
// traces whether it was found.
std::optional<platform::SharedLibrary> LoadProxyStub(const void* anchor);

// Calls the loaded library's own DllRegisterServer; a failure is traced, not returned, since
// the connector works without it (only listen mode needs it).
void RegisterProxyStubLibrary(const platform::SharedLibrary& library);
