// A registry path in one spelling: no leading or doubled backslashes, and a trailing one unless the path is empty.
#pragma once

#include <string>
#include <string_view>

class QvRegistryPath {
public:
    QvRegistryPath() = default;
    explicit QvRegistryPath(std::wstring_view text) { Set(text); }
    virtual ~QvRegistryPath() = default;

    // An empty text leaves the path as it is.
    void Set(std::wstring_view text);

    const std::wstring& text() const noexcept { return text_; }

    QvRegistryPath operator+(const QvRegistryPath& below) const { return QvRegistryPath(text_ + below.text_); }

private:
    std::wstring text_;
};
