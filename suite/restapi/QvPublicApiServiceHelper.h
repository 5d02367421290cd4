// Builds the signed header block that the suite's public web API expects. A helper serves one request on one thread.
// It holds the application key and the shared secret, which must never reach a log. No operation throws: each gives
// false and leaves empty what it could not fill.
#pragma once

#include <ctime>
#include <string>

class CQvPublicApiServiceHelper {
public:
    // As std::time.
    using Clock = std::time_t (*)(std::time_t*);

    explicit CQvPublicApiServiceHelper(Clock clock = std::time);
    // Wipes the two secrets.
    virtual ~CQvPublicApiServiceHelper();

    virtual bool InitializeIdentity() noexcept;
    virtual bool BuildLogFolder() noexcept;
    virtual bool IsDataEmitEnabled() const noexcept { return false; }

    // Reads the machine's name and its first IPv4 address. False without an address.
    bool GetHostIdentity() noexcept;

    // Appends the header lines for a request that is sent now, or none at all. They hold the application key, so the
    // caller wipes `headers` once the request has gone.
    bool BuildRequestHeader(std::wstring& headers, const wchar_t* verb) noexcept;

    // `requestTime` is UTC.
    bool ComputeVerificationToken(std::wstring& token, const wchar_t* verb, const std::tm& requestTime) noexcept;

    // The value that the registry gives to an optional header.
    static bool readOptHeaderValue(const wchar_t* name, std::wstring& value) noexcept;

    const std::wstring& verb() const noexcept { return verb_; }
    const std::wstring& logFolder() const noexcept { return logFolder_; }

protected:
    std::wstring machineName_;
    std::wstring ipAddress_;
    bool identityKnown_ = false;

private:
    bool ReadClock() noexcept;

    Clock clock_;
    std::wstring appKey_;
    std::wstring sharedSecret_;
    std::wstring verb_ = L"GET";
    std::tm requestTime_{};
    std::wstring logFolder_;
    std::wstring productCode_ = L"KVX";
};
