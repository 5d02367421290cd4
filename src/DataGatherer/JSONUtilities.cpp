#include "DataGatherer/JSONUtilities.h"

#include "foundation/logging/Log.h"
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

// The same as erasing every quotation mark and trimming what is left, with one copy: the marks and white space at
// either end go together.
std::wstring Unquoted(std::wstring_view text)
{
    const auto isLoose = [](wchar_t unit) { return unit == L'"' || std::iswspace(unit); };
    while (!text.empty() && isLoose(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isLoose(text.back()))
        text.remove_suffix(1);
    std::wstring result(text);
    std::erase(result, L'"');
    return result;
}

// Takes the next piece of the text as SplitString cuts it, empty pieces dropped, without a copy of it: a payload can
// be large. Empty when no piece is left.
std::wstring_view TakePiece(std::wstring_view& rest, wchar_t separator)
{
    const size_t start = std::min(rest.find_first_not_of(separator), rest.size());
    const size_t end = std::min(rest.find(separator, start), rest.size());
    const std::wstring_view piece = rest.substr(start, end - start);
    rest.remove_prefix(end);
    return piece;
}

Json::Value ReferTo(const std::wstring& text)
{
    const std::wstring_view whole = UpToNul(text);
    return Json::Value(rapidjson::StringRef(whole.data(), static_cast<rapidjson::SizeType>(whole.size())));
}

// The members refer to the text of the map, which has to outlive the document: a record can be large.
Json::Document FlatDocument(const FlatMap& data)
{
    Json::Document document(rapidjson::kObjectType);
    Json::Allocator& allocator = document.GetAllocator();
    for (const auto& [name, value] : data)
        Json::addMember(document, ReferTo(name), ReferTo(value), allocator);
    return document;
}

// The writer stops at a NUL, so what stands behind one must not make a value count as filled.
std::wstring TrimmedText(const Json::Value& string)
{
    return KeptText(Json::textOf(string));
}

bool IsObjectOfStrings(const Json::Value& value)
{
    const auto isString = [](const auto& member) { return member.value.IsString(); };
    return value.IsObject() && !value.ObjectEmpty() && std::all_of(value.MemberBegin(), value.MemberEnd(), isString);
}

} // namespace

std::wstring KeptText(std::wstring_view text)
{
    return Trimmed(UpToNul(text));
}

bool ParsePlaneJsonToMap(const std::wstring& json, FlatMap& out)
{
    const std::wstring_view inside = json.size() > 2 ? std::wstring_view(json).substr(1, json.size() - 2) : L"";
    size_t pieces = 0;
    for (std::wstring_view rest = inside; !TakePiece(rest, L',').empty();)
        ++pieces;
    if (pieces == 0) {
        LOG(LOG_NORMAL, L"Quillet::ParsePlaneJsonToMap", L"Empty json, returning.");
        return false;
    }

    out.reserve(out.size() + pieces);
    std::wstring_view rest = inside;
    for (std::wstring_view piece; !(piece = TakePiece(rest, L',')).empty();) {
        const std::wstring_view name = TakePiece(piece, L':');
        if (const std::wstring_view value = TakePiece(piece, L':'); !value.empty())
            out.insert_or_assign(Unquoted(name), Unquoted(value));
    }
    return true;
}

bool ReadStringObject(const std::wstring& json, Json::Document& document)
{
    return Json::parse(json, document) && IsObjectOfStrings(document);
}

bool ParseStringObject(const std::wstring& json, FlatMap& out)
{
    Json::Document document;
    if (!ReadStringObject(json, document))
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
    return Json::write(FlatDocument(data));
}

size_t FlatJsonLength(const FlatMap& data)
{
    return Json::writtenLength(FlatDocument(data));
}

std::wstring BuildPlaneJson(const FlatMap& data)
{
    std::wstring json = WriteFlatJson(data);
    LOG(LOG_NORMAL, L"Quillet::BuildPlaneJson", L"Json for output: %s", BlankProductKey(json));
    return json;
}

} // namespace Quillet
