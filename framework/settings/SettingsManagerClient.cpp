#include "framework/settings/SettingsManagerClient.h"

#include "foundation/logging/Log.h"
#include "framework/settings/SettingsManagerClientImpl.h"
#include "framework/status/ModuleException.h"

#include <algorithm>
#include <array>
#include <clocale>
#include <cstdio>
#include <limits>

namespace Quenra {
namespace {

constexpr wchar_t kLogSource[] = L"SettingsManagerClient";

constexpr bool kLasting = false;
constexpr bool kVolatile = true;

// The run-time library prints and reads numbers in the locale that the host has set; settings always have a full stop.
wchar_t localDecimalPoint()
{
    return static_cast<unsigned char>(*std::localeconv()->decimal_point);
}

// std::to_chars would need no repairs, but its tables add 170 KB to the DLL.
std::wstring formatDouble(const char* format, double value)
{
    // Room for the largest double in fixed notation.
    std::array<char, std::numeric_limits<double>::max_exponent10 + 16> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, value);
    const std::string_view printed = buffer.data();
    std::wstring text(printed.begin(), printed.end());
    std::ranges::replace(text, localDecimalPoint(), L'.');

    // The exponent may come padded to three digits.
    if (const size_t size = text.size(); size > 5 && text[size - 5] == L'e' && text[size - 3] == L'0')
        text.erase(size - 3, 1);
    return text;
}

double parseDouble(std::wstring text)
{
    if (const wchar_t point = localDecimalPoint(); point != L'.') {
        text = text.substr(0, text.find(point));
        std::ranges::replace(text, L'.', point);
    }
    return std::stod(text);
}

template <typename T>
T fromText(const std::wstring& text)
{
    if constexpr (std::is_floating_point_v<T>)
        return parseDouble(text);
    else if constexpr (std::is_same_v<T, bool>)
        return std::stoi(text) != 0;
    else if constexpr (std::is_same_v<T, int>)
        return std::stoi(text);
    else if constexpr (std::is_same_v<T, int64_t>)
        return std::stoll(text);
    else if constexpr (std::is_same_v<T, uint64_t>)
        return std::stoull(text);
    else
        return std::stoul(text);
}

} // namespace

SettingsManagerClient::SettingsManagerClient(std::shared_ptr<MessageBus> bus)
    : impl_(std::make_unique<Impl>(std::move(bus)))
{}

SettingsManagerClient::~SettingsManagerClient() = default;

std::unique_ptr<SettingsManager> SettingsManagerClient::getInstance()
{
    constexpr const wchar_t* kFunction = L"Quenra::SettingsManagerClient::getInstance";
    try {
        return std::make_unique<SettingsManagerClient>(nullptr);
    } catch (const ModuleException& error) {
        LOG(LOG_ERROR, kFunction, L"Failed to create settings manager client. Caught ModuleException - what: %hs.",
            error.what());
    } catch (const std::bad_alloc&) {
        LOG(LOG_ERROR, kFunction,
            L"Failed to create settings manager client. Caught bad_alloc - Failed to alllocate resources.");
    } catch (const std::exception& error) {
        LOG(LOG_ERROR, kFunction, L"Faield to create setting smanager client. Caught standard exception - what: %hs.",
            error.what());
    } catch (...) {
        LOG(LOG_ERROR, kFunction, L"Failed to create settings manager client. Caught unexpected exception.");
    }
    return nullptr;
}

template <typename T>
bool SettingsManagerClient::getConverted(const std::wstring& name, T& value, const Timeout& timeout)
{
    std::wstring text;
    return getProperty(name, text, timeout) && Impl::tryConvert([&] { value = fromText<T>(text); });
}

bool SettingsManagerClient::setProperty(const std::wstring& name, double value, const Timeout& timeout)
{
    return setProperty(name, formatDouble("%.16g", value), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, unsigned int value, const Timeout& timeout)
{
    return setProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, uint64_t value, const Timeout& timeout)
{
    return setProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, unsigned long value, const Timeout& timeout)
{
    return setProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, int64_t value, const Timeout& timeout)
{
    return setProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, int value, const Timeout& timeout)
{
    return setProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, bool value, const Timeout& timeout)
{
    return setProperty(name, std::to_wstring(value ? 1 : 0), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, const wchar_t* value, const Timeout& timeout)
{
    return value && setProperty(name, std::wstring(value), timeout);
}

bool SettingsManagerClient::setProperty(const std::wstring& name, const std::wstring& value, const Timeout& timeout)
{
    return impl_->setProperty(name, value, kLasting, timeout);
}

PropertyResults SettingsManagerClient::setProperties(const PropertyMap& properties, const Timeout& timeout)
{
    return impl_->setProperties(properties, kLasting, timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, double value, const Timeout& timeout)
{
    return setVolatileProperty(name, formatDouble("%.6f", value), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, unsigned int value, const Timeout& timeout)
{
    return setVolatileProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, uint64_t value, const Timeout& timeout)
{
    return setVolatileProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, unsigned long value, const Timeout& timeout)
{
    return setVolatileProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, int64_t value, const Timeout& timeout)
{
    return setVolatileProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, int value, const Timeout& timeout)
{
    return setVolatileProperty(name, std::to_wstring(value), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, bool value, const Timeout& timeout)
{
    return setVolatileProperty(name, std::to_wstring(value ? 1 : 0), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, const wchar_t* value, const Timeout& timeout)
{
    return value && setVolatileProperty(name, std::wstring(value), timeout);
}

bool SettingsManagerClient::setVolatileProperty(const std::wstring& name, const std::wstring& value,
                                                const Timeout& timeout)
{
    return impl_->setProperty(name, value, kVolatile, timeout);
}

PropertyResults SettingsManagerClient::setVolatileProperties(const PropertyMap& properties, const Timeout& timeout)
{
    return impl_->setProperties(properties, kVolatile, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, double& value, const Timeout& timeout)
{
    return getConverted(name, value, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, unsigned int& value, const Timeout& timeout)
{
    return getConverted(name, value, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, uint64_t& value, const Timeout& timeout)
{
    return getConverted(name, value, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, unsigned long& value, const Timeout& timeout)
{
    return getConverted(name, value, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, int64_t& value, const Timeout& timeout)
{
    return getConverted(name, value, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, int& value, const Timeout& timeout)
{
    return getConverted(name, value, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, bool& value, const Timeout& timeout)
{
    return getConverted(name, value, timeout);
}

bool SettingsManagerClient::getProperty(const std::wstring& name, std::wstring& value, const Timeout& timeout)
{
    return impl_->getProperty(name, value, timeout);
}

PropertyResults SettingsManagerClient::getProperties(const std::vector<std::wstring>& names, PropertyMap& values,
                                                     const Timeout& timeout)
{
    return impl_->getProperties(names, values, timeout);
}

bool SettingsManagerClient::getPropertiesByPrefix(const std::vector<std::wstring>& prefixes, PropertyMap& values,
                                                  const Timeout& timeout)
{
    return impl_->getPropertiesByPrefix(prefixes, values, timeout);
}

bool SettingsManagerClient::getPropertiesByPrefix(const std::wstring& prefix, PropertyMap& values,
                                                  const Timeout& timeout)
{
    return getPropertiesByPrefix(std::vector{prefix}, values, timeout);
}

bool SettingsManagerClient::removeProperty(const std::wstring& name, const Timeout& timeout)
{
    return impl_->removeProperty(name, timeout);
}

PropertyResults SettingsManagerClient::removeProperties(const std::vector<std::wstring>& names, const Timeout& timeout)
{
    return impl_->removeProperties(names, timeout);
}

PropertyResults SettingsManagerClient::removePropertiesByPrefix(const std::vector<std::wstring>& prefixes,
                                                                const Timeout& timeout)
{
    return impl_->removePropertiesByPrefix(prefixes, timeout);
}

bool SettingsManagerClient::removePropertiesByPrefix(const std::wstring& prefix, const Timeout& timeout)
{
    return removePropertiesByPrefix(std::vector{prefix}, timeout)[prefix];
}

} // namespace Quenra
