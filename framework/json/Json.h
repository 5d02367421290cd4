// The project's one way to read and write UTF-16 JSON. Nothing here keeps state, so any thread may call it.
//
// Go through these functions wherever RapidJSON has a member for the same job (Parse, CopyFrom, AddMember, FindMember,
// Writer): its own abort, crash or overflow the stack on some input, or when memory runs out. Here every allocation
// goes through operator new and a failed one throws std::bad_alloc.
//
// Surrogates are not checked: a lone one is carried through as the code unit that it is.
#pragma once

#include <rapidjson/document.h>

#include <string>
#include <string_view>

namespace Quenra::Json {
namespace internal {

// RapidJSON never looks at the result of an allocation, so an allocator has to throw.
struct ThrowingHeap {
    static constexpr bool kNeedFree = true;

    static void* Malloc(size_t size);
    static void* Realloc(void* block, size_t oldSize, size_t newSize);
    static void Free(void* block) noexcept;
};

// RapidJSON's own UTF-16 asserts on an escaped lone surrogate such as \uDC00.
struct Utf16 : rapidjson::UTF16<wchar_t> {
    template <typename Stream>
    static void Encode(Stream& stream, unsigned codePoint)
    {
        if (codePoint <= 0xFFFF)
            stream.Put(static_cast<wchar_t>(codePoint));
        else
            UTF16::Encode(stream, codePoint);
    }
};

} // namespace internal

// Owns the memory of all values of a document. Our documents are small; the default pool would start at 64 KB.
struct Allocator : rapidjson::MemoryPoolAllocator<internal::ThrowingHeap> {
    Allocator() : MemoryPoolAllocator(1024) {}
};

using Value = rapidjson::GenericValue<internal::Utf16, Allocator>;
using Document = rapidjson::GenericDocument<internal::Utf16, Allocator, internal::ThrowingHeap>;

// Arrays and objects inside one another, the outermost included.
inline constexpr int kMaxDepth = 256;

// Replaces the document by the one JSON value, of any type, that the text holds; by null when it holds none. Nesting
// beyond kMaxDepth, an exponent of more than eight digits and text after a NUL are errors too.
[[nodiscard]] bool parse(const std::wstring& text, Document& document);

// Compact text. Infinity and NaN, which JSON cannot express, are written as null.
std::wstring write(const Value& value);

// The length of what write gives, found without the text.
size_t writtenLength(const Value& value);

// The text as a JSON string, with its quotation marks.
std::wstring quote(std::wstring_view text);

// The first member of that name. Null when there is none, or when `object` is no object.
const Value* findMember(const Value& object, std::wstring_view name);
Value* findMember(Value& object, std::wstring_view name);

// The whole text of a string value, NULs included.
inline std::wstring_view textOf(const Value& string)
{
    return {string.GetString(), string.GetStringLength()};
}

enum class Lookup { Found, Absent, WrongType };

// `text` is written only when the member is found, with its whole text, NULs included.
Lookup readString(const Value& object, std::wstring_view name, std::wstring& text);

Value makeString(std::wstring_view text, Allocator& allocator);
Value copy(const Value& value, Allocator& allocator);

// Appends a member, whether or not the name is taken. When memory runs out the object is left empty.
void addMember(Value& object, Value name, Value value, Allocator& allocator);

} // namespace Quenra::Json
