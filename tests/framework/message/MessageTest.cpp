/*
 * Checks messages and their 108-byte headers by turning each header into a byte array and
 * comparing all of it with an expected array. One helper builds what a newly made header holds,
 * the other a source of nearly all different bytes, so a byte that is lost, moved or left stale
 * shows up as a mismatch. The flag and extension helpers run on a local copy of the template.
 */
#include "framework/message/Message.h"

#include "foundation/win/ScopeExit.h"

#include <gmock/gmock.h>

#include <windows.h>

#include <array>
#include <bit>
#include <numeric>

namespace {

using namespace Quenra;

using HeaderBytes = std::array<uint8_t, 108>;

HeaderBytes BytesOf(const MessageHeader* header)
{
    return std::bit_cast<HeaderBytes>(*header);
}

HeaderBytes FreshHeader(uint8_t totalSize)
{
    HeaderBytes bytes{};
    bytes[0] = 1;
    bytes[2] = totalSize;
    bytes[10] = 2;
    bytes[100] = 0x0B;
    bytes[102] = 8;
    return bytes;
}

// No two bytes are alike, but for the kind and a totalSize of 200.
HeaderBytes ForeignHeader(uint8_t kind)
{
    HeaderBytes bytes;
    std::iota(bytes.begin(), bytes.end(), 100);
    bytes[2] = 200;
    // The upper bytes of size and kind are cleared, so the size reads exactly 200 and the kind
    // equals the argument.
    bytes[3] = bytes[4] = bytes[5] = bytes[11] = 0;
    bytes[10] = kind;
    return bytes;
}

TEST(Message, StartsWithTheTemplateHeaderAndItsOwnSize)
{
    // Each text takes two bytes a character and has a terminator: 108 + 4 + 4 + 2 = 118, and below
    // 108 + 10 + 6 + 6 = 130.
    const auto message = createMessage(L"n", L"s", L"");
    EXPECT_EQ(BytesOf(message->getHeader()), FreshHeader(118));
    EXPECT_EQ(createMessage(L"name", L"me", L"{}")->getHeader()->totalSize, 130u);
}

TEST(Message, IsSentByTheOwnFileWhenNoSenderIsGiven)
{
    const auto message = createIncomingMessage(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(message->getName(), L"");
    EXPECT_EQ(message->getSender(), L"framework_tests.exe");
    EXPECT_EQ(message->getPayload(), L"");
    EXPECT_EQ(BytesOf(message->getHeader()), FreshHeader(0));
}

TEST(MessageHeader, TheExtendedFormIsCopiedWhole)
{
    const auto source = std::bit_cast<MessageHeader>(ForeignHeader(2));
    EXPECT_EQ(BytesOf(createIncomingMessage(&source, L"n", L"s", L"p")->getHeader()), ForeignHeader(2));
}

TEST(MessageHeader, TheOlderFormIsWidenedWithoutReadingPastItsEnd)
{
    constexpr size_t kPage = 4096;
    auto* const pages = static_cast<uint8_t*>(VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE, PAGE_NOACCESS));
    const Faltrix::ScopeExit release([&] { VirtualFree(pages, 0, MEM_RELEASE); });
    ASSERT_TRUE(VirtualAlloc(pages, kPage, MEM_COMMIT, PAGE_READWRITE));
    // The 100 bytes end where the uncommitted page starts, so reading one byte more would fault.
    uint8_t* const source = pages + kPage - 100;
    std::copy_n(ForeignHeader(1).begin(), 100, source);

    // Filled with other values first, so that an extension left unwritten is noticed.
    auto header = std::bit_cast<MessageHeader>(ForeignHeader(2));
    copyMessageHeader(&header, reinterpret_cast<const MessageHeader*>(source));

    HeaderBytes expected = FreshHeader(0);
    std::copy_n(ForeignHeader(2).begin(), 100, expected.begin());
    // The size grows by the 8 added bytes, from 200 to 208.
    expected[2] = 208;
    EXPECT_EQ(BytesOf(&header), expected);
}

TEST(MessageHeader, HelpersTouchOnlyWhatTheyName)
{
    MessageHeader header = kHeaderTemplate;
    header.flags = 0x80000003;
    setHeaderFlag(&header, 4);
    clearHeaderFlag(&header, 0);
    // An index of 34 must change nothing. Taken modulo 32 it would set bit 2 and give 0x80000016.
    setHeaderFlag(&header, 34);
    EXPECT_EQ(header.flags, 0x80000012u);
    EXPECT_TRUE(isHeaderFlagSet(&header, 31));
    // Bit 1 is set, so an index of 33 that wrapped round would answer true.
    EXPECT_FALSE(isHeaderFlagSet(&header, 33));

    EXPECT_EQ(getHeaderExtension(&header, 2), &header.extension);
    EXPECT_EQ(getHeaderExtension(&header, 1), nullptr);
    header.kind = 1;
    EXPECT_EQ(getHeaderExtension(&header, 2), nullptr);
    EXPECT_EQ(getHeaderExtension(&header, 1), nullptr);
}

} // namespace
