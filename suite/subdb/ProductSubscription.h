// One product's entry in the subscription manager, and the one way its properties are read. It lives on the stack of a
// thread that is in a COM apartment, for less time than the manager. It logs nothing: each caller words a failure in
// its own way, from the outcome that it is given.
#pragma once

#include "foundation/win/Com.h"
#include "suite/subdb/QvSubMgr.h"

#include <optional>
#include <string>

// QvCreateInstanceNoAuth for the manager. As there, a success may still leave `manager` null.
HRESULT CreateSubscriptionManager(Faltrix::ComPtr<IQvSubMgr>& manager);

struct SubscriptionProperty {
    // Up to its first NUL. Nothing when the property was not found or is not a string.
    std::optional<std::wstring> text;
    HRESULT result = E_FAIL;
    LONG status = 0;
};

class ProductSubscription {
public:
    enum class Rules {
        // Any successful HRESULT will do, and a status is read as the 32-bit integer that it is meant to be.
        Modules,
        // GetProperty must return S_OK itself, and a status of another type is converted.
        DatabaseClient,
    };

    enum class Failure { None, GetSubInfo, QueryInterface };

    ProductSubscription(IQvSubMgr& manager, std::wstring_view productCode, Rules rules = Rules::Modules);

    // The step at which the entry could not be opened, the HRESULT of that step, and the status from GetSubInfo.
    Failure failure() const noexcept { return failure_; }
    HRESULT result() const noexcept { return result_; }
    LONG status() const noexcept { return status_; }

    // Finds nothing in an entry that could not be opened.
    SubscriptionProperty GetProperty(std::wstring_view name) const;

private:
    Failure Open(IQvSubMgr& manager, std::wstring_view productCode);
    LONG ReadStatus(const VARIANT& status) const noexcept;

    Rules rules_;
    Faltrix::ComPtr<IUnknown> object_;
    Faltrix::ComPtr<IQvSubInfo> info_;
    HRESULT result_ = E_FAIL;
    LONG status_ = 0;
    Failure failure_ = Failure::None;
};
