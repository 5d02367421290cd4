#include "Torvik/json2cpp/Json2CppUtils.h"

#include "foundation/logging/Log.h"

namespace Json2CppUtils {
namespace {

constexpr wchar_t kLogSource[] = L"Json2CppUtils";
constexpr wchar_t kFunction[] = L"Json2CppUtils::fromJsonMember";

} // namespace

const Value* internal::findTyped(const Value& object, const wchar_t* name, bool (Value::*hasType)() const)
{
    const Value* member = Quenra::Json::findMember(object, name);
    if (!member) {
        LOG(LOG_ERROR, kFunction, L"can't find %s property", name);
        return nullptr;
    }
    if (!(member->*hasType)()) {
        LOG(LOG_ERROR, kFunction, L"wrong type of %s property", name);
        return nullptr;
    }
    return member;
}

void internal::logUnreadableElement(const wchar_t* name) noexcept
{
    LOG(LOG_ERROR, kFunction, L"can't get value of %s property", name);
}

bool fromJsonMember(const Value& object, const wchar_t* name, std::wstring& text)
{
    const Value* member = internal::findTyped(object, name, &Value::IsString);
    if (member)
        text = member->GetString();
    return member != nullptr;
}

bool fromJsonMember(const Value& object, const wchar_t* name, int32_t& number)
{
    const Value* member = internal::findTyped(object, name, &Value::IsInt);
    if (member)
        number = member->GetInt();
    return member != nullptr;
}

bool fromJsonMember(const Value& object, const wchar_t* name, bool& flag)
{
    const Value* member = internal::findTyped(object, name, &Value::IsBool);
    if (member)
        flag = member->GetBool();
    return member != nullptr;
}

} // namespace Json2CppUtils
