// A key that supplies settings: the suite's own, a package's, a plug-in's or a partner's. Usable as a map key.
#pragma once

#include "suite/registry/QvRegistryPath.h"

#include <windows.h>

#include <functional>

class QvHive {
public:
    explicit QvHive(std::wstring_view path) : path_(path) {}
    virtual ~QvHive() = default;

    HKEY root() const noexcept { return root_; }
    const QvRegistryPath& path() const noexcept { return path_; }

    bool operator<(const QvHive& other) const noexcept
    {
        return root_ != other.root_ ? std::less()(root_, other.root_) : path_.text() < other.path_.text();
    }

private:
    HKEY root_ = HKEY_LOCAL_MACHINE;
    QvRegistryPath path_;
};
