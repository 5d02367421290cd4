#include "suite/http/HttpSessionCache.h"

#include "foundation/win/Module.h"

#include <algorithm>
#include <mutex>

namespace {

// True when a DLL is detached because the process ends, rather than by FreeLibrary.
bool IsProcessEnding() noexcept
{
    const auto inProgress =
        Faltrix::FindExport<BOOLEAN(NTAPI*)()>(GetModuleHandleW(L"ntdll.dll"), "RtlDllShutdownInProgress");
    return inProgress && inProgress();
}

} // namespace

HttpSessionCache::~HttpSessionCache()
{
    if (!IsProcessEnding()) {
        Clear();
        return;
    }

    // The other threads have been killed wherever they stood, maybe in this cache or holding a lock of the HTTP stack.
    // So the list is parked where nothing destroys it, and its handles go with the process.
    using List = decltype(servers_);
    alignas(List) std::byte parked[sizeof(List)];
    std::construct_at(reinterpret_cast<List*>(parked), std::move(servers_));
}

CachedSession HttpSessionCache::GetCache(const HttpServer& server) noexcept
{
    const std::scoped_lock locked(lock_);
    const auto entry = std::ranges::find(servers_, server, &CacheServerEntry::server);
    if (entry == servers_.end())
        return nullptr;

    const auto session = std::ranges::find(entry->sessions, false, &CacheSessionEntry::inUse);
    if (session == entry->sessions.end())
        return nullptr;
    (*session)->inUse = true;
    return *session;
}

CachedSession HttpSessionCache::AddToCache(const HttpServer& server, CacheSessionEntry session)
{
    session.inUse = true;
    auto added = std::make_shared<CacheSessionEntry>(std::move(session));

    const std::scoped_lock locked(lock_);
    const auto entry = std::ranges::find(servers_, server, &CacheServerEntry::server);
    if (entry == servers_.end())
        servers_.push_back({server, {added}});
    else
        entry->sessions.push_back(added);
    return added;
}

void HttpSessionCache::FreeCacheEntry(CachedSession& session) noexcept
{
    const std::scoped_lock locked(lock_);
    if (session)
        session->inUse = false;
    session.reset();
}

void HttpSessionCache::RemoveServerEntry(const HttpServer& server) noexcept
{
    const std::scoped_lock locked(lock_);
    std::erase_if(servers_, [&](const CacheServerEntry& entry) { return entry.server == server; });
}

void HttpSessionCache::Clear() noexcept
{
    const std::scoped_lock locked(lock_);
    servers_ = std::vector<CacheServerEntry>();
}
