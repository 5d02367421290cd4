// The test log: a wide output stream whose every flush is one entry of the process logger. There is one for the DLL,
// made on first use and destroyed when the DLL unloads. Any thread may write to it while it holds the stream's lock.
//
//     const std::scoped_lock guard(stream);
//     stream.SetOrigin(LOG_ERROR, __LINE__, function, file) << L"text " << number << std::flush;
#pragma once

#include "foundation/logging/ProcessLogger.h"
#include "foundation/win/Locks.h"

#include <ostream>
#include <string>

class logstream;

class logstreambuf : public std::wstreambuf {
public:
    explicit logstreambuf(const logstream& stream);

    void discard() noexcept { text_.clear(); }

protected:
    int_type overflow(int_type unit) override;
    int sync() override;

private:
    const logstream& stream_;
    const ETWLogging::ProcessLogger* processLogger_;
    std::wstring text_;
};

class logstream : public std::wostream {
public:
    enum class Access { CreateIfMissing, LookUpOnly };

    // Null when there is none and none was to be made.
    static logstream* Instance(Access access);

    logstream();

    void lock() noexcept { lock_.lock(); }
    void unlock() noexcept { lock_.unlock(); }

    // Begins an entry. The two texts must last until it is flushed.
    logstream& SetOrigin(LogLevel level, int line, const wchar_t* function, const wchar_t* file);

private:
    friend logstreambuf;

    logstreambuf buffer_;
    LogLevel level_ = LOG_NORMAL;
    int line_ = 0;
    const wchar_t* function_ = L"";
    const wchar_t* file_ = L"";
    Faltrix::CriticalSection lock_;
};
