#include "tests/system/fuzz/ReferenceJson.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <functional>
#include <utility>

namespace Testing::Reference {
namespace {

using Type = Json::Type;

constexpr int kMaxDepth = 256;
constexpr size_t kMaxExponentDigits = 8;
constexpr double kMaxExponent = 308;

constexpr std::wstring_view kEscapeLetters = L"\"\\bfnrt/";
constexpr std::wstring_view kEscapedUnits = L"\"\\\b\f\n\r\t/";

struct SyntaxError {};

void Require(bool condition)
{
    if (!condition)
        throw SyntaxError();
}

double NumberIn(std::wstring_view digits)
{
    return std::wcstod(std::wstring(digits).c_str(), nullptr);
}

class Parser {
public:
    explicit Parser(std::wstring_view text) : rest_(text) {}

    Json document()
    {
        Json root = value(0);
        Require(rest_.find_first_not_of(L'\0') == rest_.npos);
        return root;
    }

private:
    bool take(std::wstring_view expected)
    {
        const bool found = rest_.starts_with(expected);
        rest_.remove_prefix(found ? expected.size() : 0);
        return found;
    }

    std::wstring_view takeAll(std::wstring_view units, size_t most = SIZE_MAX)
    {
        const std::wstring_view run = rest_.substr(0, std::min(rest_.find_first_not_of(units), most));
        rest_.remove_prefix(run.size());
        return run;
    }

    wchar_t takeOne()
    {
        Require(!rest_.empty());
        return std::exchange(rest_, rest_.substr(1)).front();
    }

    void skipBlanks() { takeAll(L" \t\r\n"); }

    std::wstring_view digits()
    {
        const std::wstring_view run = takeAll(L"0123456789");
        Require(!run.empty());
        return run;
    }

    Json value(int depth)
    {
        Json json;
        skipBlanks();
        if (take(L"{"))
            json = container(Type::Object, L"}", depth + 1);
        else if (take(L"["))
            json = container(Type::Array, L"]", depth + 1);
        else if (take(L"\""))
            json = string();
        else if (take(L"true"))
            json.type = Type::True;
        else if (take(L"false") || take(L"null"))
            json.type = Type::Other;
        else
            json = number();
        skipBlanks();
        return json;
    }

    Json container(Type type, std::wstring_view closer, int depth)
    {
        Require(depth <= kMaxDepth);
        Json json;
        json.type = type;
        skipBlanks();
        if (take(closer))
            return json;
        do {
            const Json first = value(depth);
            if (type == Type::Object) {
                Require(first.type == Type::String && take(L":"));
                json.members.emplace_back(first.string, value(depth));
            }
        } while (take(L","));
        Require(take(closer));
        return json;
    }

    Json string()
    {
        Json json;
        json.type = Type::String;
        for (wchar_t unit; (unit = takeOne()) != L'"';) {
            Require(unit >= L' ');
            if (unit == L'\\')
                json.string += escape();
            else
                json.string += unit;
        }
        return json;
    }

    // An escaped high surrogate needs its partner; a low one passes alone.
    std::wstring escape()
    {
        if (!take(L"u")) {
            const size_t letter = kEscapeLetters.find(takeOne());
            Require(letter != kEscapeLetters.npos);
            return {kEscapedUnits[letter]};
        }
        std::wstring units{hexUnit()};
        if ((units[0] & 0xFC00) == 0xD800) {
            Require(take(L"\\u"));
            units += hexUnit();
            Require((units[1] & 0xFC00) == 0xDC00);
        }
        return units;
    }

    wchar_t hexUnit()
    {
        const std::wstring hex(takeAll(L"0123456789abcdefABCDEF", 4));
        Require(hex.size() == 4);
        return static_cast<wchar_t>(std::stoul(hex, nullptr, 16));
    }

    Json number()
    {
        const double sign = take(L"-") ? -1 : 1;
        const double whole = sign * NumberIn(take(L"0") ? L"0" : digits());
        const size_t decimals = take(L".") ? digits().size() : 0;
        const bool scaled = take(L"e") || take(L"E");
        if (scaled) {
            const bool shrinks = !take(L"+") && take(L"-");
            const std::wstring_view exponent = digits();
            Require(exponent.size() <= kMaxExponentDigits &&
                    (shrinks || NumberIn(exponent) <= kMaxExponent + decimals));
        }
        Require(std::isfinite(whole));

        Json json;
        json.type = decimals == 0 && !scaled && whole >= INT32_MIN && whole <= INT32_MAX ? Type::Integer : Type::Other;
        json.integer = json.type == Type::Integer ? static_cast<int32_t>(whole) : 0;
        return json;
    }

    std::wstring_view rest_;
};

template <typename Clean>
std::optional<Members> CleanedStringMembers(std::wstring_view text, Clean clean)
{
    const std::optional<Json> root = Parse(text);
    if (!root || root->type != Type::Object)
        return std::nullopt;
    Members members;
    for (const auto& [name, value] : root->members) {
        if (value.type != Type::String)
            return std::nullopt;
        members[clean(name)] = clean(value.string);
    }
    return members;
}

} // namespace

const Json& Json::operator[](std::wstring_view name) const
{
    static const Json absent;
    const auto member = std::ranges::find(members, name, [](const auto& m) { return std::wstring_view(m.first); });
    return member == members.end() ? absent : member->second;
}

std::optional<std::wstring> Json::text() const
{
    return type == Type::String ? std::optional(CutAtNul(string)) : std::nullopt;
}

std::optional<Json> Parse(std::wstring_view text)
try {
    return Parser(text).document();
} catch (const SyntaxError&) {
    return std::nullopt;
}

std::optional<Members> StringMembers(std::wstring_view text)
{
    return CleanedStringMembers(text, std::identity());
}

std::optional<Members> ReadFlat(std::wstring_view text)
{
    const Texts pieces = text.size() < 3 ? Texts() : Split(text.substr(1, text.size() - 2), L',');
    if (pieces.empty())
        return std::nullopt;
    Members members;
    for (const std::wstring& piece : pieces) {
        Texts parts = Split(piece, L':');
        for (std::wstring& part : parts)
            std::erase(part, L'"');
        if (parts.size() >= 2)
            members[Trimmed(parts[0])] = Trimmed(parts[1]);
    }
    return members;
}

std::optional<Members> ReadRecord(std::wstring_view text)
{
    const auto whole = CleanedStringMembers(text, [](const std::wstring& string) { return Trimmed(CutAtNul(string)); });
    return whole && !whole->empty() ? whole : ReadFlat(text);
}

std::wstring Quoted(std::wstring_view text)
{
    constexpr wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring quoted = L"\"";
    for (const wchar_t unit : text) {
        if (unit >= L' ' && unit != L'"' && unit != L'\\')
            quoted += unit;
        else if (const size_t letter = kEscapedUnits.find(unit); letter != kEscapedUnits.npos)
            quoted += {L'\\', kEscapeLetters[letter]};
        else
            quoted += {L'\\', L'u', L'0', L'0', kHex[unit / 16], kHex[unit % 16]};
    }
    return quoted + L'"';
}

std::wstring CutAtNul(std::wstring_view text)
{
    return std::wstring(text.substr(0, text.find(L'\0')));
}

std::wstring Trimmed(std::wstring_view text)
{
    const auto isText = [](wchar_t unit) { return !std::iswspace(unit); };
    const auto first = std::ranges::find_if(text, isText);
    return {first, std::find_if(text.rbegin(), std::reverse_iterator(first), isText).base()};
}

Texts Split(std::wstring_view text, wchar_t separator)
{
    Texts pieces;
    for (size_t at = 0; (at = text.find_first_not_of(separator, at)) != text.npos; at += pieces.back().size())
        pieces.emplace_back(text.substr(at, text.find(separator, at) - at));
    return pieces;
}

} // namespace Testing::Reference
