#include "standins/lookup/ControlChannel.h"

#include "standins/machine/Machine.h"

#include <cstdint>
#include <stdexcept>

namespace Standin {
namespace {

using FieldSize = uint32_t;

void Require(bool succeeded)
{
    if (!succeeded)
        throw std::runtime_error("The look-up service does not answer: error " + std::to_string(WSAGetLastError()));
}

std::string PackFields(const Fields& fields)
{
    std::string message;
    for (const std::string& field : fields) {
        const auto size = static_cast<FieldSize>(field.size());
        message.append(reinterpret_cast<const char*>(&size), sizeof size).append(field);
    }
    return message;
}

FieldSize SizeOfFirstField(std::string_view message)
{
    FieldSize size = 0;
    message.copy(reinterpret_cast<char*>(&size), sizeof size);
    return size;
}

} // namespace

Fields UnpackFields(std::string_view message)
{
    Fields fields;
    while (!message.empty()) {
        fields.emplace_back(message.substr(sizeof(FieldSize), SizeOfFirstField(message)));
        message.remove_prefix(sizeof(FieldSize) + fields.back().size());
    }
    return fields;
}

ControlChannel::WinsockUse::WinsockUse()
{
    WSADATA data;
    Check(WSAStartup(MAKEWORD(2, 2), &data), L"WSAStartup");
}

ControlChannel::ControlChannel(u_short port)
{
    const SOCKET opened = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    Require(opened != INVALID_SOCKET);
    socket_.reset(opened);

    const BOOL on = TRUE;
    Require(setsockopt(opened, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on) == 0);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    Require(connect(opened, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0);
}

Fields ControlChannel::call(const Fields& command)
{
    const std::string message = PackFields({PackFields(command)});
    for (std::string_view left = message; !left.empty();) {
        const int sent = send(socket_.get(), left.data(), static_cast<int>(left.size()), 0);
        Require(sent > 0);
        left.remove_prefix(sent);
    }
    return UnpackFields(receive(SizeOfFirstField(receive(sizeof(FieldSize)))));
}

std::string ControlChannel::receive(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t filled = 0; filled < size;) {
        const int received = recv(socket_.get(), bytes.data() + filled, static_cast<int>(size - filled), 0);
        Require(received > 0);
        filled += received;
    }
    return bytes;
}

} // namespace Standin
