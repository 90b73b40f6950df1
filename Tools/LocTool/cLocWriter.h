#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Turns our UTF-8 text list into the game's localisation table: a UTF-16LE file with a
// byte-order mark, a header row and one TAB-separated row per text id in id order.
// Source lines: "KEY<TAB>English<TAB>Russian"; "#" starts a comment line, blank lines are
// skipped. Every row the source does not name gets its key and empty texts.
class cLocWriter
{
public:
    static constexpr int ROW_COUNT = 2222;
    static constexpr int LANGUAGE_COUNT = 2;
    // The game reads no table larger than this; the tool writes none.
    static constexpr size_t MAX_TABLE_BYTES = 16 * 1024 * 1024;
    // A list past this makes a table past the game's (UTF-16 takes at least two thirds of UTF-8's bytes).
    static constexpr size_t MAX_SOURCE_BYTES = MAX_TABLE_BYTES * 3 / 2;

    // False, with the reason in `error`, for an unknown or repeated key, a bad UTF-8
    // sequence, a text the game would cut (a carriage return or a NUL in it) or a line with
    // the wrong number of columns.
    bool ReadSource(const std::string& utf8, std::string& error);
    // The whole file as bytes.
    std::vector<unsigned char> Write() const;
    // The key of a row: its own name or its text id's name (either is taken in the source), or
    // "TEXT_<id>" for an id without one.
    static std::string KeyOf(int textId);

private:
    struct cRow
    {
        std::u16string mTexts[LANGUAGE_COUNT];
    };
    cRow mRows[ROW_COUNT];
    bool mNamed[ROW_COUNT] = {};
};
