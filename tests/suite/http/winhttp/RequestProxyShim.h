// Wine's WinHTTP accepts a proxy for a single request and then ignores it; it honours only that of a session. The shim
// makes up for this: a request that was given a proxy is carried out by a twin on a session with that proxy.
#pragma once

namespace Testing {

// Replaces entries of the WinHTTP table. It handles one request at a time.
void InstallRequestProxyShim();

} // namespace Testing
