#include "framework/settings/SettingsManagerRegistration.h"

#include "framework/module/IOCContainer.h"
#include "framework/settings/SettingsManagerClient.h"

namespace Quenra {

void registerSettingsManagerClient(Faltrix::IOCContainer& container)
{
    const std::shared_ptr<SettingsManager> client = SettingsManagerClient::getInstance();
    container.registerInstance(Faltrix::kUnnamedRegistration, client);
    container.registerInstance(Faltrix::kUnnamedRegistration, std::static_pointer_cast<SettingsManagerClient>(client));
}

} // namespace Quenra
