#include "framework/message/Message.h"

#include "foundation/text/Path.h"
#include "foundation/text/Text.h"
#include "foundation/win/Module.h"
#include "framework/status/ExceptionBarrier.h"

namespace Quenra {
namespace {

size_t bytesWithNul(const std::wstring& text)
{
    return (text.size() + 1) * sizeof(wchar_t);
}

std::wstring_view defaultSender()
{
    static const std::wstring fileName = getOwnModuleFileName();
    return fileName;
}

} // namespace

Message::Message(std::wstring name, std::wstring sender, std::wstring payload) noexcept
    : name_(std::move(name)), sender_(std::move(sender)), payload_(std::move(payload))
{
    header_.totalSize =
        static_cast<uint32_t>(sizeof(header_) + bytesWithNul(name_) + bytesWithNul(sender_) + bytesWithNul(payload_));
}

std::shared_ptr<Message> createMessage(std::wstring_view name, std::wstring_view sender,
                                       std::wstring_view payload) noexcept
{
    std::shared_ptr<Message> message;
    exceptionBarrier([&] {
        message = std::make_shared<Message>(std::wstring(name), std::wstring(sender.empty() ? defaultSender() : sender),
                                            std::wstring(payload));
    });
    return message;
}

std::shared_ptr<Message> createIncomingMessage(const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                                               const wchar_t* payload) noexcept
{
    using Faltrix::OrEmpty;
    auto message = createMessage(OrEmpty(name), OrEmpty(sender), OrEmpty(payload));
    if (message)
        copyMessageHeader(message->getHeader(), header);
    return message;
}

std::wstring getOwnModuleFileName()
{
    const HMODULE module = Faltrix::ThisModule();
    return module ? std::wstring(Faltrix::FileNameOf(Faltrix::ModulePath(module))) : std::wstring();
}

} // namespace Quenra
