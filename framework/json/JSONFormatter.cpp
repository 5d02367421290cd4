#include "framework/json/JSONFormatter.h"

#include <utility>

namespace Quenra {
namespace {

template <typename T>
bool getScalar(const Json::Value& object, const std::wstring& key, T& value)
{
    const Json::Value* const member = Json::findMember(object, key);
    if (!member || !member->Is<T>())
        return false;
    value = member->Get<T>();
    return true;
}

template <typename Take>
bool takeElements(const Json::Value& object, const std::wstring& key, rapidjson::Type type, Take take)
{
    const Json::Value* const array = Json::findMember(object, key);
    if (!array)
        return true;
    if (!array->IsArray())
        return false;
    for (const Json::Value& element : array->GetArray()) {
        if (element.GetType() != type)
            return false;
        take(element);
    }
    return true;
}

} // namespace

JSONFormatter::JSONFormatter(const Json::Value& root)
{
    Json::copy(root, allocator()).Swap(document_);
}

JSONFormatter& JSONFormatter::operator=(const JSONFormatter& other)
{
    JSONFormatter(other).document_.Swap(document_);
    return *this;
}

bool JSONFormatter::parse(const std::wstring& text)
{
    return Json::parse(text, document_) && document_.IsObject();
}

std::wstring JSONFormatter::toString() const
{
    return Json::write(document_);
}

bool JSONFormatter::getString(const std::wstring& key, std::wstring& value) const
{
    return Json::readString(document_, key, value) == Json::Lookup::Found;
}

bool JSONFormatter::getBool(const std::wstring& key, bool& value) const
{
    return getScalar(document_, key, value);
}

bool JSONFormatter::getInt(const std::wstring& key, int32_t& value) const
{
    return getScalar(document_, key, value);
}

bool JSONFormatter::getUint(const std::wstring& key, uint32_t& value) const
{
    return getScalar(document_, key, value);
}

bool JSONFormatter::getInt64(const std::wstring& key, int64_t& value) const
{
    return getScalar(document_, key, value);
}

bool JSONFormatter::getUint64(const std::wstring& key, uint64_t& value) const
{
    return getScalar(document_, key, value);
}

bool JSONFormatter::getDouble(const std::wstring& key, double& value) const
{
    return getScalar(document_, key, value);
}

bool JSONFormatter::getStringArray(const std::wstring& key, std::vector<std::wstring>& values) const
{
    return takeElements(document_, key, rapidjson::kStringType,
                        [&](const Json::Value& element) { values.emplace_back(Json::textOf(element)); });
}

bool JSONFormatter::getObject(const std::wstring& key, JSONFormatter& value) const
{
    const Json::Value* const member = Json::findMember(document_, key);
    if (!member || !member->IsObject())
        return false;
    JSONFormatter(*member).document_.Swap(value.document_);
    return true;
}

bool JSONFormatter::getObjectArray(const std::wstring& key, std::vector<JSONFormatter>& values) const
{
    return takeElements(document_, key, rapidjson::kObjectType,
                        [&](const Json::Value& element) { values.push_back(JSONFormatter(element)); });
}

void JSONFormatter::setString(const std::wstring& key, const std::wstring& value)
{
    set(key, Json::makeString(value, allocator()));
}

void JSONFormatter::setBool(const std::wstring& key, bool value)
{
    set(key, Json::Value(value));
}

void JSONFormatter::setInt(const std::wstring& key, int32_t value)
{
    set(key, Json::Value(value));
}

void JSONFormatter::setUint(const std::wstring& key, uint32_t value)
{
    set(key, Json::Value(value));
}

void JSONFormatter::setInt64(const std::wstring& key, int64_t value)
{
    set(key, Json::Value(value));
}

void JSONFormatter::setUint64(const std::wstring& key, uint64_t value)
{
    set(key, Json::Value(value));
}

void JSONFormatter::setDouble(const std::wstring& key, double value)
{
    set(key, Json::Value(value));
}

void JSONFormatter::setStringArray(const std::wstring& key, const std::vector<std::wstring>& values)
{
    Json::Value array(rapidjson::kArrayType);
    for (const std::wstring& value : values)
        array.PushBack(Json::makeString(value, allocator()), allocator());
    set(key, std::move(array));
}

void JSONFormatter::appendString(const std::wstring& key, const std::wstring& value)
{
    append(key, Json::makeString(value, allocator()));
}

void JSONFormatter::setObject(const std::wstring& key, const JSONFormatter& value)
{
    set(key, Json::copy(value.document_, allocator()));
}

void JSONFormatter::setObjectArray(const std::wstring& key, const std::vector<JSONFormatter>& values)
{
    Json::Value array(rapidjson::kArrayType);
    for (const JSONFormatter& value : values)
        array.PushBack(Json::copy(value.document_, allocator()), allocator());
    set(key, std::move(array));
}

void JSONFormatter::appendObject(const std::wstring& key, const JSONFormatter& value)
{
    append(key, Json::copy(value.document_, allocator()));
}

void JSONFormatter::setMember(Json::Value name, Json::Value value)
{
    if (!document_.IsObject() || !name.IsString())
        return;
    document_.RemoveMember(name);
    Json::addMember(document_, std::move(name), std::move(value), allocator());
}

void JSONFormatter::set(const std::wstring& key, Json::Value value)
{
    setMember(Json::makeString(key, allocator()), std::move(value));
}

void JSONFormatter::append(const std::wstring& key, Json::Value element)
{
    if (!Json::findMember(document_, key))
        set(key, Json::Value(rapidjson::kArrayType));
    if (Json::Value* const array = Json::findMember(document_, key); array && array->IsArray())
        array->PushBack(element, allocator());
}

} // namespace Quenra
