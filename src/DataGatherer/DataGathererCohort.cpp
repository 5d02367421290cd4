// The cohort of the installation, from the platform's cache. The entry is a JSON object whose member "old" or "new"
// holds, as a string, another object with the cohort's "id" and "name".
#include "DataGatherer/DataGatherer.h"

#include "DataGatherer/JSONUtilities.h"
#include "foundation/logging/Log.h"
#include "foundation/text/ProductKey.h"
#include "foundation/text/Text.h"
#include "framework/json/Json.h"
#include "suite/platform/TaviGenericCacheObjectAPI.h"

namespace Quillet {
namespace {

using namespace Faltrix;
namespace Json = Quenra::Json;

constexpr wchar_t kParserLogSource[] = L"Quillet/JSONParserUtility";
constexpr wchar_t kCohortEntry[] = L"Tavi_Cohort_V1";

const Json::Value* FindCohortMember(const Json::Value& entry)
{
    if (!entry.IsObject())
        return nullptr;

    for (const wchar_t* name : {L"old", L"new"}) {
        if (const Json::Value* const member = Json::findMember(entry, name))
            return member;
        LOG_FROM(kParserLogSource, LOG_ERROR, L"Quillet::JSONParserUtility::findDocumentField",
                 L"JSON Message improperly formatted: No \"%s\" field detected. ", name);
    }
    return nullptr;
}

} // namespace

bool DataGatherer::_getCohortData(std::wstring& cohortId, std::wstring& cohortName)
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_getCohortData";

    const auto cache = std::make_shared<TaviGenericCacheObjectAPI>();
    if (const HRESULT result = cache->Initialize(); FAILED(result)) {
        LOG(LOG_ERROR, kFunction, L"Failed to initialize TaviGenericCacheObjectAPI, error code: 0x%08X", result);
        return false;
    }

    UniqueBstr entry;
    const HRESULT result = cache->GetData(MakeBstr(ContextStoreId).get(), MakeBstr(kCohortEntry).get(), entry.put());
    if (FAILED(result)) {
        LOG(LOG_ERROR, kFunction, L"GetData failed with result 0x%08X", result);
        return false;
    }

    const std::wstring text = OrEmpty(entry.get());
    LOG(LOG_NORMAL, kFunction, L"svc data returned from Get Data: %s, we will try to parse it", BlankProductKey(text));
    if (!_parseCohortData(text, cohortId, cohortName)) {
        LOG(LOG_ERROR, kFunction, L"Failed to parse svc data responce for cohort.");
        return false;
    }
    return true;
}

bool DataGatherer::_parseCohortData(const std::wstring& text, std::wstring& cohortId, std::wstring& cohortName)
{
    constexpr wchar_t kFunction[] = L"Quillet::DataGatherer::_parseCohortData";

    Json::Document entry;
    if (!Json::parse(text, entry)) {
        LOG_FROM(kParserLogSource, LOG_ERROR, L"Quillet::JSONParserUtility::InitJsonDocument",
                 L"Unable to parse JSON message");
        return false;
    }

    const Json::Value* const member = FindCohortMember(entry);
    if (!member) {
        LOG(LOG_ERROR, kFunction,
            L"Cohort data is not properly formatted: Documengt is not aa object or couldnot find fields new/old.");
        return false;
    }
    if (!member->IsString() || Json::textOf(*member).empty()) {
        LOG(LOG_ERROR, kFunction,
            L"Cohort data is not properly formatted: it is not a string or string is empty, nothing to parse, returning.");
        return false;
    }

    FlatMap cohort;
    // Not the cutting reader alone, so that a name such as "Spring, 10:30" stays whole.
    if (!ReadFlatJson(std::wstring(Json::textOf(*member)), cohort)) {
        LOG(LOG_ERROR, kFunction, L"Failed to parse out cohort data.");
        return false;
    }
    cohortId = cohort[L"id"];
    cohortName = cohort[L"name"];
    return true;
}

} // namespace Quillet
