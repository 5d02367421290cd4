#include "suite/subdb/ProductSubscription.h"

#include "foundation/text/Text.h"
#include "foundation/trust/SuiteClassFactory.h"

using namespace Faltrix;

HRESULT CreateSubscriptionManager(ComPtr<IQvSubMgr>& manager)
{
    return QvCreateInstanceNoAuth(CLSID_QvSubMgr, nullptr, CLSCTX_ALL, IID_IQvSubMgr,
                                  reinterpret_cast<void**>(manager.ReleaseAndGetAddressOf()));
}

ProductSubscription::ProductSubscription(IQvSubMgr& manager, std::wstring_view productCode, Rules rules) : rules_(rules)
{
    failure_ = Open(manager, productCode);
}

ProductSubscription::Failure ProductSubscription::Open(IQvSubMgr& manager, std::wstring_view productCode)
{
    UniqueVariant status;
    result_ = manager.GetSubInfo(MakeBstr(productCode).get(), 0, status.put(), object_.GetAddressOf());
    status_ = ReadStatus(status.get());
    if (FAILED(result_) || !object_ || status_ != kSubscriptionStatusOk)
        return Failure::GetSubInfo;

    result_ = object_->QueryInterface(IID_IQvSubInfo, reinterpret_cast<void**>(info_.GetAddressOf()));
    return SUCCEEDED(result_) && info_ ? Failure::None : Failure::QueryInterface;
}

SubscriptionProperty ProductSubscription::GetProperty(std::wstring_view name) const
{
    SubscriptionProperty property;
    if (failure_ != Failure::None)
        return property;

    UniqueVariant status;
    UniqueVariant value;
    property.result = info_->GetProperty(MakeBstr(name).get(), status.put(), value.put());
    property.status = ReadStatus(status.get());

    const bool succeeded = rules_ == Rules::DatabaseClient ? property.result == S_OK : SUCCEEDED(property.result);
    if (succeeded && property.status == kSubscriptionStatusOk && value->vt == VT_BSTR)
        property.text = OrEmpty(value->bstrVal);
    return property;
}

LONG ProductSubscription::ReadStatus(const VARIANT& status) const noexcept
{
    if (rules_ == Rules::Modules || status.vt == VT_I4 || status.vt == VT_UI4)
        return status.lVal;

    UniqueVariant number;
    return SUCCEEDED(VariantChangeType(number.put(), const_cast<VARIANT*>(&status), 0, VT_UI4)) ? number->lVal : 0;
}
