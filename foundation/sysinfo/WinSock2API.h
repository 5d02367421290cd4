// Windows Sockets behind virtual calls, so that socket code can be given a substitute. It has no state.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

namespace Faltrix {

class WinSock2API {
public:
    virtual ~WinSock2API() = default;

    virtual int WSAStartup(WORD version, WSADATA* data) { return ::WSAStartup(version, data); }
    virtual int WSACleanup() { return ::WSACleanup(); }
    virtual int WSAGetLastError() { return ::WSAGetLastError(); }
    virtual SOCKET accept(SOCKET s, sockaddr* address, int* length) { return ::accept(s, address, length); }
    virtual int bind(SOCKET s, const sockaddr* address, int length) { return ::bind(s, address, length); }
    virtual int listen(SOCKET s, int backlog) { return ::listen(s, backlog); }
    virtual int connect(SOCKET s, const sockaddr* address, int length) { return ::connect(s, address, length); }
    virtual int ioctlsocket(SOCKET s, long command, u_long* argument) { return ::ioctlsocket(s, command, argument); }
    virtual int recv(SOCKET s, char* buffer, int length, int flags) { return ::recv(s, buffer, length, flags); }
    virtual int recvfrom(SOCKET s, char* buffer, int length, int flags, sockaddr* from, int* fromLength)
    {
        return ::recvfrom(s, buffer, length, flags, from, fromLength);
    }
    virtual int select(int count, fd_set* read, fd_set* write, fd_set* except, TIMEVAL* timeout)
    {
        return ::select(count, read, write, except, timeout);
    }
    virtual int send(SOCKET s, const char* buffer, int length, int flags) { return ::send(s, buffer, length, flags); }
    virtual int sendto(SOCKET s, const char* buffer, int length, int flags, const sockaddr* to, int toLength)
    {
        return ::sendto(s, buffer, length, flags, to, toLength);
    }
    virtual int shutdown(SOCKET s, int how) { return ::shutdown(s, how); }
    virtual SOCKET socket(int family, int type, int protocol) { return ::socket(family, type, protocol); }
    virtual int closesocket(SOCKET s) { return ::closesocket(s); }
    virtual int setsockopt(SOCKET s, int level, int option, const char* value, int length)
    {
        return ::setsockopt(s, level, option, value, length);
    }
    virtual int getsockopt(SOCKET s, int level, int option, char* value, int* length)
    {
        return ::getsockopt(s, level, option, value, length);
    }
    virtual protoent* getprotobyname(const char* name) { return ::getprotobyname(name); }
    virtual protoent* getprotobynumber(int number) { return ::getprotobynumber(number); }
    virtual servent* getservbyname(const char* name, const char* protocol) { return ::getservbyname(name, protocol); }
    virtual servent* getservbyport(int port, const char* protocol) { return ::getservbyport(port, protocol); }
    virtual int getaddrinfo(const char* node, const char* service, const addrinfo* hints, addrinfo** result)
    {
        return ::getaddrinfo(node, service, hints, result);
    }
    virtual int getsockname(SOCKET s, sockaddr* address, int* length) { return ::getsockname(s, address, length); }
    virtual int gethostname(char* name, int length) { return ::gethostname(name, length); }
    virtual int getnameinfo(const sockaddr* address, socklen_t length, char* host, DWORD hostRoom, char* service,
                            DWORD serviceRoom, int flags)
    {
        return ::getnameinfo(address, length, host, hostRoom, service, serviceRoom, flags);
    }
    virtual int getpeername(SOCKET s, sockaddr* address, int* length) { return ::getpeername(s, address, length); }
    virtual int inet_pton(int family, const char* text, void* address) { return ::inet_pton(family, text, address); }
    virtual const char* inet_ntop(int family, const void* address, char* text, size_t room)
    {
        return ::inet_ntop(family, address, text, room);
    }
    virtual void freeaddrinfo(addrinfo* list) { ::freeaddrinfo(list); }
};

} // namespace Faltrix
