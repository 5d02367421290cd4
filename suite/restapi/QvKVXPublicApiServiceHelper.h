// The public-API helper of the main product, which also knows the machine's hardware and software identifiers. Like its
// base it serves one request on one thread.
#pragma once

#include "suite/restapi/QvPublicApiServiceHelper.h"

class CQvKVXPublicApiServiceHelper : public CQvPublicApiServiceHelper {
public:
    using CQvPublicApiServiceHelper::CQvPublicApiServiceHelper;

    // True only with both the identifiers and the host's identity.
    bool InitializeIdentity() noexcept override;
    bool IsDataEmitEnabled() const noexcept override;

    bool InitializeHardwareIdSoftwareId() noexcept;

    const std::wstring& hardwareId() const noexcept { return hardwareId_; }
    const std::wstring& softwareId() const noexcept { return softwareId_; }

private:
    std::wstring hardwareId_;
    std::wstring softwareId_;
    bool identifiersKnown_ = false;
};
