// Lets the owner of some work end the HTTP requests that the work has under way, so that stopping it never waits on a
// web server. Each piece of work takes a ticket as it begins and hands it to the requests that it makes
// (QvHttpSendRequest.h). Stop() ends the requests of every ticket taken before it: a request that waits on its server
// gives up at once, and a later one of the same work fails before it is sent. Work that begins after the stop takes a
// new ticket and runs as usual, unless the work was closed: then it is stopped from the start. Any thread may use the
// object and its tickets.
//
//     const HttpStop::Ticket ticket = stop.Begin();
//     QvHttpSendRequest(url, headers, response.GetAddressOf(), &ticket);
#pragma once

#include "foundation/win/Handles.h"
#include "foundation/win/Locks.h"

#include <memory>

class HttpStop {
public:
    class Ticket {
    public:
        bool IsStopped() const noexcept { return WaitForSingleObject(Event(), 0) == WAIT_OBJECT_0; }
        // Set once the work is stopped, for a wait on it and on other things at once.
        HANDLE Event() const noexcept { return stopped_->get(); }

    private:
        friend class HttpStop;
        explicit Ticket(std::shared_ptr<const Faltrix::UniqueHandle> stopped) noexcept : stopped_(std::move(stopped)) {}

        std::shared_ptr<const Faltrix::UniqueHandle> stopped_;
    };

    // Throws std::bad_alloc when there is no memory, or no event, for the ticket.
    Ticket Begin();
    void Stop() noexcept;
    // Stops for good: the tickets taken afterwards are stopped already.
    void Close() noexcept;

private:
    Faltrix::SlimLock lock_;
    // Shared by the tickets taken since the last stop; null until the first of them.
    std::shared_ptr<const Faltrix::UniqueHandle> stopped_;
    bool closed_ = false;
};
