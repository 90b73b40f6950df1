#include "Vision/VPrintablePath.h"
#include "Vision/VPrintableText.h"

#include <gtest/gtest.h>

#include <string>

TEST(VPrintableText, ShowsWhatATerminalWouldActOnAsEscapes)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain ASCII and a game path", "data\\level\\outpost 1.lua", "data\\level\\outpost 1.lua"},
        {"line breaks and a tab", "a\nb\r\nc\td", "a\\nb\\r\\nc\\td"},
        {"escape sequence", "x\x1b[2Jy", "x\\x1B[2Jy"},
        {"NUL, bell and DEL", std::string("a\0b\x07\x7f", 5), "a\\x00b\\x07\\x7F"},
        {"UTF-8 letters stay", "Zürich ИМЯ 名", "Zürich ИМЯ 名"},
        {"C1 control (CSI)", "a\xc2\x9b" "31mb", "a\\u009B31mb"},
        {"line and paragraph separators", "a\xe2\x80\xa8" "b\xe2\x80\xa9", "a\\u2028b\\u2029"},
        {"right-to-left override", "abc\xe2\x80\xaegpj.exe", "abc\\u202Egpj.exe"},
        {"stray continuation byte", "a\x80z", "a\\x80z"},
        {"lead byte at the end", "ab\xc3", "ab\\xC3"},
        {"overlong slash", "\xc0\xaf", "\\xC0\\xAF"},
        {"surrogate half", "\xed\xa0\x80", "\\xED\\xA0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"empty", "", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VPrintableText(std::string_view(c.text)), c.shown);
    }
    EXPECT_EQ(VPrintableText(static_cast<const char*>(nullptr)), "");
}

TEST(VPrintableText, CutsLongTextAtAWholeCharacterAndSaysSo)
{
    struct Case
    {
        const char* name;
        std::string text;
        size_t maxBytes;
        std::string shown;
    };
    const Case cases[] = {
        {"exactly the limit is whole", std::string(10, 'a'), 10, std::string(10, 'a')},
        {"one past the limit", std::string(11, 'a'), 10, std::string(10, 'a') + "...(cut, 11 bytes in all)"},
        // "é" is two bytes: at 9 + 2 it would pass 10, so it goes whole.
        {"never half a character", std::string(9, 'a') + "é", 10, std::string(9, 'a') + "...(cut, 11 bytes in all)"},
        // "\n" shows as two bytes; half an escape is never shown.
        {"never half an escape", std::string(9, 'a') + "\n", 10, std::string(9, 'a') + "...(cut, 10 bytes in all)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VPrintableText(std::string_view(c.text), c.maxBytes), c.shown);
    }

    // Tens of kilobytes of line breaks: one bounded line.
    const std::string flood(40000, '\n');
    const std::string shown = VPrintableText(std::string_view(flood));
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_LE(shown.size(), PRINTABLE_TEXT_MAX_BYTES + 40);
    EXPECT_NE(shown.find("(cut, 40000 bytes in all)"), std::string::npos);
}

TEST(VPrintablePath, CutsALongPathInItsMiddleSoItsFileNameStays)
{
    // 100 bytes, shown in 60: the mark takes 29, the end 21 of the 31 left (two thirds, rounded
    // in its favour), the start the other 10.
    const std::string path = "/data/" + std::string(85, 'x') + "/file.csv";
    ASSERT_EQ(path.size(), 100u);
    EXPECT_EQ(VPrintablePath(path, 60), "/data/xxxx...(cut, 100 bytes in all)..." + std::string(12, 'x') + "/file.csv");
    // Within the limit a path is only escaped.
    EXPECT_EQ(VPrintablePath(std::string_view("archives/\nsystem.index"), 60), "archives/\\nsystem.index");
    EXPECT_EQ(VPrintablePath(static_cast<const char*>(nullptr)), "");

    // Two-byte letters on both sides of the cut: neither side ends in half a character, and the
    // name stays whole.
    std::string deep = "/";
    for (int i = 0; i < 150; ++i)
        deep += "д";
    deep += "/имя.txt";
    for (size_t limit : {61, 62, 200})
    {
        SCOPED_TRACE(limit);
        const std::string shown = VPrintablePath(deep, limit);
        EXPECT_LE(shown.size(), limit);
        EXPECT_EQ(shown.rfind("/имя.txt"), shown.size() - std::string("/имя.txt").size());
        EXPECT_EQ(shown.rfind("/д", 0), 0u);
        EXPECT_NE(shown.find("(cut, " + std::to_string(deep.size()) + " bytes in all)"), std::string::npos);
        EXPECT_EQ(VPrintableText(std::string_view(shown), 1000), shown) << "a character was cut in half";
    }
}
