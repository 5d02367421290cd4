// Typed readers for the members of a JSON object. Each tells whether it stored a value; when it did not, it has logged
// why and left the destination alone. They keep no state, so any thread may call them.
//
// A record is a type with `void readMembers(const Quenra::Json::Value& object)`.
#pragma once

#include "framework/json/Json.h"

#include <cstdint>
#include <vector>

namespace Json2CppUtils {

using Quenra::Json::Value;

namespace internal {

// Null when the member is absent or not of the type.
const Value* findTyped(const Value& object, const wchar_t* name, bool (Value::*hasType)() const);
void logUnreadableElement(const wchar_t* name) noexcept;

} // namespace internal

template <typename T>
concept Record = requires(T record, const Value& object)
{
    record.readMembers(object);
};

// The text up to its first NUL.
bool fromJsonMember(const Value& object, const wchar_t* name, std::wstring& text);
bool fromJsonMember(const Value& object, const wchar_t* name, int32_t& number);
bool fromJsonMember(const Value& object, const wchar_t* name, bool& flag);

template <Record T>
bool fromJsonMember(const Value& object, const wchar_t* name, T& record)
{
    const Value* member = internal::findTyped(object, name, &Value::IsObject);
    if (member)
        record.readMembers(*member);
    return member != nullptr;
}

// Appends the elements. One that is no object is logged and skipped.
template <Record T>
bool fromJsonMember(const Value& object, const wchar_t* name, std::vector<T>& records)
{
    const Value* member = internal::findTyped(object, name, &Value::IsArray);
    if (!member)
        return false;

    for (const Value& element : member->GetArray()) {
        if (element.IsObject())
            records.emplace_back().readMembers(element);
        else
            internal::logUnreadableElement(name);
    }
    return true;
}

} // namespace Json2CppUtils
