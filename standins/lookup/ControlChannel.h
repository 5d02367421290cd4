// The connection over which LookupService steers lookup-service.py. It is a bare socket, so that it leaves no trace in
// the HTTP stacks under test. A failure throws std::runtime_error.
//
// A message is a list of fields, each a 32-bit length and that many bytes. It travels as one such field itself.
#pragma once

#include "foundation/win/UniqueResource.h"

#include <winsock2.h>

#include <string>
#include <string_view>
#include <vector>

namespace Standin {

using Fields = std::vector<std::string>;

Fields UnpackFields(std::string_view message);

class ControlChannel {
public:
    explicit ControlChannel(u_short port);

    // Sends a command, whose name is the first field, and waits for its answer.
    Fields call(const Fields& command);

private:
    struct WinsockUse {
        WinsockUse();
        WinsockUse(const WinsockUse&) = delete;
        WinsockUse& operator=(const WinsockUse&) = delete;
        ~WinsockUse() { WSACleanup(); }
    };

    std::string receive(size_t size);

    WinsockUse winsock_;
    Faltrix::UniqueResource<SOCKET, closesocket> socket_;
};

} // namespace Standin
