// Finds the hives through which a partner's build overrides the suite's settings, and their resource DLLs. An object
// is made for one piece of work, on one thread.
#pragma once

#include "foundation/win/Locks.h"
#include "suite/partner/QvResDllCache.h"
#include "suite/registry/QvRegistryOverride.h"

class QvPartnerCustomizationBase {
public:
    virtual ~QvPartnerCustomizationBase() = default;

    // Builds the chain anew: the suite's settings, the active package's, the plug-ins' and the overrides'. What is
    // missing is logged and passed over; only a hive that cannot be stored is a failure.
    HRESULT Initialize();

protected:
    static constexpr wchar_t kLogSource[] = L"QvPartnerCustomizationCommon";

    QvRegistryOverride hives_;
    QvResDllCache resourceDlls_;

private:
    HRESULT AddSuiteHives();
    std::wstring RecordDefaultDll();
    // S_FALSE for an incomplete plug-in.
    HRESULT AddPlugin(const std::wstring& path);
    HRESULT AddOverride(const std::wstring& path, const std::wstring& defaultDll);
    HRESULT AddPartnerHive(const std::wstring& path, DWORD priority);

    Faltrix::CriticalSection lock_;
};
