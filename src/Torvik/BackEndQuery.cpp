// The look-up itself: the question to the web service, and what is made of its answer.
#include "DataGatherer/DataGatherer.h"
#include "Torvik/CultureSkuReply.h"
#include "Torvik/RegistryValues.h"
#include "Torvik/TorvikImpl.h"
#include "Torvik/TorvikLog.h"
#include "foundation/text/Convert.h"
#include "foundation/text/ProductKey.h"
#include "suite/registry/SuiteKeys.h"
#include "suite/restapi/PublicApiSettings.h"
#include "suite/restapi/RestAPICaller.h"

#include <new>

namespace Quenra {
namespace {

constexpr wchar_t kFunction[] = L"Quenra::TorvikImpl::getCultureFromBackEnd";

constexpr wchar_t kLookUpTarget[] = L"/lookup/Culturesku?Source=KVX&Clientip=127.0.0.1";
constexpr int32_t kStatusCodeOk = 200;

// Under SuiteKeys::kProduct. When it is there, it stands in for the service's reply.
constexpr wchar_t kStoredReplyValue[] = L"culture_lookup_in";
constexpr wchar_t kSkuValue[] = L"ocsku";

struct QueryParameter {
    const wchar_t* valueName;
    const wchar_t* queryKey;
};

constexpr QueryParameter kQueryParameters[] = {
    {L"culture", L"culture"},
    {kSkuValue, L"sku"},
    {L"lang", L"lang"},
    {L"lcid", L"lcid"},
};

// A value that memory ran short for is not absent: taking it for absent would repeat a finished look-up, overwrite the
// SKU, or record for good the answer to half a question. The pass ends as when any other step runs out of memory.
bool readLookUpValue(const wchar_t* keyPath, const wchar_t* valueName, std::wstring& value)
{
    const DWORD error = readRegText(keyPath, valueName, value);
    if (error == ERROR_OUTOFMEMORY)
        throw std::bad_alloc();
    return error == ERROR_SUCCESS;
}

// The UTF-8 bytes of the text, with all but RFC 3986's unreserved characters escaped.
std::wstring percentEncode(std::wstring_view text)
{
    constexpr std::string_view kUnreserved = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";

    std::wstring encoded;
    for (const char byte : Faltrix::ToNarrow(text, CP_UTF8)) {
        if (kUnreserved.find(byte) != std::string_view::npos)
            encoded += static_cast<wchar_t>(byte);
        else
            encoded += Faltrix::Format(L"%%%02X", static_cast<uint8_t>(byte));
    }
    return encoded;
}

void recordSkuIfMissing()
{
    if (std::wstring sku; readLookUpValue(SuiteKeys::kQueryParams, kSkuValue, sku))
        return;

    Quillet::DataGatherer gatherer(std::make_shared<Quillet::QvRegAPI>(), std::make_shared<Quillet::QvUtilAPI>());
    std::wstring sku;
    gatherer._getSubscriptionSKUData(sku);
    // A SKU that would be recorded damaged or not be read back is as good as none: the next look-ups would send it.
    if (sku.empty() || !canBeReadBack(kFunction, kSkuValue, sku))
        LOG(LOG_ERROR, kFunction, L"Failed to read sku from ZYLTA.ini file");
    else if (!writeRegValue(SuiteKeys::kQueryParams, kSkuValue, sku))
        LOG(LOG_ERROR, kFunction, L"Failed to update %s %s", SuiteKeys::kQueryParams, kSkuValue);
}

std::wstring lookUpUrl(const std::wstring& baseUrl)
{
    std::wstring url = baseUrl + kLookUpTarget;
    for (const auto& [valueName, queryKey] : kQueryParameters) {
        if (std::wstring value; readLookUpValue(SuiteKeys::kQueryParams, valueName, value))
            url += Faltrix::Format(L"&%s=%s", queryKey, percentEncode(value));
        else
            LOG(LOG_INFORMATION, kFunction, L"failed to read culture parameter %s", valueName);
    }
    return url;
}

// Nothing when there is no service to ask, or the look-up was stopped before it had a reply. A request that fails
// gives an empty text.
std::optional<std::wstring> fetchReply(const HttpStop::Ticket& ticket)
{
    if (std::wstring stored; readLookUpValue(SuiteKeys::kProduct, kStoredReplyValue, stored))
        return stored;

    const std::optional<std::wstring> baseUrl = PublicApiSettings::ReadBaseUrl();
    if (!baseUrl)
        return std::nullopt;

    const std::wstring url = lookUpUrl(*baseUrl);
    LOG(LOG_INFORMATION, kFunction, L"GET URL: %s ...", url);
    std::wstring reply = RestAPICallerGet::callRESTAPIGet(url, &ticket);
    // A reply that came whole before the stop still counts.
    if (reply.empty() && ticket.IsStopped()) {
        LOG(LOG_INFORMATION, kFunction, L"The look-up was stopped");
        return std::nullopt;
    }
    return reply;
}

// What the reply asks for, whether or not it asks for a change.
CultureChange changeIn(const CultureSkuReply& reply)
{
    const CultureInfo& info = reply.CultureInfo;
    return {info.Code, Faltrix::Format(L"%d", info.Lcid), info.Domain, info.Language, reply.SkuInfo.Sku};
}

// Nothing unless the text is a successful reply that names a culture, and all of it that would be recorded can be
// read back: a culture that can't would never end the look-ups, and each would publish the change again.
std::optional<CultureSkuReply> usableReply(const std::wstring& text)
{
    LOG(LOG_INFORMATION, kFunction, L"response = %s ...", Faltrix::BlankProductKey(text));

    CultureSkuReply reply;
    if (!reply.fromJson(text)) {
        LOG(LOG_ERROR, kFunction, L"failed to parse %s ", Faltrix::BlankProductKey(text));
        return std::nullopt;
    }
    if (reply.Status != L"Success" || reply.StatusCode != kStatusCodeOk) {
        LOG(LOG_ERROR, kFunction, L"query failed status = %s code = %d", Faltrix::BlankProductKey(reply.Status),
            reply.StatusCode);
        return std::nullopt;
    }
    if (reply.CultureInfo.Code.empty()) {
        LOG(LOG_ERROR, kFunction, L"Empty culture");
        return std::nullopt;
    }
    // The culture is recorded in any case, the rest only with a change.
    const CultureChange change = changeIn(reply);
    if (!(reply.SwapCultureSku ? canBeRecorded(change, kFunction)
                               : canBeReadBack(kFunction, L"culture", change.culture)))
        return std::nullopt;
    return reply;
}

} // namespace

std::optional<CultureChange> TorvikImpl::getCultureFromBackEnd(const HttpStop::Ticket& ticket)
{
    if (std::wstring culture; readLookUpValue(SuiteKeys::kProduct, kCultureLookUpValue, culture)) {
        LOG(LOG_INFORMATION, kFunction, L"Culture look up already performed");
        return std::nullopt;
    }

    recordSkuIfMissing();
    const std::optional<std::wstring> text = fetchReply(ticket);
    const std::optional<CultureSkuReply> reply = text ? usableReply(*text) : std::nullopt;
    if (!reply)
        return std::nullopt;

    // An answer ends the look-ups for good, whether or not it leads to a publication.
    const std::wstring& culture = reply->CultureInfo.Code;
    if (!writeRegValue(SuiteKeys::kProduct, kCultureLookUpValue, culture))
        LOG(LOG_INFORMATION, kFunction, L"update %s with %s", kCultureLookUpValue, culture);

    if (!reply->SwapCultureSku) {
        LOG(LOG_INFORMATION, kFunction, L"SwapCultureSku == false, ignore lookup results");
        return std::nullopt;
    }
    return changeIn(*reply);
}

} // namespace Quenra
