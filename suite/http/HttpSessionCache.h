// Keeps sessions and their connections open between requests, by server. There is one for each transport, for the life
// of the process. Any thread may use it; a caller locks it to make several operations one.
#pragma once

#include "foundation/win/Locks.h"
#include "suite/http/HttpTarget.h"
#include "suite/http/HttpTransport.h"

#include <memory>
#include <vector>

struct CacheSessionEntry {
    HttpHandle session;
    HttpHandle connection;
    bool inUse = false;
};

// Shared between the cache and the client that has borrowed it, so whichever lets go last closes the handles.
using CachedSession = std::shared_ptr<CacheSessionEntry>;

class HttpSessionCache {
public:
    ~HttpSessionCache();

    void lock() noexcept { lock_.lock(); }
    void unlock() noexcept { lock_.unlock(); }

    // Borrows a free session of the server; null when there is none.
    CachedSession GetCache(const HttpServer& server) noexcept;
    // Adds a session, already borrowed.
    CachedSession AddToCache(const HttpServer& server, CacheSessionEntry session);
    // Gives a borrowed session back, if there is one, and clears the pointer.
    void FreeCacheEntry(CachedSession& session) noexcept;
    void RemoveServerEntry(const HttpServer& server) noexcept;
    void Clear() noexcept;

private:
    struct CacheServerEntry {
        HttpServer server;
        std::vector<CachedSession> sessions;
    };

    Faltrix::CriticalSection lock_;
    std::vector<CacheServerEntry> servers_;
};
