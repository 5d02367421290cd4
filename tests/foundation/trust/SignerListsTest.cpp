#include "foundation/trust/SignerLists.h"

#include <gmock/gmock.h>

namespace {

using namespace Faltrix;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(SignerLists, AreReadFromASignedScript)
{
    const auto lists = ParseSignerLists("before any section\r\n"
                                        "/*\r\n"
                                        " \t[ VER ]\t\r\n"
                                        "7 (spring)\r\n"
                                        "[ORG]\r\n"
                                        "  First, Inc. \r\n"
                                        "// a comment\r\n"
                                        "\r\n"
                                        "[SHA]\r\n"
                                        "000102030405060708090a0B0c0D0e0F101112ff\r\n"
                                        "[org]\r\n"
                                        "Another section\r\n"
                                        "[SER]\n"
                                        "0a1b\n"
                                        "[ORG]\r\n"
                                        "Zw\xF6lf\r\n"
                                        "[\r\n"
                                        "*/\r\n"
                                        "// SIG // Begin signature block\r\n"
                                        "Unsigned Intruder\r\n"
                                        "[]\r\n");
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->version, 7);
    EXPECT_THAT(lists->organisations, ElementsAre(L"First, Inc.", L"Zw\u00F6lf", L"["));
    EXPECT_THAT(lists->refusedSerials, ElementsAre(L"0a1b"));
    EXPECT_THAT(lists->rootThumbprints,
                ElementsAre(Thumbprint{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 255}));
}

TEST(SignerLists, NeedOneVersionAndNamedSections)
{
    for (const char* text : {"", "[ORG]\nA", "[VER]", "[VER]\n7\n8", "[VER]\n7\n[VER]\n8", "[VER]\nv7", "[VER]\n-7",
                             "[ver]\n7", "[VER]\n7\n[ \t]", "// SIG //\n[VER]\n7"})
        EXPECT_FALSE(ParseSignerLists(text)) << text;

    const auto least = ParseSignerLists("[VER]\n7");
    ASSERT_TRUE(least);
    EXPECT_THAT(least->organisations, IsEmpty());
}

TEST(SignerLists, KeepAnUnreadableThumbprintAsOneThatMatchesNothing)
{
    for (const std::string& line :
         {std::string("abc"), std::string("abcd"), std::string(42, 'a'), std::string(38, 'a') + "g0"}) {
        const auto lists = ParseSignerLists("[VER]\n7\n[SHA]\n" + line);
        EXPECT_THAT(lists.value().rootThumbprints, ElementsAre(std::nullopt)) << line;
    }
}

} // namespace
