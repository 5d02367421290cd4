#include "framework/json/Json.h"

#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace Quenra::Json {
namespace {

constexpr int kMaxExponentDigits = 8;

// The position of the quotation mark that closes the string opened at `at`, or the end of the text.
size_t endOfString(std::wstring_view text, size_t at)
{
    for (++at; at < text.size() && text[at] != L'"'; ++at) {
        if (text[at] == L'\\')
            ++at;
    }
    return at;
}

bool isOverlongExponent(std::wstring_view exponent)
{
    if (exponent.starts_with(L'-') || exponent.starts_with(L'+'))
        exponent.remove_prefix(1);
    exponent = exponent.substr(0, kMaxExponentDigits + 1);
    return exponent.size() > kMaxExponentDigits && exponent.find_first_not_of(L"0123456789") == exponent.npos;
}

// RapidJSON recurses for each level of nesting, and an exponent near the limit of an int sends it outside its table of
// powers. It stops at the first syntax error, so this scan has to agree with it only up to there.
bool isSafeToParse(std::wstring_view text)
{
    ptrdiff_t depth = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        switch (text[at]) {
        case L'"':
            at = endOfString(text, at);
            break;
        case L'[':
        case L'{':
            if (++depth > kMaxDepth)
                return false;
            break;
        case L']':
        case L'}':
            --depth;
            break;
        case L'e':
        case L'E':
            if (isOverlongExponent(text.substr(at + 1)))
                return false;
            break;
        }
    }
    return true;
}

// RapidJSON takes the first NUL for the end.
bool hasTextAfterNul(std::wstring_view text)
{
    return text.find_first_not_of(L'\0', text.find(L'\0')) != text.npos;
}

// RapidJSON asserts on the null pointer of an empty view.
Value::StringRefType referTo(std::wstring_view text)
{
    return {text.empty() ? L"" : text.data(), static_cast<rapidjson::SizeType>(text.size())};
}

struct TextStream {
    using Ch = wchar_t;

    void Put(wchar_t unit) { text.push_back(unit); }
    void Flush() {}

    std::wstring text;
};

struct CountingStream {
    using Ch = wchar_t;

    void Put(wchar_t) { ++length; }
    void Flush() {}

    size_t length = 0;
};

template <typename Stream>
class CompactWriter : public rapidjson::Writer<Stream, internal::Utf16, internal::Utf16, internal::ThrowingHeap> {
    using Writer = rapidjson::Writer<Stream, internal::Utf16, internal::Utf16, internal::ThrowingHeap>;

public:
    using Writer::Writer;

    // The base class gives up on a number that is not finite, and leaves half a document.
    bool Double(double number)
    {
        if (!std::isfinite(number))
            return Writer::Null();
        return Writer::Double(number == 0 ? 0.0 : number);
    }
};

} // namespace

void* internal::ThrowingHeap::Malloc(size_t size)
{
    return size ? ::operator new(size) : nullptr;
}

void* internal::ThrowingHeap::Realloc(void* block, size_t oldSize, size_t newSize)
{
    void* const grown = Malloc(newSize);
    if (block && grown)
        std::memcpy(grown, block, std::min(oldSize, newSize));
    Free(block);
    return grown;
}

void internal::ThrowingHeap::Free(void* block) noexcept
{
    ::operator delete(block);
}

bool parse(const std::wstring& text, Document& document)
{
    // Parsing in place would keep the memory of the old content.
    document.SetNull();
    Document().Swap(document);
    return !hasTextAfterNul(text) && isSafeToParse(text) && !document.Parse(text.c_str()).HasParseError();
}

std::wstring write(const Value& value)
{
    TextStream stream;
    CompactWriter<TextStream> writer(stream);
    value.Accept(writer);
    return std::move(stream.text);
}

size_t writtenLength(const Value& value)
{
    CountingStream stream;
    CompactWriter<CountingStream> writer(stream);
    value.Accept(writer);
    return stream.length;
}

std::wstring quote(std::wstring_view text)
{
    return write(Value(referTo(text)));
}

const Value* findMember(const Value& object, std::wstring_view name)
{
    if (!object.IsObject())
        return nullptr;
    const auto member = object.FindMember(Value(referTo(name)));
    return member == object.MemberEnd() ? nullptr : &member->value;
}

Value* findMember(Value& object, std::wstring_view name)
{
    return const_cast<Value*>(findMember(std::as_const(object), name));
}

Lookup readString(const Value& object, std::wstring_view name, std::wstring& text)
{
    const Value* const member = findMember(object, name);
    if (!member)
        return Lookup::Absent;
    if (!member->IsString())
        return Lookup::WrongType;
    text = textOf(*member);
    return Lookup::Found;
}

Value makeString(std::wstring_view text, Allocator& allocator)
{
    const Value::StringRefType source = referTo(text);
    return {source.s, source.length, allocator};
}

Value copy(const Value& value, Allocator& allocator)
{
    // CopyFrom does the same, but takes its work space from an allocator that does not throw.
    auto replay = [&](Document& builder) { return value.Accept(builder); };
    Document builder(&allocator);
    Value result;
    result.Swap(builder.Populate(replay));
    return result;
}

void addMember(Value& object, Value name, Value value, Allocator& allocator)
{
    try {
        object.AddMember(name, value, allocator);
    } catch (...) {
        // The object has already recorded the capacity that it did not get.
        object.SetObject();
        throw;
    }
}

} // namespace Quenra::Json
