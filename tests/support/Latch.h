// A single-use meeting point for the threads of a test, in place of std::latch. This toolchain's standard library
// builds its latch, like all its atomic waits on Windows, on a lock and a condition: a sleeper reads the count before
// it takes the lock, and the last arrival signals the condition without taking it, so a sleeper that read the count
// just before the last arrival sleeps for good. A manual-reset event keeps its signal, so no thread can miss it. Any
// thread may use it.
#pragma once

#include "foundation/win/Handles.h"
#include "standins/machine/Machine.h"

#include <atomic>

namespace Testing {

class Latch {
public:
    explicit Latch(int count) : count_(count), open_(CreateEventW(nullptr, TRUE, count <= 0, nullptr))
    {
        Standin::Check(open_ ? ERROR_SUCCESS : GetLastError(), L"the event of a latch");
    }

    void countDown()
    {
        if (--count_ == 0)
            SetEvent(open_.get());
    }

    void wait() const { WaitForSingleObject(open_.get(), INFINITE); }

    void arriveAndWait()
    {
        countDown();
        wait();
    }

private:
    std::atomic<int> count_;
    Faltrix::UniqueHandle open_;
};

} // namespace Testing
