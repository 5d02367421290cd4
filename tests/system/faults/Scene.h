// The stand-in suite and host around the modules under test, and the leak checks. One at a time.
//
// What only our code takes (malloc's heap, COM objects, connections, subscriptions and requests) must come back
// exactly, every time. Handles and the system's heaps are shared with Wine, which now and then starts a thread or opens
// a file or a connection by itself. They get no allowance either, but a rise there counts only when it comes again.
#pragma once

#include "standins/host/Host.h"
#include "standins/installation/InstalledSuite.h"
#include "tests/support/ConsoleCapture.h"

#include <gtest/gtest.h>

namespace Testing {

class Scene {
public:
    // A step leaves the bus idle.
    using Step = std::function<void()>;

    enum class SystemHeaps { Counted, Ignored };

    Scene();

    // Takes the step, and after a rise takes it again: four rises in a row are a leak.
    testing::AssertionResult leavesNothing(const Step& step, SystemHeaps heaps = SystemHeaps::Counted) const;

    // Takes the step ten times: a rise in more than half of them is a leak.
    testing::AssertionResult leavesNothingInTenRounds(const Step& step) const;

    Standin::InstalledSuite suite;
    Standin::Host host;

private:
    ConsoleCapture console_;
};

} // namespace Testing
