#include "foundation/win/UniqueResource.h"

#include <gmock/gmock.h>

#include <functional>
#include <iterator>

namespace Faltrix {
namespace {

int closed = 0;

void CloseAndSetAnError(int*) noexcept
{
    ++closed;
    SetLastError(ERROR_INVALID_HANDLE);
}

using Owned = UniqueResource<int*, CloseAndSetAnError>;

TEST(UniqueResource, KeepsTheLastErrorAcrossEveryClose)
{
    int first = 1;
    int second = 2;
    const std::function<void()> closings[] = {
        [&] { Owned(&first).reset(); },
        [&] { Owned(&first).reset(&second); },
        [&] { *Owned(&first).put() = nullptr; },
        [&] {
            Owned owned(&first);
            owned = Owned(&second);
        },
        [&] { const Owned owned(&first); },
    };
    for (size_t index = 0; index < std::size(closings); ++index) {
        SCOPED_TRACE(index);
        closed = 0;
        SetLastError(ERROR_FILE_NOT_FOUND);
        closings[index]();
        EXPECT_EQ(GetLastError(), DWORD{ERROR_FILE_NOT_FOUND});
        EXPECT_GE(closed, 1);
    }
}

} // namespace
} // namespace Faltrix
