// Makes calls into the stand-ins fail, and counts what they have handed out. The state is one for the whole process,
// whichever DLL a stand-in lives in. Any thread may use it, and none of it allocates.
#pragma once

#include <string>
#include <string_view>

namespace Standin {

// Asked by a stand-in at the top of each call that the product makes and that can fail, with a name such as
// "IQvSubMgr::GetSubInfo".
bool ShouldFail(std::string_view call) noexcept;

// Decides which calls fail for as long as it lives. One at a time.
class Faults {
public:
    Faults() noexcept;
    Faults(const Faults&) = delete;
    Faults& operator=(const Faults&) = delete;
    ~Faults();

    void failEvery(std::string_view call) noexcept;
    // Fails one call, whatever its name: the first from now on is number 1.
    void failNumber(unsigned number) noexcept;
    // The name of the last call that was made to fail; empty when there was none.
    std::string failedCall() const;
};

// Marks what a stand-in does on a module's thread, so that a program that fails the module's allocations can leave the
// stand-in's alone. Unlike the rest, it is seen only within the program or DLL that it is linked into.
class OwnWork {
public:
    OwnWork() noexcept;
    OwnWork(const OwnWork&) = delete;
    OwnWork& operator=(const OwnWork&) = delete;
    ~OwnWork();

    static bool IsUnderWay() noexcept;

private:
    void* outer_;
};

// The COM objects of all stand-in servers that are alive, class factories included.
long LiveComObjects() noexcept;
void CountComObjects(long change) noexcept;

} // namespace Standin
