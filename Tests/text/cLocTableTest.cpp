/*
 * Loads tab-separated UTF-16 text into localisation tables and checks what comes back by id, key
 * and language, first for small made-up files, good and damaged, then for the table the build
 * writes. The free lookup functions take no table: they answer from the one made and loaded last,
 * so a test that makes a second table moves every later lookup to it. Text ids count data rows
 * from 1. Languages are chosen from 1 but reported from 0. A table takes one load only, which is
 * why each case makes its own.
 */
#include "ui/cLocTable.h"

#include "System/cSystemFolders.h"
#include "ui/cTextIds.h"
#include "Vision/VisError_cl.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Writes the low byte first whatever the machine's own order. No byte-order mark is added, so
// these tests also show that the loader does not need one.
std::vector<uint8_t> Utf16Le(const std::u16string& text)
{
    std::vector<uint8_t> bytes;
    for (char16_t c : text)
    {
        bytes.push_back(static_cast<uint8_t>(c & 0xFF));
        bytes.push_back(static_cast<uint8_t>(c >> 8));
    }
    return bytes;
}

// Keeps an absent text apart from an empty one in comparisons and in failure messages; building a
// string from a null pointer would be undefined.
std::u16string Text(const char16_t* text) { return text ? std::u16string(text) : std::u16string(u"<null>"); }

class cLocTableTest : public ::testing::Test
{
protected:
    void Load(const std::u16string& file)
    {
        const std::vector<uint8_t> bytes = Utf16Le(file);
        // A failed ASSERT leaves only this helper: the test is marked as failed but its next lines
        // still run.
        ASSERT_TRUE(mTable->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    }
    // The header and `rows` data rows "K<n>\t-\tE<n>\tR<n>".
    static std::u16string Rows(int rows)
    {
        std::u16string file = u"KEY\tNOTE\tEnglish\tRussian\n";
        for (int n = 1; n <= rows; ++n)
        {
            const std::string number = std::to_string(n);
            // The digits are plain ASCII, so copying them one by one into 16-bit characters is
            // enough.
            const std::u16string wide(number.begin(), number.end());
            file += u"K" + wide + u"\t-\tE" + wide + u"\tR" + wide + u"\n";
        }
        return file;
    }

    std::unique_ptr<cLocTable> mTable = std::make_unique<cLocTable>();
};
}

TEST_F(cLocTableTest, ColumnsGiveLanguagesAndRowsGiveIds)
{
    // Comment lines and blank lines take no id, so FIRST, SECOND, THIRD and LAST are 1 to 4
    // despite the lines between them. The first two columns are not languages, which leaves three.
    // The byte-order mark stands after a comment, not at the start of the file. Its escape ends at
    // the K because K is no hex digit; a header starting with A to F would be read into it.
    Load(u"// a comment before the header\r\n"
         u"\xFEFFKEY\tNOTE\tEN\tDE\tRU\r\n"
         u"FIRST\tnote\tone\r\n"
         u"/ a comment between rows\n"
         u"\n\t  \r\n"
         u"SECOND   \tnote\ttwo words \tzwei\t\textra\tignored\n"
         u"THIRD \tnote\t\t\t\n"
         u"LAST\tnote\tend without line end");
    EXPECT_EQ(3, mTable->GetLanguageCount());
    EXPECT_EQ(u"one", Text(GetLocalizedText(1)));
    EXPECT_EQ(u"two words ", Text(GetLocalizedText(2)));   // inner and trailing spaces stay
    EXPECT_EQ(u"", Text(GetLocalizedText(3)));             // two TABs: empty, not missing
    EXPECT_EQ(u"end without line end", Text(GetLocalizedText(4)));
    EXPECT_EQ(nullptr, GetLocalizedText(5));

    EXPECT_TRUE(mTable->SetLanguage(2));
    EXPECT_EQ(nullptr, GetLocalizedText(1));               // a short row leaves later languages null
    EXPECT_EQ(u"zwei", Text(GetLocalizedText(2)));
    EXPECT_TRUE(mTable->SetLanguage(3));
    // SECOND's third language is the empty field between two TABs; the fields after it have no
    // column in the header and are dropped.
    EXPECT_EQ(u"", Text(GetLocalizedText(2)));

    EXPECT_STREQ("SECOND", mTable->GetKeyName(2));         // spaces then a TAB read as one TAB
    EXPECT_STREQ("THIRD", mTable->GetKeyName(3));
    EXPECT_EQ(1, mTable->FindTextId("FIRST"));
    EXPECT_EQ(4, mTable->FindTextId("LAST"));
    // Keys match by case. The answer for an unknown key is an id that a full table does have a row
    // for, so only HasKey tells the two apart.
    EXPECT_EQ(cLocTable::MISSING_TEXT_ID, mTable->FindTextId("last"));
    EXPECT_EQ(cLocTable::MISSING_TEXT_ID, mTable->FindTextId(nullptr));
    EXPECT_TRUE(mTable->HasKey("THIRD"));
    EXPECT_FALSE(mTable->HasKey("NOTE"));
    EXPECT_FALSE(mTable->HasKey(nullptr));
    // The key list is an array from 0, so index 1 holds id 2.
    EXPECT_STREQ("SECOND", GetLocKeys()[1].mKey);
    EXPECT_EQ(2, GetLocKeys()[1].mTextId);
}

TEST_F(cLocTableTest, LanguageSelectionStaysInsideTheFile)
{
    Load(Rows(3));
    ASSERT_EQ(2, mTable->GetLanguageCount());
    // One below the range, one above it, and two far outside: each is refused and the language in
    // use stays.
    for (int refused : {0, 3, -1, 99})
    {
        EXPECT_FALSE(mTable->SetLanguage(refused)) << refused;
        EXPECT_EQ(0, mTable->GetCurrentLanguage()) << refused;
    }
    EXPECT_TRUE(mTable->SetLanguage(2));
    EXPECT_EQ(u"R3", Text(GetLocalizedText(3)));
    // Choosing the language already in use succeeds and changes nothing.
    EXPECT_TRUE(mTable->SetLanguage(2));
    EXPECT_EQ(1, mTable->GetCurrentLanguage());
    EXPECT_EQ(u"R1", Text(GetLocalizedText(1)));
}

TEST_F(cLocTableTest, RowCountBounds)
{
    // One row more than the table holds: row 2222 is kept, and row 2223 is left out of both the
    // texts and the keys.
    Load(Rows(cLocTable::ROW_COUNT + 1));
    EXPECT_EQ(u"E2222", Text(GetLocalizedText(2222)));
    for (int outside : {0, 2223, -5})
        EXPECT_EQ(nullptr, GetLocalizedText(outside)) << outside;
    EXPECT_EQ(cLocTable::MISSING_TEXT_ID, mTable->FindTextId("K2223"));

    // Lookups now go to this table although mTable is still alive: 2001 is null below, while
    // mTable has a text for it.
    auto shorter = std::make_unique<cLocTable>();
    const std::vector<uint8_t> bytes = Utf16Le(Rows(2000));
    shorter->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size()));
    EXPECT_EQ(u"E2000", Text(GetLocalizedText(2000)));
    EXPECT_EQ(nullptr, GetLocalizedText(2001));
    // An id without a row has an empty key name, not a null one.
    EXPECT_STREQ("", shorter->GetKeyName(2001));
}

TEST_F(cLocTableTest, DamagedFilesLeaveAUsableTable)
{
    EXPECT_EQ(nullptr, GetLocalizedText(1));               // before loading

    struct cCase
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
        int mLanguages;
        const char16_t* mFirstText;     // null: none
        const char* mFirstKey;
    };
    // The extra byte is half a character; it is dropped and the text before it stays "x".
    std::vector<uint8_t> odd = Utf16Le(u"KEY\tN\tEN\nA\t-\tx");
    odd.push_back(0x41);
    std::vector<uint8_t> huge(20u * 1024 * 1024, 0x20);
    // A file's contents never make the load fail here; they only decide how much of it can be
    // used. Without language columns the key is still read but no text is. A last line with a key
    // and no TAB makes no row. A key outside ASCII becomes empty, while its row keeps its id and
    // text.
    const std::vector<cCase> cases = {
        {"header without columns", Utf16Le(u"KEY\nA\t-\tx\tz\n"), 0, nullptr, "A"},
        {"header with one column", Utf16Le(u"KEY\tNOTE\nA\t-\tx\n"), 0, nullptr, "A"},
        {"odd byte count", odd, 1, u"x", "A"},
        {"20 MB file", huge, 0, nullptr, ""},
        {"final key alone", Utf16Le(u"KEY\tN\tEN\nA\t-\tx\nB"), 1, u"x", "A"},
        {"non-ASCII key", Utf16Le(u"KEY\tN\tEN\n\u00C4RGER\t-\tx\n"), 1, u"x", ""},
        {"empty file", {}, 0, nullptr, ""},
        {"only zero characters", std::vector<uint8_t>(64, 0), 0, nullptr, ""},
    };
    for (const cCase& c : cases)
    {
        auto table = std::make_unique<cLocTable>();
        EXPECT_TRUE(table->LoadFromBytes(c.mBytes.data(), static_cast<int64_t>(c.mBytes.size()))) << c.mName;
        EXPECT_EQ(c.mLanguages, table->GetLanguageCount()) << c.mName;
        const char16_t* first = GetLocalizedText(1);
        if (c.mFirstText)
            EXPECT_EQ(std::u16string(c.mFirstText), Text(first)) << c.mName;
        else
            EXPECT_EQ(nullptr, first) << c.mName;
        EXPECT_STREQ(c.mFirstKey, table->GetKeyName(1)) << c.mName;
        // One past the last language; for a table with none, that is language 1.
        EXPECT_FALSE(table->SetLanguage(c.mLanguages + 1)) << c.mName;
        EXPECT_FALSE(table->HasKey("B")) << c.mName;
    }
}

TEST_F(cLocTableTest, ALoadedTableIsNotLoadedAgain)
{
    Load(Rows(2));
    const std::vector<uint8_t> other = Utf16Le(u"KEY\tN\tEN\nX\t-\tother\n");
    // The second load is refused as a whole, so the first file's texts remain.
    EXPECT_FALSE(mTable->LoadFromBytes(other.data(), static_cast<int64_t>(other.size())));
    EXPECT_EQ(u"E1", Text(GetLocalizedText(1)));
}

TEST(cLocTableShipped, EveryTextIdNamesItsRow)
{
    // The build writes the table beside the programs.
    VString folder;
    ASSERT_TRUE(cSystemFolders::GetExecutableFolder(folder));
    std::ifstream file(std::string(folder.AsChar()) + "/Loc/loc_unicode.csv", std::ios::binary);
    ASSERT_TRUE(file) << "the build writes Loc/loc_unicode.csv";
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ASSERT_EQ(0xFF, bytes.at(0));   // little-endian byte-order mark
    ASSERT_EQ(0xFE, bytes.at(1));
    auto table = std::make_unique<cLocTable>();
    ASSERT_TRUE(table->LoadFromBytes(bytes.data(), static_cast<int64_t>(bytes.size())));
    EXPECT_EQ(2, table->GetLanguageCount());

    int count = 0;
    const cTextIds::cEntry* ids = cTextIds::GetTable(count);
    // Ties the fixed id list to the file: a row added, removed or moved in one but not the other
    // shifts the ids and fails here.
    for (int i = 0; i < count; ++i)
        EXPECT_STREQ(cTextIds::GetRowName(ids[i].mValue), table->GetKeyName(ids[i].mValue)) << ids[i].mValue;
    // The armament screen's scale names sit in rows named for what they say, not for the
    // how-to-play labels the fixed list meant them for; each scale has its own row.
    struct cOwnRow
    {
        const char* mName;
        const char* mFixedName;
        std::u16string mEnglish;
    };
    const cOwnRow own[] = {
        {"ARMAMENT_ARMOUR", "HOW_TO_PLAY_GUI_0", u"Armour"},
        {"ARMAMENT_FLARES_RANGE", "HOW_TO_PLAY_GUI_4", u"Range"},
        {"ARMAMENT_CHAIN_GUN", "HOW_TO_PLAY_GUI_7", u"Chain gun"},
        {"ARMAMENT_GUN_RANGE", "HOW_TO_PLAY_GUI_8", u"Range"},
        {"ARMAMENT_GUN_RELOAD", "HOW_TO_PLAY_GUI_9", u"Reload"},
    };
    // The fixed name still finds the id in code, but the file carries only the row's own name.
    // HOW_TO_PLAY_GUI_0, for example, gives the id whose row is ARMAMENT_ARMOUR and whose text is
    // "Armour".
    for (const cOwnRow& row : own)
    {
        const int id = cTextIds::Find(row.mFixedName);
        EXPECT_EQ(id, cTextIds::FindIdByRowName(row.mName)) << row.mName;
        EXPECT_EQ(id, table->FindTextId(row.mName)) << row.mName;
        EXPECT_FALSE(table->HasKey(row.mFixedName)) << row.mName;
        EXPECT_EQ(row.mEnglish, Text(GetLocalizedText(id))) << row.mName;
    }
    int ownCount = 0;
    (void)cTextIds::GetOwnRowNames(ownCount);
    EXPECT_EQ(10, ownCount);
    int unnamed = 0;
    // Ids without a name get a key made from their number. With 13 of them, the list must hold
    // 2222 - 13 = 2209 entries; an id listed twice would push the sum past the row count.
    for (int id = 1; id <= cLocTable::ROW_COUNT; ++id)
        if (!cTextIds::GetName(id))
        {
            ++unnamed;
            EXPECT_EQ("TEXT_" + std::to_string(id), table->GetKeyName(id));
        }
    EXPECT_EQ(13, unnamed);
    EXPECT_EQ(cLocTable::ROW_COUNT, count + unnamed);

    const int hint = cTextIds::Find("AFG1_HINT_FIRE_MG");
    EXPECT_EQ(hint, table->FindTextId("AFG1_HINT_FIRE_MG"));
    EXPECT_EQ(u"Press #FirePrimary# to fire the chain gun.", Text(GetLocalizedText(hint)));
    // A row without our texts: empty in English; the last column, empty at the line's end, has none.
    EXPECT_EQ(u"", Text(GetLocalizedText(cTextIds::Find("AFG1_HINT_TAKEOFF"))));
    ASSERT_TRUE(table->SetLanguage(2));
    EXPECT_EQ(u"Нажмите #FirePrimary#, чтобы стрелять из пушки.", Text(GetLocalizedText(hint)));
    EXPECT_EQ(nullptr, GetLocalizedText(cTextIds::Find("AFG1_HINT_TAKEOFF")));
}

// A screen shows an id whose text is absent or empty as the missing-text form with its id (the
// label is row 1706's text), each id reported once; ids outside the table stay null.
TEST_F(cLocTableTest, AnIdWithoutTextShowsTheMissingTextFormReportedOnce)
{
    std::vector<std::string> warnings;
    // The lambda captures nothing, so it can become a plain function pointer, and the vector
    // reaches it through the user pointer. It must be removed with the same pair before the vector
    // goes out of scope.
    const VisErrorCallback_t collect = [](int kind, const char* text, void* user) {
        if (kind == VIS_ERROR_WARNING)
            static_cast<std::vector<std::string>*>(user)->push_back(text);
        return 0;
    };
    ASSERT_TRUE(VisError_cl::Get().AddCallback(collect, &warnings));
    // The rows end at the label's own, 1706, so EMPTY becomes row 1707, with no English text, and
    // 1708 has no row at all. The label "E1706" and the id then give "E1706 1707".
    Load(Rows(cLocTable::MISSING_TEXT_ID) + u"EMPTY\t-\t\tR\n");
    const int empty = cLocTable::MISSING_TEXT_ID + 1;
    const int absent = cLocTable::MISSING_TEXT_ID + 2;
    // The second round asks for the same ids again: two warnings in the end, not four, show that
    // each was reported once.
    for (int round = 0; round < 2; ++round)
    {
        EXPECT_EQ(u"E1", Text(GetLocalizedDisplayText(1)));
        EXPECT_EQ(u"E1706 1707", Text(GetLocalizedDisplayText(empty)));
        EXPECT_EQ(u"E1706 1708", Text(GetLocalizedDisplayText(absent)));
        EXPECT_EQ(nullptr, GetLocalizedDisplayText(0));
        EXPECT_EQ(nullptr, GetLocalizedDisplayText(cLocTable::ROW_COUNT + 1));
    }
    EXPECT_EQ(u"", Text(GetLocalizedText(empty)));    // the plain text stays as the file gave it
    VisError_cl::Get().RemoveCallback(collect, &warnings);
    ASSERT_EQ(warnings.size(), 2u);
    // The warning adds the key when the row has one; 1708 has none to name. The order is that of
    // the first lookups.
    EXPECT_NE(warnings[0].find("text 1707 (EMPTY)"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("text 1708"), std::string::npos) << warnings[1];
}
