#include "foundation/ini/ObfuscatedIniReader.h"
#include "standins/machine/Machine.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

namespace Faltrix {
namespace {

using testing::ElementsAre;
using testing::Pair;

// The number 5 and the text "caf\xE9", worked out with a separate implementation in Python.
const std::string kScrambledFile =
    "[Config]\r\n"
    "_Count=51565247010000000400000004000000010000007438D5C6D918507180A3A2980229EAF9AE\r\n"
    "Count=EC68A27D73\r\n"
    "_Name=51565247010000000400000001000000010000001AABC610C2F0F432EC507BFAA5C57E1F72\r\n"
    "Name=8E6B83F571\r\n";

class IniReader : public testing::Test {
protected:
    CObfuscatedIniReader load(const std::string& content, bool onlyScrambled)
    {
        Standin::WriteFileBytes(path, content);
        CObfuscatedIniReader reader(onlyScrambled);
        EXPECT_TRUE(reader.Load(path));
        return reader;
    }

    Testing::TempFolder folder;
    const std::wstring path = folder / L"test.ini";
    int number = 0;
    std::wstring text;
};

TEST_F(IniReader, CreatesAMissingFileWithTheKnownBytes)
{
    CObfuscatedIniReader reader(true);
    EXPECT_FALSE(reader.WriteInt(L"Config", L"Count", 5));
    EXPECT_FALSE(reader.Load(path));
    EXPECT_TRUE(reader.WriteInt(L"Config", L"Count", 5));
    EXPECT_TRUE(reader.WriteString(L"Config", L"Name", L"caf\u00e9"));

    EXPECT_EQ(Standin::ReadFileBytes(path), kScrambledFile);
    EXPECT_TRUE(reader.GetInt(L"Config", L"Count", number));
    EXPECT_EQ(number, 5);
}

TEST_F(IniReader, SeesOnlyScrambledValuesWhenAskedTo)
{
    const CObfuscatedIniReader reader = load(kScrambledFile + "Plain=12abc", true);
    EXPECT_TRUE(reader.GetInt(L"Config", L"Count", number));
    EXPECT_EQ(number, 5);
    EXPECT_TRUE(reader.GetString(L"Config", L"Name", text));
    EXPECT_EQ(text, L"caf\u00e9");
    EXPECT_FALSE(reader.GetInt(L"Config", L"Plain", number));
    EXPECT_FALSE(reader.GetInt(L"config", L"Count", number));

    EXPECT_TRUE(load(kScrambledFile + "Plain=12abc", false).GetInt(L"Config", L"Plain", number));
    EXPECT_EQ(number, 12);
}

TEST_F(IniReader, TheBaseReaderWritesPlainTextOverTheOldValue)
{
    CObfuscatedIniReader reader = load("[A]\r\nk=old\r\n", false);
    EXPECT_TRUE(reader.CBaseIniReader::WriteString(L"A", L"k", L"new"));
    EXPECT_EQ(Standin::ReadFileBytes(path), "[A]\r\nk=new\r\n");
    EXPECT_TRUE(reader.GetString(L"A", L"k", text));
    EXPECT_EQ(text, L"new");
}

TEST_F(IniReader, LeavesADamagedValuePlain)
{
    const std::pair<std::string, std::string> damages[] = {{"Name=8E", "Name=8F"},
                                                           {"Name=8E6B83F571", "Name="},
                                                           {"Name=8E6B83F571", "Name=8E6"},
                                                           {"Name=8E6B83F571", ""},
                                                           {"_Name=5156524701", "_Name=5156524702"},
                                                           {"0000000100000001000000", "0000000100000000000000"},
                                                           {"7E1F72", "7E1F"}};
    for (const auto& [from, to] : damages) {
        std::string content = kScrambledFile;
        content.replace(content.find(from), from.size(), to);
        EXPECT_FALSE(load(content, true).GetString(L"Config", L"Name", text)) << from << " -> " << to;
    }
}

TEST_F(IniReader, ParsesLines)
{
    CObfuscatedIniReader reader = load("top=1\n  [ A ]  \n;c=1\nno equals\n k = a=b \nk=second\n[ ]\n" +
                                           std::string(1023, 'x') + "rest=of a long line",
                                       false);
    reader.ParseLine(MAKEINTRESOURCEA(101));

    CBaseIniReader::Section values;
    EXPECT_TRUE(reader.GetSection(L"A", values));
    EXPECT_THAT(values, ElementsAre(Pair(L"from", L"resource"), Pair(L"k", L"a=b"), Pair(L"rest", L"of a long line")));
    EXPECT_TRUE(reader.GetStringByKey(L".top", text));
}

} // namespace
} // namespace Faltrix
