// One bus message: a name, a sender, a payload and a header. It is shared, never copied. Several threads may read it;
// only the thread that publishes it changes its header.
#pragma once

#include "framework/message/HeaderHelpers.h"

#include <memory>
#include <string>
#include <string_view>

namespace Quenra {

class Message {
public:
    Message(std::wstring name, std::wstring sender, std::wstring payload) noexcept;
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    virtual ~Message() = default;

    const std::wstring& getName() const noexcept { return name_; }
    const std::wstring& getSender() const noexcept { return sender_; }
    const std::wstring& getPayload() const noexcept { return payload_; }
    MessageHeader* getHeader() noexcept { return &header_; }
    const MessageHeader* getHeader() const noexcept { return &header_; }

private:
    std::wstring name_;
    std::wstring sender_;
    std::wstring payload_;
    MessageHeader header_ = kHeaderTemplate;
};

// An empty sender becomes this DLL's file name. The result is empty when there is no memory, which publish and request
// refuse with MODULE_STATUS_INVALID_PARAMETER.
std::shared_ptr<Message> createMessage(std::wstring_view name, std::wstring_view sender,
                                       std::wstring_view payload) noexcept;

// The same for what the host or the bus hands in, with a copy of its header. Null strings count as empty.
std::shared_ptr<Message> createIncomingMessage(const MessageHeader* header, const wchar_t* name, const wchar_t* sender,
                                               const wchar_t* payload) noexcept;

// The name, without a folder, of the DLL that holds this code. Empty when it cannot be found.
std::wstring getOwnModuleFileName();

} // namespace Quenra
