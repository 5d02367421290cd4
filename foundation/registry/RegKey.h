// One open registry key, closed with the object. Operations return Win32 error codes, and a null value name is the
// key's default value. A typed read of a value of another type, or of malformed data, is ERROR_INVALID_DATA. One thread
// uses an object at a time.
//
// The virtual operations take no default arguments, which an override could not change: the shorter forms are
// non-virtual overloads beside them.
#pragma once

#include "foundation/registry/RegKeyImpl.h"
#include "foundation/win/OrDefault.h"

#include <memory>

namespace Faltrix {

class CRegKey {
public:
    CRegKey() : CRegKey(nullptr) {}
    // Where two objects share an implementation, the first to be destroyed closes the key.
    explicit CRegKey(std::shared_ptr<internal::CRegKeyImpl> impl) : impl_(OrDefault(std::move(impl))) {}
    CRegKey(const CRegKey&) = delete;
    CRegKey& operator=(const CRegKey&) = delete;
    virtual ~CRegKey() { Close(); }

    virtual DWORD QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes)
    {
        return impl_->QueryValue(name, type, data, bytes);
    }
    virtual DWORD SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes)
    {
        return impl_->SetValue(name, type, data, bytes);
    }
    virtual DWORD SetGUIDValue(const wchar_t* name, const GUID& value) { return impl_->SetGUIDValue(name, value); }
    virtual DWORD SetBinaryValue(const wchar_t* name, const void* data, DWORD bytes)
    {
        return impl_->SetBinaryValue(name, data, bytes);
    }
    virtual DWORD SetDWORDValue(const wchar_t* name, DWORD value) { return impl_->SetDWORDValue(name, value); }
    virtual DWORD SetQWORDValue(const wchar_t* name, uint64_t value) { return impl_->SetQWORDValue(name, value); }
    DWORD SetStringValue(const wchar_t* name, const wchar_t* text) { return SetStringValue(name, text, REG_SZ); }
    virtual DWORD SetStringValue(const wchar_t* name, const wchar_t* text, DWORD type)
    {
        return impl_->SetStringValue(name, text, type);
    }
    virtual DWORD SetMultiStringValue(const wchar_t* name, const wchar_t* texts)
    {
        return impl_->SetMultiStringValue(name, texts);
    }

    virtual DWORD QueryGUIDValue(const wchar_t* name, GUID& value) { return impl_->QueryGUIDValue(name, value); }
    virtual DWORD QueryBinaryValue(const wchar_t* name, void* data, DWORD* bytes)
    {
        return impl_->QueryBinaryValue(name, data, bytes);
    }
    virtual DWORD QueryDWORDValue(const wchar_t* name, DWORD& value) { return impl_->QueryDWORDValue(name, value); }
    virtual DWORD QueryQWORDValue(const wchar_t* name, uint64_t& value) { return impl_->QueryQWORDValue(name, value); }
    virtual DWORD QueryStringValue(const wchar_t* name, std::wstring& text)
    {
        return impl_->QueryStringValue(name, text);
    }
    // `characters` counts the terminator: the room on entry, the value's length on return.
    virtual DWORD QueryStringValue(const wchar_t* name, wchar_t* buffer, DWORD* characters)
    {
        return impl_->QueryStringValue(name, buffer, characters);
    }
    virtual DWORD QueryMultiStringValue(const wchar_t* name, wchar_t* buffer, DWORD* characters)
    {
        return impl_->QueryMultiStringValue(name, buffer, characters);
    }

    virtual DWORD GetKeySecurity(SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor, DWORD* bytes)
    {
        return impl_->GetKeySecurity(information, descriptor, bytes);
    }
    virtual DWORD SetKeySecurity(SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor)
    {
        return impl_->SetKeySecurity(information, descriptor);
    }

    // Both keep the key that is held when they fail.
    DWORD Create(HKEY parent, const wchar_t* subKey, wchar_t* keyClass = nullptr,
                 DWORD options = REG_OPTION_NON_VOLATILE, REGSAM access = KEY_READ | KEY_WRITE,
                 SECURITY_ATTRIBUTES* security = nullptr)
    {
        return Create(parent, subKey, keyClass, options, access, security, nullptr);
    }
    virtual DWORD Create(HKEY parent, const wchar_t* subKey, wchar_t* keyClass, DWORD options, REGSAM access,
                         SECURITY_ATTRIBUTES* security, DWORD* disposition)
    {
        return impl_->Create(parent, subKey, keyClass, options, access, security, disposition);
    }
    virtual DWORD Open(HKEY parent, const wchar_t* subKey, REGSAM access)
    {
        return impl_->Open(parent, subKey, access);
    }

    virtual DWORD Flush() { return impl_->Flush(); }
    DWORD EnumKey(DWORD index, wchar_t* name, DWORD* characters) { return EnumKey(index, name, characters, nullptr); }
    virtual DWORD EnumKey(DWORD index, wchar_t* name, DWORD* characters, FILETIME* lastWriteTime)
    {
        return impl_->EnumKey(index, name, characters, lastWriteTime);
    }
    virtual DWORD NotifyChangeKeyValue(bool watchSubtree, DWORD filter, HANDLE event, bool asynchronous)
    {
        return impl_->NotifyChangeKeyValue(watchSubtree, filter, event, asynchronous);
    }
    virtual DWORD DeleteSubKey(const wchar_t* subKey) { return impl_->DeleteSubKey(subKey); }
    virtual DWORD RecurseDeleteKey(const wchar_t* subKey) { return impl_->RecurseDeleteKey(subKey); }
    virtual DWORD DeleteValue(const wchar_t* name) { return impl_->DeleteValue(name); }
    virtual DWORD GrantEveryoneReadAccess(bool recurse) { return impl_->GrantEveryoneReadAccess(recurse); }

    DWORD Close() { return impl_->Close(); }
    // Takes the handle over. A key that was held is not closed.
    void Attach(HKEY key) { impl_->Attach(key); }
    [[nodiscard]] HKEY Detach() { return impl_->Detach(); }

private:
    std::shared_ptr<internal::CRegKeyImpl> impl_;
};

} // namespace Faltrix
