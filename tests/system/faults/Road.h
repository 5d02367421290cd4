// The main roads of the modules, each from NewModule to DestroyModule with one message on the way, and what must be
// true at the end of one whatever went wrong.
#pragma once

#include "standins/common/Faults.h"
#include "tests/system/faults/Scene.h"

#include <gmock/gmock.h>

namespace Testing {

enum class Harm {
    None,
    OutsideCall,
    Allocation, // one of them fails
    Exhaustion, // all of them fail, from some point on
};

// What the host was told on one trip along a road, and what was done to the module.
struct Trip {
    MODULE_STATUS launch = MODULE_STATUS_SUCCESS;
    MODULE_STATUS delivery = MODULE_STATUS_NO_SUBSCRIBERS;
    MODULE_STATUS shutDown = MODULE_STATUS_SUCCESS;
    Harm harm = Harm::None;
    std::string failedCall = {};
};

struct Road {
    const char* name;
    const wchar_t* module;
    Standin::BusMessage message;
    // Puts the machine where the road begins.
    void (*prepare)(Scene&);
    // Holds what was reported against what happened, and takes what the stand-ins have recorded. A trip without harm
    // must have gone all the way.
    void (*judge)(Scene&, const Trip&);

    bool startsPrograms() const { return module == std::wstring_view(L"Selmar"); }

    // On a connection of the module's own this allocates nothing itself.
    void travel(Scene& scene, Standin::HostedModule& hosted, Standin::Initialization how, Trip& trip) const
    {
        trip.launch = hosted.launch(how);
        trip.delivery = scene.host.deliver(message);
        trip.shutDown = hosted.shutDown();
    }

    void finish(Scene& scene, const Trip& trip) const
    {
        if (trip.harm == Harm::None) {
            EXPECT_EQ(trip.launch, MODULE_STATUS_SUCCESS);
            EXPECT_EQ(trip.shutDown, MODULE_STATUS_SUCCESS);
        }
        EXPECT_NE(trip.delivery, MODULE_STATUS_TIMEOUT);
        judge(scene, trip);
        scene.host.clearPublished();
    }

    friend void PrintTo(const Road& road, std::ostream* out) { *out << road.name; }
};

std::vector<Road> QuilletRoads();
std::vector<Road> SelmarRoads();
// The worker's road comes first.
std::vector<Road> TorvikRoads();

inline std::vector<std::wstring> Payloads(const Standin::Host& host, const wchar_t* name)
{
    std::vector<std::wstring> payloads;
    for (const Standin::BusMessage& message : host.published(name))
        payloads.push_back(message.payload);
    return payloads;
}

} // namespace Testing
