// The implementation behind CRegKey. Every typed operation goes through QueryValue and SetValue, so a derived class
// changes how data is stored by overriding those two. One thread uses an object at a time.
#pragma once

#include "foundation/win/Handles.h"

#include <cstdint>
#include <string>

namespace Faltrix::internal {

class CRegKeyImpl {
public:
    virtual ~CRegKeyImpl();

    virtual DWORD QueryValue(const wchar_t* name, DWORD* type, void* data, DWORD* bytes);
    virtual DWORD SetValue(const wchar_t* name, DWORD type, const void* data, DWORD bytes);
    virtual DWORD SetGUIDValue(const wchar_t* name, const GUID& value);
    virtual DWORD SetBinaryValue(const wchar_t* name, const void* data, DWORD bytes);
    virtual DWORD SetDWORDValue(const wchar_t* name, DWORD value);
    virtual DWORD SetQWORDValue(const wchar_t* name, uint64_t value);
    virtual DWORD SetStringValue(const wchar_t* name, const wchar_t* text, DWORD type);
    virtual DWORD SetMultiStringValue(const wchar_t* name, const wchar_t* texts);
    virtual DWORD QueryGUIDValue(const wchar_t* name, GUID& value);
    virtual DWORD QueryBinaryValue(const wchar_t* name, void* data, DWORD* bytes);
    virtual DWORD QueryDWORDValue(const wchar_t* name, DWORD& value);
    virtual DWORD QueryQWORDValue(const wchar_t* name, uint64_t& value);
    virtual DWORD QueryStringValue(const wchar_t* name, std::wstring& text);
    virtual DWORD QueryStringValue(const wchar_t* name, wchar_t* buffer, DWORD* characters);
    virtual DWORD QueryMultiStringValue(const wchar_t* name, wchar_t* buffer, DWORD* characters);
    virtual DWORD GetKeySecurity(SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor, DWORD* bytes);
    virtual DWORD SetKeySecurity(SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor);
    virtual DWORD Create(HKEY parent, const wchar_t* subKey, wchar_t* keyClass, DWORD options, REGSAM access,
                         SECURITY_ATTRIBUTES* security, DWORD* disposition);
    virtual DWORD Open(HKEY parent, const wchar_t* subKey, REGSAM access);
    virtual DWORD Close();
    virtual DWORD Flush();
    virtual HKEY Detach();
    virtual void Attach(HKEY key);
    virtual DWORD EnumKey(DWORD index, wchar_t* name, DWORD* characters, FILETIME* lastWriteTime);
    virtual DWORD NotifyChangeKeyValue(bool watchSubtree, DWORD filter, HANDLE event, bool asynchronous);
    virtual DWORD DeleteSubKey(const wchar_t* subKey);
    virtual DWORD RecurseDeleteKey(const wchar_t* subKey);
    virtual DWORD DeleteValue(const wchar_t* name);
    virtual DWORD GrantEveryoneReadAccess(bool recurse);
    virtual void SetDeleteOnClose(bool deleteOnClose) { deleteOnClose_ = deleteOnClose; }
    virtual bool GetDeleteOnClose() const { return deleteOnClose_; }

protected:
    HKEY key() const { return key_.get(); }

private:
    template <typename Number>
    DWORD QueryNumber(const wchar_t* name, DWORD expectedType, Number& value);
    DWORD Replace(UniqueKey key, REGSAM access);

    UniqueKey key_;
    REGSAM view_ = 0; // the 32- or 64-bit view that the key was opened in, for reaching its subkeys
    bool deleteOnClose_ = false;
};

} // namespace Faltrix::internal
