// One JSON object, read and written member by member with a fixed type for each operation. It is a value: copies are
// deep, and one thread at a time uses each.
#pragma once

#include "framework/json/Json.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Quenra {

class JSONFormatter {
public:
    JSONFormatter() = default;
    JSONFormatter(const JSONFormatter& other) : JSONFormatter(other.document_) {}
    JSONFormatter& operator=(const JSONFormatter& other);
    // A move takes the other's document over and leaves it an empty object, which costs one small allocation; a move
    // assignment swaps the two documents and allocates nothing.
    JSONFormatter(JSONFormatter&& other) : JSONFormatter() { document_.Swap(other.document_); }
    JSONFormatter& operator=(JSONFormatter&& other) noexcept
    {
        document_.Swap(other.document_);
        return *this;
    }
    virtual ~JSONFormatter() = default;

    // True only for an object. After a failure every key counts as absent and the setters do nothing.
    virtual bool parse(const std::wstring& text);
    virtual std::wstring toString() const;

    // A getter converts nothing, and writes `value` only on success. The two array getters append instead: an absent
    // key is an empty array to them, and they stop with false at the first element of another type.
    virtual bool getString(const std::wstring& key, std::wstring& value) const;
    virtual bool getBool(const std::wstring& key, bool& value) const;
    virtual bool getInt(const std::wstring& key, int32_t& value) const;
    virtual bool getUint(const std::wstring& key, uint32_t& value) const;
    virtual bool getInt64(const std::wstring& key, int64_t& value) const;
    virtual bool getUint64(const std::wstring& key, uint64_t& value) const;
    virtual bool getDouble(const std::wstring& key, double& value) const;
    virtual bool getStringArray(const std::wstring& key, std::vector<std::wstring>& values) const;
    virtual bool getObject(const std::wstring& key, JSONFormatter& value) const;
    virtual bool getObjectArray(const std::wstring& key, std::vector<JSONFormatter>& values) const;

    // Setting a key again moves it to the end. Appending makes the array when the key is absent, and does nothing when
    // it holds another type. A setter that throws std::bad_alloc may leave the object empty.
    virtual void setString(const std::wstring& key, const std::wstring& value);
    virtual void setBool(const std::wstring& key, bool value);
    virtual void setInt(const std::wstring& key, int32_t value);
    virtual void setUint(const std::wstring& key, uint32_t value);
    virtual void setInt64(const std::wstring& key, int64_t value);
    virtual void setUint64(const std::wstring& key, uint64_t value);
    virtual void setDouble(const std::wstring& key, double value);
    virtual void setStringArray(const std::wstring& key, const std::vector<std::wstring>& values);
    virtual void appendString(const std::wstring& key, const std::wstring& value);
    virtual void setObject(const std::wstring& key, const JSONFormatter& value);
    virtual void setObjectArray(const std::wstring& key, const std::vector<JSONFormatter>& values);
    virtual void appendObject(const std::wstring& key, const JSONFormatter& value);

    // `name` is a string. Whatever memory the two values need must have come from allocator().
    virtual void setMember(Json::Value name, Json::Value value);

    Json::Allocator& allocator() { return document_.GetAllocator(); }

private:
    explicit JSONFormatter(const Json::Value& root);

    void set(const std::wstring& key, Json::Value value);
    void append(const std::wstring& key, Json::Value element);

    Json::Document document_{rapidjson::kObjectType};
};

} // namespace Quenra
