// Something that calls the module back on threads of its own, such as its settings client, and can be told to stop.
// A module's factory registers it in the module's container, where BaseModule::endCallbacks finds it.
#pragma once

namespace Quenra {

class CallbackSource {
public:
    // Ends the callbacks to come and waits for those that are running. Afterwards nothing of it calls the module.
    virtual void endCallbacks() noexcept = 0;

protected:
    ~CallbackSource() = default;
};

} // namespace Quenra
