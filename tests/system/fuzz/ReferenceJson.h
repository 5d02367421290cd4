// What the tests expect the modules to read in a text. It shares no code with the product, RapidJSON included.
#pragma once

#include "tests/system/fuzz/Mutator.h"

#include <map>
#include <optional>

namespace Testing::Reference {

struct Json {
    enum class Type { Absent, String, Integer, True, Array, Object, Other };

    Type type = Type::Absent;
    std::wstring string;
    int32_t integer = 0;
    std::vector<std::pair<std::wstring, Json>> members;

    // The first member of that name.
    const Json& operator[](std::wstring_view name) const;
    // A string up to its first NUL.
    std::optional<std::wstring> text() const;
};

using Members = std::map<std::wstring, std::wstring>;

// By RFC 8259, within the product's limits on nesting and numbers.
std::optional<Json> Parse(std::wstring_view text);

// The members of an object that has only strings, as they stand.
std::optional<Members> StringMembers(std::wstring_view text);

// The enrollment module's flat reader, and its way of reading a record: whole where it can, else flat.
std::optional<Members> ReadFlat(std::wstring_view text);
std::optional<Members> ReadRecord(std::wstring_view text);

// As a compact writer has it.
std::wstring Quoted(std::wstring_view text);

std::wstring CutAtNul(std::wstring_view text);
std::wstring Trimmed(std::wstring_view text);
// The pieces that are not empty.
Texts Split(std::wstring_view text, wchar_t separator);

} // namespace Testing::Reference
