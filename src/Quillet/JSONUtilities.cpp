#include "Quillet/JSONUtilities.h"

#include "foundation/etwlogging/Log.h"
#include "foundation/text/ProductKey.h"
#include "foundation/text/Text.h"
#include "framework/json/Json.h"

#include <algorithm>
#include <cwctype>

namespace Quillet {
namespace {

using namespace Faltrix;
namespace Json = Quenra::Json;

constexpr wchar_t kLogSource[] = L"Quillet/JSONUtilities";

// White space as the C run-time has it, which is more than that of ASCII.
std::wstring Trimmed(std::wstring_view text)
{
    while (!text.empty() && std::iswspace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && std::iswspace(text.back()))
        text.remove_suffix(1);
    return std::wstring(text);
}

std::wstring Unquoted(std::wstring& text)
{
    std::erase(text, L'"');
    return Trimmed(text);
}

// The writer stops at a NUL, so what stands behind one must not make a value count as filled.
std::wstring TrimmedText(const Json::Value& string)
{
    return Trimmed(UpToNul(Json::textOf(string)));
}

bool IsObjectOfStrings(const Json::Value& value)
{
    const auto isString = [](const auto& member) { return member.value.IsString(); };
    return value.IsObject() && !value.ObjectEmpty() && std::all_of(value.MemberBegin(), value.MemberEnd(), isString);
}

} // namespace

bool ParsePlaneJsonToMap(const std::wstring& json, FlatMap& out)
{
    const std::wstring_view inside = json.size() > 2 ? std::wstring_view(json).substr(1, json.size() - 2) : L"";
    const std::vector<std::wstring> pieces = SplitString(inside, L',', true);
    if (pieces.empty()) {
        LOG(LOG_NORMAL, L"Quillet::ParsePlaneJsonToMap", L"Empty json, returning.");
        return false;
    }

    out.reserve(out.size() + pieces.size());
    for (const std::wstring& piece : pieces) {
        std::vector<std::wstring> parts = SplitString(piece, L':', true);
        if (parts.size() >= 2)
            out.insert_or_assign(Unquoted(parts[0]), Unquoted(parts[1]));
    }
    return true;
}

bool ParseStringObject(const std::wstring& json, FlatMap& out)
{
    Json::Document document;
    if (!Json::parse(json, document) || !IsObjectOfStrings(document))
        return false;

    out.reserve(out.size() + document.MemberCount());
    for (auto member = document.MemberBegin(); member != document.MemberEnd(); ++member)
        out.insert_or_assign(TrimmedText(member->name), TrimmedText(member->value));
    return true;
}

bool ReadFlatJson(const std::wstring& json, FlatMap& out)
{
    return ParseStringObject(json, out) || ParsePlaneJsonToMap(json, out);
}

std::wstring WriteFlatJson(const FlatMap& data)
{
    Json::Document document(rapidjson::kObjectType);
    Json::Allocator& allocator = document.GetAllocator();
    for (const auto& [name, value] : data) {
        Json::addMember(document, Json::makeString(UpToNul(name), allocator),
                        Json::makeString(UpToNul(value), allocator), allocator);
    }
    return Json::write(document);
}

std::wstring BuildPlaneJson(const FlatMap& data)
{
    std::wstring json = WriteFlatJson(data);
    LOG(LOG_NORMAL, L"Quillet::BuildPlaneJson", L"Json for output: %s", BlankProductKey(json));
    return json;
}

} // namespace Quillet
