// One module, driven through its function table as the host would. Each step is a call of its own that returns the
// module's status, and the destructor takes the steps of shutDown that are still due. After destroy, create may be
// called again. Several threads may send direct messages; the other calls are for one thread at a time.
#pragma once

#include "standins/host/BusConnection.h"
#include "standins/host/ModuleLibrary.h"

#include <utility>
#include <vector>

namespace Standin {

enum class Initialization {
    OwnConnection,  // InitializeModule: the module finds Tarnel.dll itself, so a Host or InstallBusLibrary comes first
    HostConnection, // InitializeModuleV2, on a connection that is opened for the module and closed after destroy
};

class HostedModule {
public:
    using Properties = std::vector<std::pair<std::wstring, std::wstring>>;

    // Neither calls the module yet. For a module that is linked into the program, the table is
    // *static_cast<const ModuleFunctions*>(CreateObject(LIBRARY_VERSION_NUMBER)).
    HostedModule(const ModuleFunctions& functions, std::wstring name);
    HostedModule(const ModuleLibrary& library, std::wstring name);
    HostedModule(const HostedModule&) = delete;
    HostedModule& operator=(const HostedModule&) = delete;
    ~HostedModule();

    // create, initialize and start, up to the first that fails.
    MODULE_STATUS launch(Initialization how = Initialization::OwnConnection);
    // stop if it was started, uninitialize if it was initialised, and destroy. Gives the first failure.
    MODULE_STATUS shutDown();

    MODULE_STATUS create();
    MODULE_STATUS initialize(Initialization how = Initialization::OwnConnection, const Properties& properties = {});
    // InitializeModuleV2 on a bus of the caller's.
    MODULE_STATUS initialize(MessageBusHandle bus, const MessageBusFunctions* busFunctions,
                             const Properties& properties = {});
    MODULE_STATUS start();
    MODULE_STATUS stop();
    MODULE_STATUS uninitialize();
    MODULE_STATUS destroy();

    // The status is DirectMessage's, which does not pass on what the module's callbacks return.
    MODULE_STATUS directMessage(const BusMessage& message);
    MODULE_STATUS directMessage(const std::wstring& name, const std::wstring& payload = {});

    // Null before create and after destroy.
    ModuleHandle* handle() const { return handle_; }

private:
    struct LentConnection {
        BusLibrary library;
        BusLibrary::Connection connection = library.open(ConnectionUser::Module);
    };

    template <typename Entry, typename... Bus>
    MODULE_STATUS initializeThrough(Entry entry, const Properties& properties, Bus... bus);

    const ModuleFunctions& functions_;
    std::wstring name_;
    ModuleHandle* handle_ = nullptr;
    std::unique_ptr<LentConnection> lent_;
    bool initialized_ = false;
    bool started_ = false;
};

} // namespace Standin
