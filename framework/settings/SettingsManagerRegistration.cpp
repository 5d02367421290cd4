#include "framework/settings/SettingsManagerRegistration.h"

#include "framework/container/IOCContainer.h"
#include "framework/settings/SettingsManagerClient.h"

namespace Quenra {

void registerSettingsManagerClient(Faltrix::IOCContainer& container)
{
    const std::shared_ptr<SettingsManager> client = SettingsManagerClient::getInstance();
    container.registerInstance(Faltrix::kUnnamedRegistration, client);
    const auto settingsClient = std::static_pointer_cast<SettingsManagerClient>(client);
    container.registerInstance(Faltrix::kUnnamedRegistration, settingsClient);
    container.registerInstance<CallbackSource>(Faltrix::kUnnamedRegistration, settingsClient);
}

} // namespace Quenra
