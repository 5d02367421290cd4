#include "Selmar/SelmarImpl.h"

#include "Selmar/Console.h"
#include "Selmar/CultureMapUpdate.h"
#include "Selmar/SubDbCulture.h"
#include "Selmar/UpdateUtility.h"
#include "foundation/logging/Log.h"
#include "foundation/text/ProductKey.h"
#include "foundation/text/Text.h"
#include "framework/json/Json.h"
#include "suite/messages/SuiteMessages.h"
#include "suite/registry/SecureRegistry.h"

namespace Quenra {
namespace {

using namespace Faltrix;
using namespace SuiteMessages;

constexpr wchar_t kLogSource[] = L"SelmarImpl";

constexpr wchar_t kSuiteKey[] = LR"(software\velcor\kvx)";
constexpr wchar_t kForceValue[] = L"culture_sync_force";
constexpr wchar_t kQueryParamsKey[] = LR"(software\velcor\kvx\appinfo\substitute\queryparams)";
constexpr wchar_t kCultureValue[] = L"culture";
constexpr wchar_t kSkuValue[] = L"ocsku";

struct PayloadMember {
    CultureField field;
    FormatFor<std::wstring> missing;
};

constexpr PayloadMember kCultureMember = {{L"applang", &CultureRecord::culture}, L"no culture in %s"};
constexpr PayloadMember kOtherMembers[] = {
    {{L"lcid", &CultureRecord::lcid}, L"no lcid in %s"},
    {{L"domain", &CultureRecord::domain}, L"no domain in %s"},
    {{L"lang", &CultureRecord::lang}, L"no lang in %s"},
    {{L"ocsku", &CultureRecord::sku}, L"no sku in %s"},
};

bool readMember(const Json::Value& root, const std::wstring& payload, const PayloadMember& member,
                CultureRecord& record)
{
    std::wstring text;
    switch (Json::readString(root, member.field.name, text)) {
    case Json::Lookup::Found:
        record.*member.field.value = UpToNul(text);
        return true;
    case Json::Lookup::Absent:
        printLine(L"can't find %s property", member.field.name);
        break;
    case Json::Lookup::WrongType:
        printLine(L"wrong type of %s property", member.field.name);
        break;
    }
    printLine(member.missing, BlankProductKey(payload));
    return false;
}

bool skuIsWritten(const CultureRecord& record)
{
    return record.sku.size() > 1;
}

// The culture is compared with the stored one, so one that the store would keep damaged (changed by the code page) or
// not give back (too long for the read) would never equal the next update's: each would be a change all over again,
// and the one after it could not even be compared. It stops the whole change.
bool cultureCanBeStored(const std::wstring& culture)
{
    switch (SecureRegFitOfText(culture)) {
    case SecureRegTextFit::Whole:
        return true;
    case SecureRegTextFit::TooLong:
        printLine(L"value too long no change in culture");
        break;
    case SecureRegTextFit::OutsideCodePage:
        printLine(L"value not representable in code page no change in culture");
        break;
    }
    return false;
}

// Whether the flag was set. It works once: reading it resets it.
bool takeForceFlag()
{
    DWORD type = REG_DWORD;
    DWORD flag = 0;
    DWORD size = sizeof(flag);
    if (const DWORD error =
            SecureRegReadValue(HKEY_LOCAL_MACHINE, kSuiteKey, kForceValue, &type, &flag, &size, kSecureRegPlain)) {
        printLine(L"Failed on reading %s from registry hr = %x ", kForceValue, error);
        return false;
    }

    constexpr DWORD kCleared = 0;
    if (const DWORD error =
            SecureRegWriteValue(HKEY_LOCAL_MACHINE, kSuiteKey, kForceValue, type, &kCleared, size, kSecureRegPlain))
        printLine(L"Failed on wtriting to %s registry hr = %x ", kForceValue, error);
    return flag == 1;
}

bool writeQueryParam(const wchar_t* name, const std::wstring& text, FormatFor<DWORD> failed)
{
    if (const DWORD error = SecureRegWriteText(HKEY_LOCAL_MACHINE, kQueryParamsKey, name, text)) {
        printLine(failed, error);
        return false;
    }
    printLine(L"updated %s\\%s", kQueryParamsKey, name);
    return true;
}

} // namespace

MODULE_STATUS SelmarImpl::initialize()
{
    LOG(LOG_NORMAL, L"Quenra::SelmarImpl::initialize", L"Initializing module");
    const MODULE_STATUS status = subscribe(kSubscriptionUpdated, [this](const std::shared_ptr<Message>& message) {
        return onSubscriptionUpdated(*message);
    });
    if (status != MODULE_STATUS_SUCCESS)
        printLine(L"BaseModule::subscribe Core.Subscription.SubscriptionUpdated. Error: 0x%08X", status);
    return status;
}

MODULE_STATUS SelmarImpl::start()
{
    LOG(LOG_NORMAL, L"Quenra::SelmarImpl::start", L"Start module");
    if (CultureRecord record; readCultureFromSubDb(record))
        doHandleSubscriptionChanged(record);
    return MODULE_STATUS_SUCCESS;
}

MODULE_STATUS SelmarImpl::onSubscriptionUpdated(const Message& message)
{
    const std::wstring& payload = message.getPayload();
    if (payload.empty()) {
        printLine(L"empty payload no change in culture");
        return MODULE_STATUS_SUCCESS;
    }

    Json::Document document;
    if (!Json::parse(payload, document)) {
        printLine(L"failed to parse %s", BlankProductKey(payload));
        return MODULE_STATUS_UNSUCCESSFUL;
    }

    CultureRecord record;
    if (!readMember(document, payload, kCultureMember, record))
        return MODULE_STATUS_SUCCESS;

    bool complete = true;
    for (const PayloadMember& member : kOtherMembers)
        complete &= readMember(document, payload, member, record);

    // The database replaces the payload's culture too, so that the four values belong together.
    if (!complete && !readCultureFromSubDb(record)) {
        printLine(L"can't read missing parameters form database");
        return MODULE_STATUS_SUCCESS;
    }
    return doHandleSubscriptionChanged(record);
}

MODULE_STATUS SelmarImpl::doHandleSubscriptionChanged(const CultureRecord& record)
{
    printLine(L"doHandleSubscriptionChanged %s ...", record.culture);

    // An empty culture would erase the installed one; checked first, so that the force flag is kept for a real one.
    if (record.culture.empty()) {
        printLine(L"empty culture no change in culture");
        return MODULE_STATUS_SUCCESS;
    }
    if (!cultureCanBeStored(record.culture))
        return MODULE_STATUS_UNSUCCESSFUL;

    if (!takeForceFlag()) {
        std::wstring stored;
        if (const DWORD error = SecureRegReadText(HKEY_LOCAL_MACHINE, kQueryParamsKey, kCultureValue, stored)) {
            printLine(L"Failed on reading culture from registry hr = %x ", error);
            return MODULE_STATUS_UNSUCCESSFUL;
        }
        if (ToLowerAscii(stored) == ToLowerAscii(record.culture)) {
            printLine(L"No change in culture");
            return MODULE_STATUS_SUCCESS;
        }
    }

    if (!writeQueryParam(kCultureValue, record.culture, L"Failed on writing culture to registry hr = %x "))
        return MODULE_STATUS_UNSUCCESSFUL;
    // Its readers would take a damaged SKU for the right one. Nothing here reads it back, and they take one that is too
    // long for them as absent.
    if (skuIsWritten(record)) {
        if (!SecureRegCanHoldText(record.sku))
            printLine(L"ocsku value not representable in code page not written");
        else if (!writeQueryParam(kSkuValue, record.sku, L"Failed on writing ocsku to registry hr = %x "))
            return MODULE_STATUS_UNSUCCESSFUL;
    }

    updateCultureSettings(record);
    launchUpdateUtility(record.culture);
    announce(record.culture);
    return MODULE_STATUS_SUCCESS;
}

void SelmarImpl::announce(const std::wstring& culture)
{
    const std::wstring payload = L"{\"culture\":" + Json::quote(culture) + L'}';
    if (const MODULE_STATUS status = publish(createMessage(kEnroll, getModuleName(), payload)))
        printLine(L"Subscription Event Handler failed to publish Core.TaviEnrollment.Enroll, error: %d", status);
    if (publish(createMessage(kCultureChanged, getModuleName(), payload)) != MODULE_STATUS_SUCCESS)
        printLine(L"failed to publish: %s", kCultureChanged);
}

} // namespace Quenra
