// What a module's factory calls to offer the host's settings to the module.
#pragma once

namespace Faltrix {
class IOCContainer;
}

namespace Quenra {

// Makes a client, which opens a bus connection of its own, and registers it as a SettingsManager, as a
// SettingsManagerClient and as the CallbackSource that the module ends when it is destroyed. When no client can be
// made, the reason is logged and the registrations hold an empty pointer.
void registerSettingsManagerClient(Faltrix::IOCContainer& container);

} // namespace Quenra
