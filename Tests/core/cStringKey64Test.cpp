/*
 * Compares the text hash and the two-word keys built on it with fixed numbers, so a change of
 * algorithm shows even where the code still agrees with itself. Raw hashes come first, then keys
 * as pairs of such hashes, and last path keys as the keys of folded text. The same words recur in
 * the tables: when the hash cases pass and the key cases fail, look at how the text is split.
 */
#include "core/cStringKey64.h"

#include "core/cWarningCounter.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Published MurmurHash2 results (seed 0x9747b28c) and values worked with an independent
// implementation for the game's seed; "a" and "bc" also appear in the key of "abc".
TEST(MurmurHash2, MatchesReferenceValues)
{
    const std::string lorem = "Lorem ipsum dolor sit amet, consectetur adipisicing elit";
    struct Case
    {
        const char* name;
        std::string bytes;
        uint32_t seed;
        uint32_t expected;
    };
    // Input is mixed in blocks of four bytes and a tail of up to three: 56 bytes make 14 blocks, 7
    // make one block and a tail of three. Zero bytes still pass through the final mix, so the
    // result is 0 for seed 0 but not for SEED.
    const Case cases[] = {
        {"56 bytes, whole blocks", lorem, 0x9747b28cu, 0xb3bf597eu},
        {"52 bytes from offset 2", lorem.substr(2, lorem.size() - 4), 0x9747b28cu, 0x4d666d90u},
        {"zero bytes", "", cStringKey64::SEED, 0x9d26949eu},
        {"one tail byte", "a", cStringKey64::SEED, 0x52c143aeu},
        {"two tail bytes", "bc", cStringKey64::SEED, 0xf8d6343eu},
        {"three tail bytes", "abc", cStringKey64::SEED, 0x8c9652bau},
        {"block and three tail bytes", "abcdefg", cStringKey64::SEED, 0x0ebe757fu},
        {"zero bytes, seed 0", "", 0u, 0u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MurmurHash2(c.bytes.data(), static_cast<int>(c.bytes.size()), c.seed), c.expected);
    }
}

TEST(MurmurHash2, ReadsTailBytesUnsigned)
{
    // High bytes must not sign-extend into the upper bits of the mix.
    const unsigned char high[] = {0xff, 0x80, 0xc9};
    // Each byte is its counterpart above with the top bit cleared, such as 0xc9 and 0x49.
    const unsigned char low[] = {0x7f, 0x00, 0x49};
    EXPECT_NE(MurmurHash2(high, 3, cStringKey64::SEED), MurmurHash2(low, 3, cStringKey64::SEED));
    // The literal is in two pieces because a hex escape takes every hex digit after it, so \x80
    // would swallow the letters a to f. Nine bytes split into 4 and 5, which puts both high bytes
    // in the first word.
    EXPECT_EQ(cStringKey64("\xff\x80" "abcdefg"), cStringKey64(0x8e723a59u, 0xe865858cu));
}

TEST(cStringKey64, HashesEachHalfOfTheText)
{
    struct Case
    {
        const char* name;
        const char* text;
        cStringKey64 expected;
    };
    // The first half is the length divided by two, rounded down: "abc" gives 1 and 2 characters.
    // Empty text must be caught before hashing, since the hash of zero bytes is 0x9d26949e and not
    // 0. "Global" and "global" share the half "bal", hence the same second word.
    const Case cases[] = {
        {"null", nullptr, {0u, 0u}},
        {"empty", "", {0u, 0u}},
        {"abc: a | bc", "abc", {0x52c143aeu, 0xf8d6343eu}},
        {"a: empty first half is hashed, not 0", "a", {0x9d26949eu, 0x52c143aeu}},
        {"ab: a | b", "ab", {0x52c143aeu, 0xb7987fecu}},
        {"Global", "Global", {0x5c6524bcu, 0xb4fdc682u}},
        {"global", "global", {0x0897e596u, 0xb4fdc682u}},
        {"path", "data\\level\\a.txt", {0x0c458498u, 0x7b6593dcu}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const cStringKey64 key(c.text);
        EXPECT_EQ(key.first, c.expected.first);
        EXPECT_EQ(key.second, c.expected.second);
    }
    EXPECT_TRUE(cStringKey64(static_cast<const char*>(nullptr)).IsEmpty());
    EXPECT_FALSE(cStringKey64("a").IsEmpty());
}

TEST(cStringKey64, KeysTextOfGivenLengthLikeTerminatedText)
{
    EXPECT_EQ(cStringKey64("abcdef", 3), cStringKey64("abc"));
    EXPECT_EQ(cStringKey64("abc", 0), cStringKey64(""));
    EXPECT_EQ(cStringKey64(nullptr, 5), cStringKey64(""));
}

TEST(cStringKey64, OrdersByFirstWordThenSecond)
{
    // The smaller key has the larger second word, so an order that looked at the second word first
    // would fail.
    const cStringKey64 low(1u, 0xffffffffu);
    const cStringKey64 high(2u, 0u);
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(cStringKey64(5u, 1u) < cStringKey64(5u, 2u));
    // A key must not be less than itself, or std::map and std::sort would break.
    EXPECT_FALSE(cStringKey64(5u, 2u) < cStringKey64(5u, 2u));
    EXPECT_TRUE(cStringKey64(0x80000000u, 0u) < cStringKey64(0x80000001u, 0u));  // unsigned, not signed
}

TEST(MakePathKey, FoldsCaseAndSlashesButNothingElse)
{
    const cStringKey64 expected(0x0c458498u, 0x7b6593dcu);  // key of "data\level\a.txt"
    EXPECT_EQ(MakePathKey("Data/Level/A.TXT"), expected);
    EXPECT_EQ(MakePathKey("data\\level\\a.txt"), expected);
    EXPECT_EQ(MakePathKey("DATA\\level/a.Txt"), expected);

    // Plain keys keep case; only paths fold it.
    EXPECT_NE(cStringKey64("Data/Level/A.TXT"), expected);

    // Each of these spellings may name the same file yet gets a key of its own, so code that
    // shares keys must agree on one spelling.
    const char* const different[] = {".\\data\\level\\a.txt", "data\\\\level\\a.txt", "c:\\data\\level\\a.txt",
                                     "data\\level\\a.txt "};
    for (const char* path : different)
    {
        SCOPED_TRACE(path);
        EXPECT_NE(MakePathKey(path), expected);
    }
    // Only A to Z fold: other bytes, such as Latin-1 capitals, stay as they are.
    EXPECT_NE(MakePathKey("\xC9.txt"), MakePathKey("\xE9.txt"));
    // Equality with the plain key shows that 0xC9 went through unchanged; the inequality above
    // would also hold if both bytes were altered differently.
    EXPECT_EQ(MakePathKey("\xC9.txt"), cStringKey64("\xC9.txt"));
}

TEST(MakePathKey, ReportsTheLengthAsPassed)
{
    int length = -1;
    (void)MakePathKey("Data/Level/A.TXT", &length);
    EXPECT_EQ(length, 16);
    (void)MakePathKey("", &length);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(MakePathKey(nullptr, &length), cStringKey64());
    EXPECT_EQ(length, 0);
}


TEST(MakePathKey, KeysA511CharacterPathWhole)
{
    // 5 + 502 + 4 = 511 characters, the longest path that is keyed whole.
    std::string path = "Data/" + std::string(502, 'X') + ".TXT";
    ASSERT_EQ(path.size(), 511u);
    std::string folded = "data\\" + std::string(502, 'x') + ".txt";

    cWarningCounter counter;
    int length = 0;
    EXPECT_EQ(MakePathKey(path.c_str(), &length), cStringKey64(folded.c_str()));
    EXPECT_EQ(length, 511);
    EXPECT_NE(MakePathKey(path.c_str()), MakePathKey(path.substr(0, 510).c_str()));
    EXPECT_EQ(counter.GetCount(), 0);
}

TEST(MakePathKey, KeysALongerPathByItsFirst511CharactersAndWarns)
{
    const std::string path = "data\\" + std::string(3000, 'a') + "\\end.txt";
    cWarningCounter counter;
    int length = 0;
    const cStringKey64 key = MakePathKey(path.c_str(), &length);
    // The path has 5 + 3000 + 8 = 3013 characters and is already folded, so a plain key of its
    // start can be compared. Long paths that differ only after character 511 share a key, though
    // the length handed back is still 3013.
    EXPECT_EQ(key, cStringKey64(path.substr(0, 511).c_str()));
    EXPECT_EQ(length, static_cast<int>(path.size()));
    EXPECT_EQ(counter.GetCount(), 1);
}
}
