// The base of the HTTP classes, and the owning reference to them. The count may change on any thread.
#pragma once

#include "foundation/win/Com.h"

class CQvHttpRefCount {
public:
    CQvHttpRefCount() = default;
    CQvHttpRefCount(const CQvHttpRefCount&) = delete;
    CQvHttpRefCount& operator=(const CQvHttpRefCount&) = delete;
    virtual ~CQvHttpRefCount() = default;

    ULONG AddRef() noexcept { return InterlockedIncrement(&references_); }

    ULONG Release() noexcept
    {
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return left;
    }

private:
    LONG references_ = 0;
};

template <typename T>
using QvHttpRef = Faltrix::ComPtr<T>;

// Makes an object and holds its first reference.
template <typename T, typename... Args>
QvHttpRef<T> MakeQvHttpRef(Args&&... arguments)
{
    return QvHttpRef<T>(new T(std::forward<Args>(arguments)...));
}
