// Puts the stand-in Tarnel.dll where modules look for it, and keeps it loaded. A failure throws std::runtime_error.
#pragma once

#include "foundation/win/Handles.h"
#include "standins/tarnel/TarnelControl.h"

#include <memory>
#include <string>

namespace Standin {

// Copies the signed Tarnel.dll next to the program without loading it, and returns its path. A module then has to
// validate the file itself, whereas it takes a loaded copy as it is.
std::wstring InstallBusLibrary();

class BusLibrary {
public:
    // get() is the MessageBusHandle. It must be closed before the library goes.
    using Connection = std::unique_ptr<void, MODULE_STATUS (*)(MessageBusHandle)>;

    // Takes the copy that is loaded already, or installs one and loads it.
    BusLibrary();

    Connection open(ConnectionUser user) const;

    const MessageBusFunctions& functions() const { return *control_->functions; }
    const TarnelControl& control() const { return *control_; }

private:
    Faltrix::UniqueModule module_;
    const TarnelControl* control_;
};

} // namespace Standin
