#include "foundation/crypto/Wipe.h"

#include "tests/support/ResourceUsage.h"

#include <gmock/gmock.h>

#include <vector>

namespace Faltrix {
namespace {

using testing::AllOf;
using testing::Each;
using testing::ElementsAreArray;
using testing::Ge;
using testing::SizeIs;

const std::wstring kSecret = L"xO3zJ1pQ0vN9aQ2lR6tK8sW4yH7bC5dE1fG2hJ3kL4m=";

// What reached the free function: the whole block, as it was handed back.
std::vector<BYTE> g_freed;

HLOCAL RecordAndFree(HLOCAL memory)
{
    const auto* block = static_cast<const BYTE*>(memory);
    g_freed.assign(block, block + LocalSize(memory));
    return LocalFree(memory);
}

// The secret as DPAPI seals it for the machine; the seal is given back at once.
std::vector<BYTE> Sealed(const std::wstring& text)
{
    DATA_BLOB plain{static_cast<DWORD>(text.size() * sizeof(wchar_t)),
                    reinterpret_cast<BYTE*>(const_cast<wchar_t*>(text.data()))};
    DATA_BLOB sealed{};
    if (!CryptProtectData(&plain, nullptr, nullptr, nullptr, nullptr,
                          CRYPTPROTECT_LOCAL_MACHINE | CRYPTPROTECT_UI_FORBIDDEN, &sealed))
        throw std::runtime_error("DPAPI cannot seal the secret.");
    std::vector<BYTE> bytes(sealed.pbData, sealed.pbData + sealed.cbData);
    LocalFree(sealed.pbData);
    return bytes;
}

template <typename Plain>
bool Unprotect(std::vector<BYTE>& sealed, Plain& plain)
{
    DATA_BLOB blob{static_cast<DWORD>(sealed.size()), sealed.data()};
    return CryptUnprotectData(&blob, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, plain.put());
}

TEST(UnprotectedData, HandsThePlaintextBackWipedAndToLocalFree)
{
    std::vector<BYTE> sealed = Sealed(kSecret);
    const auto* secretBytes = reinterpret_cast<const BYTE*>(kSecret.data());
    {
        BasicUnprotectedData<RecordAndFree> plain;
        ASSERT_TRUE(Unprotect(sealed, plain));
        EXPECT_THAT(plain.bytes(), ElementsAreArray(secretBytes, kSecret.size() * sizeof(wchar_t)));
        ASSERT_TRUE(Unprotect(sealed, plain));
        EXPECT_THAT(g_freed, AllOf(SizeIs(Ge(kSecret.size() * sizeof(wchar_t))), Each(0)));
        g_freed.clear();
    }
    EXPECT_THAT(g_freed, AllOf(SizeIs(Ge(kSecret.size() * sizeof(wchar_t))), Each(0)));

    const auto unprotectAndLetGo = [&] {
        UnprotectedData plain;
        EXPECT_TRUE(Unprotect(sealed, plain));
    };
    unprotectAndLetGo();
    const size_t heap = Testing::HeapBytesInUse();
    for (int round = 0; round < 10; ++round)
        unprotectAndLetGo();
    EXPECT_EQ(Testing::HeapBytesInUse(), heap);
}

TEST(Wipe, ZeroesAllTheRoomOfATextInPlace)
{
    for (const size_t length : {size_t{3}, kSecret.size()}) {
        std::wstring text = kSecret.substr(0, length);
        text.reserve(2 * length);
        const wchar_t* const room = text.data();
        const size_t capacity = text.capacity();

        Wipe(text);
        EXPECT_TRUE(text.empty());
        EXPECT_EQ(text.data(), room);
        EXPECT_THAT(std::span(room, capacity + 1), Each(L'\0')) << length;
    }
}

TEST(Wipe, AppendingToASecretKeepsItWhole)
{
    std::wstring text;
    for (size_t at = 0; at < kSecret.size(); at += 5)
        AppendSecret(text, std::wstring_view(kSecret).substr(at, 5));
    EXPECT_EQ(text, kSecret);
}

} // namespace
} // namespace Faltrix
