// The localisation tool against the game's table reader: every text the tool takes reads back in
// the game exactly as written, and a text the game would cut is refused.
#include "cLocWriter.h"

#include "ui/cLocTable.h"
#include "ui/cTextIds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
static_assert(cLocWriter::MAX_TABLE_BYTES == cLocTable::MAX_FILE_BYTES);
static_assert(cLocWriter::ROW_COUNT == cLocTable::ROW_COUNT);

std::u16string Wide(const char* utf8)
{
    std::u16string out;
    for (const char* c = utf8; *c; ++c)
        out.push_back(static_cast<unsigned char>(*c));
    return out;
}

TEST(LocWriterAgreement, EveryTextTheToolTakesReadsBackInTheGameAsWritten)
{
    // English, Russian, and their UTF-16 form, as the game must show them.
    struct cText
    {
        std::string english, russian;
        std::u16string wideEnglish, wideRussian;
    };
    const std::vector<cText> texts = {
        {"plain", "\xd0\xb4\xd0\xb0", u"plain", u"\u0434\u0430"},
        {" leading blank", "  two", u" leading blank", u"  two"},
        {"trailing blank ", "x", u"trailing blank ", u"x"},
        {" ", "  ", u" ", u"  "},
        {"", "only Russian", u"", u"only Russian"},
        {"only English", "", u"only English", u""},
        {"/ like a comment", "// too", u"/ like a comment", u"// too"},
        {"KEY NOTE", "\xef\xbb\xbf", u"KEY NOTE", u"\uFEFF"},
        {"beyond \xf0\x9f\x98\x80 the plane", "\xe2\x80\xa8", u"beyond \U0001F600 the plane", u"\u2028"},
        {"\x0b\x0c\x1f", "#", u"\x0b\x0c\x1f", u"#"},
    };
    std::string source = "# a comment\n\n";
    for (size_t i = 0; i < texts.size(); ++i)
        source += cLocWriter::KeyOf(static_cast<int>(i) + 1) + "\t" + texts[i].english + "\t" + texts[i].russian +
                  (i % 2 ? "\r\n" : "\n");
    auto writer = std::make_unique<cLocWriter>();
    std::string error;
    ASSERT_TRUE(writer->ReadSource(source, error)) << error;
    const std::vector<unsigned char> bytes = writer->Write();
    auto table = std::make_unique<cLocTable>();
    ASSERT_TRUE(table->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    ASSERT_EQ(table->GetLanguageCount(), cLocWriter::LANGUAGE_COUNT);
    for (int language = 1; language <= cLocWriter::LANGUAGE_COUNT; ++language)
    {
        ASSERT_TRUE(table->SetLanguage(language));
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const int id = static_cast<int>(i) + 1;
            const char16_t* read = table->GetText(id);
            EXPECT_EQ(read ? std::u16string(read) : std::u16string(),
                      language == 1 ? texts[i].wideEnglish : texts[i].wideRussian) << id << " " << language;
            EXPECT_EQ(table->GetKeyName(id), cLocWriter::KeyOf(id));
        }
        // Rows the source leaves out are there, empty, and the last row is the table's last.
        const char16_t* last = table->GetText(cLocWriter::ROW_COUNT);
        EXPECT_EQ(last ? std::u16string(last) : std::u16string(), u"");
        EXPECT_EQ(table->GetKeyName(cLocWriter::ROW_COUNT), cLocWriter::KeyOf(cLocWriter::ROW_COUNT));
    }
    EXPECT_EQ(Wide(cLocWriter::KeyOf(1).c_str()), Wide(table->GetKeyName(1)));
}

TEST(LocWriterAgreement, TextsTheGameWouldCutAreRefused)
{
    const std::string key = cLocWriter::KeyOf(1);
    // A carriage return ending the line is its line end, as the game reads it too.
    const std::pair<std::string, std::string> cut[] = {
        {std::string("a\0b", 3), "x"}, {"x", std::string("a\0b", 3)}, {"a\rb", "x"}, {"x", "a\rb"}, {"\r", "x"},
        {std::string("\0", 1), "x"}, {"x", std::string("\0", 1)}, {"x", "\r\r"},
    };
    for (const auto& [english, russian] : cut)
    {
        SCOPED_TRACE(english + "|" + russian);
        cLocWriter writer;
        std::string error;
        EXPECT_FALSE(writer.ReadSource(key + "\t" + english + "\t" + russian + "\n", error));
        EXPECT_NE(error.find("line 1: a text holds a carriage return or a NUL"), std::string::npos) << error;
    }
}
}
