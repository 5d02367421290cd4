#include "suite/qvsync/LogStream.h"

#include "foundation/win/Module.h"

#include <mutex>
#include <utility>

namespace {

constinit Faltrix::SlimLock instanceLock;
constinit std::unique_ptr<logstream> instance;

} // namespace

logstreambuf::logstreambuf(const logstream& stream)
    : stream_(stream),
      processLogger_(ETWLogging::GetOrCreateProcessLogger(nullptr, L"QvSync", Faltrix::ThisModule(), nullptr, 0))
{}

logstreambuf::int_type logstreambuf::overflow(int_type unit)
{
    if (unit != traits_type::eof())
        text_ += traits_type::to_char_type(unit);
    return traits_type::not_eof(unit);
}

int logstreambuf::sync()
{
    const std::wstring text = std::exchange(text_, {});
    ETWLogging::CLoggingIf* const logger = processLogger_ ? processLogger_->logger.get() : nullptr;
    if (auto* const extended = dynamic_cast<ETWLogging::CLoggingIf_ex*>(logger))
        extended->WriteEx(stream_.level_, stream_.file_, stream_.function_, stream_.line_, text.c_str());
    else if (logger)
        logger->Log(stream_.level_, stream_.file_, stream_.function_, stream_.line_, L"%s", text.c_str());
    return 0;
}

logstream* logstream::Instance(Access access)
{
    const std::scoped_lock guard(instanceLock);
    if (!instance && access == Access::CreateIfMissing)
        instance = std::make_unique<logstream>();
    return instance.get();
}

logstream::logstream() : std::wostream(nullptr), buffer_(*this)
{
    rdbuf(&buffer_);
}

logstream& logstream::SetOrigin(LogLevel level, int line, const wchar_t* function, const wchar_t* file)
{
    // An entry that ran out of memory has left the stream bad and its own beginning in the buffer.
    clear();
    buffer_.discard();

    level_ = level;
    line_ = line;
    function_ = function;
    file_ = file;
    return *this;
}
