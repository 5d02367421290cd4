#include "foundation/logging/etw/EventRecord.h"

#include <algorithm>
#include <cstdint>

namespace ETWLogging {
namespace {

enum class FieldId : uint32_t {
    ProcessId = 4,
    ThreadId = 5,
    File = 6,
    Line = 7,
    Function = 8,
    DllFileName = 9,
    DllVersion = 10,
    Group = 11,
    Message = 12,
    ProcessName = 13,
};

enum class FieldType : uint32_t { Unsigned = 2, Text = 4, Signed = 5 };

struct Field {
    Field(FieldId id, const DWORD& number) : id(id), type(FieldType::Unsigned), data(&number), size(sizeof(number)) {}
    Field(FieldId id, const int& number) : id(id), type(FieldType::Signed), data(&number), size(sizeof(number)) {}
    Field(FieldId id, std::wstring_view text)
        : id(id), type(FieldType::Text), data(text.data()), size(text.size() * sizeof(wchar_t))
    {}

    FieldId id;
    FieldType type;
    const void* data;
    size_t size;
};

bool Append(PayloadBuffer& payload, const Field& field)
{
    if (field.size > UINT16_MAX)
        return false;
    const auto length = static_cast<uint16_t>(field.size);
    return payload.Append(&field.id, sizeof(field.id)) && payload.Append(&field.type, sizeof(field.type)) &&
           payload.Append(&length, sizeof(length)) && payload.Append(field.data, length);
}

} // namespace

bool SerializeEventRecord(const EventRecord& record, PayloadBuffer& payload)
{
    const Field fields[] = {
        {FieldId::ProcessId, record.processId},
        {FieldId::ThreadId, record.threadId},
        {FieldId::ProcessName, record.processName},
        {FieldId::File, record.file},
        {FieldId::Line, record.line},
        {FieldId::Function, record.function},
        {FieldId::DllFileName, record.dllFileName},
        {FieldId::DllVersion, record.dllVersion},
        {FieldId::Group, record.group},
        {FieldId::Message, record.message},
    };
    return std::ranges::all_of(fields, [&](const Field& field) { return Append(payload, field); });
}

} // namespace ETWLogging
