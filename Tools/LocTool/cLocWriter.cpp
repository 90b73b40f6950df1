/*
 * Parses a TAB-separated UTF-8 list into a fixed array of UTF-16 rows, then serialises that array
 * as the table's bytes. ReadSource turns a line's key into a text id, marks the id as taken and
 * decodes the texts into its row; Write walks the ids in order and asks KeyOf for the keys. Id n
 * lives at index n - 1 in both arrays. ReadSource has to succeed before Write is called, since a
 * failure leaves the rows read so far in place.
 */
#include "cLocWriter.h"

#include "ui/cTextIds.h"

#include "Vision/VPrintableText.h"

#include <cstdio>

namespace
{
// False for malformed UTF-8, overlong forms and surrogate code points.
bool DecodeUtf8(const std::string& text, std::u16string& out)
{
    out.clear();
    size_t i = 0;
    while (i < text.size())
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        unsigned code = 0;
        int more = 0;
        // The lead byte's high bits tell how many continuation bytes follow, and its low bits
        // start the code point. For C3 A9, `code` starts at 3 with one byte to come, and (3 << 6)
        // | 0x29 gives 0xE9.
        if (lead < 0x80)
            code = lead;
        else if ((lead & 0xE0) == 0xC0)
            code = lead & 0x1F, more = 1;
        else if ((lead & 0xF0) == 0xE0)
            code = lead & 0x0F, more = 2;
        else if ((lead & 0xF8) == 0xF0)
            code = lead & 0x07, more = 3;
        else
            return false;
        // `i + more` is the index of the sequence's last byte, so a sequence cut short by the end
        // of the text fails before it is read.
        if (i + more >= text.size())
            return false;
        for (int k = 1; k <= more; ++k)
        {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by the number of continuation bytes: the smallest code point that needs that
        // length. C0 80 decodes to 0, below 0x80, so it cannot bring in a NUL that the caller's
        // byte search missed.
        static const unsigned MINIMUM[] = {0, 0x80, 0x800, 0x10000};
        if (code < MINIMUM[more] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        // Code points past 16 bits become a surrogate pair: 0x1F600 leaves 0xF600, which splits
        // into D83D and DE00.
        if (code >= 0x10000)
        {
            code -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        }
        else
            out.push_back(static_cast<char16_t>(code));
        i += 1 + more;
    }
    return true;
}

int TextIdOf(const std::string& key)
{
    const int named = cTextIds::FindIdByRowName(key.c_str());
    if (named > 0)
        return named;
    if (key.rfind("TEXT_", 0) == 0)
    {
        int id = 0;
        // sscanf also accepts "TEXT_007" and "TEXT_7x"; comparing with KeyOf leaves one spelling
        // per id. An id that has a name is refused in its numbered form.
        if (std::sscanf(key.c_str() + 5, "%d", &id) == 1 && id >= 1 && id <= cLocWriter::ROW_COUNT &&
            !cTextIds::GetName(id) && cLocWriter::KeyOf(id) == key)
            return id;
    }
    return -1;
}

// Puts the low byte first by arithmetic, so the output is little-endian on any host.
void Append(std::vector<unsigned char>& out, const std::u16string& text)
{
    for (char16_t c : text)
    {
        out.push_back(static_cast<unsigned char>(c & 0xFF));
        out.push_back(static_cast<unsigned char>(c >> 8));
    }
}

// Widens char by char without decoding, which is right for ASCII keys but not for the texts.
std::u16string Ascii(const std::string& text) { return std::u16string(text.begin(), text.end()); }
}

std::string cLocWriter::KeyOf(int textId)
{
    if (const char* name = cTextIds::GetRowName(textId))
        return name;
    return "TEXT_" + std::to_string(textId);
}

bool cLocWriter::ReadSource(const std::string& utf8, std::string& error)
{
    size_t start = 0;
    int lineNumber = 0;
    while (start < utf8.size())
    {
        size_t end = utf8.find('\n', start);
        if (end == std::string::npos)
            end = utf8.size();
        std::string line = utf8.substr(start, end - start);
        start = end + 1;
        ++lineNumber;
        // Stripped before the blank-line test, so files with CRLF line ends work and their empty
        // lines are still skipped.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;

        std::vector<std::string> columns;
        size_t from = 0;
        // Empty columns are kept: "KEY", TAB, TAB yields three columns, so a text may be left
        // empty but its TAB may not.
        for (;;)
        {
            const size_t tab = line.find('\t', from);
            columns.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
            if (tab == std::string::npos)
                break;
            from = tab + 1;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (columns.size() != 1 + LANGUAGE_COUNT)
        {
            error = where + "expected a key and " + std::to_string(LANGUAGE_COUNT) + " texts, TAB-separated";
            return false;
        }
        const int id = TextIdOf(columns[0]);
        if (id < 0)
        {
            error = where + "\"" + VPrintableText(columns[0]) + "\" is no text id";
            return false;
        }
        // Checked by id rather than spelling, so naming one row by two different accepted keys
        // also counts as a repeat.
        if (mNamed[id - 1])
        {
            error = where + "\"" + VPrintableText(columns[0]) + "\" is given twice";
            return false;
        }
        mNamed[id - 1] = true;
        for (int language = 0; language < LANGUAGE_COUNT; ++language)
        {
            // The game's table ends a row at a carriage return and the whole table at a NUL.
            if (columns[1 + language].find_first_of(std::string("\r\0", 2)) != std::string::npos)
            {
                error = where + "a text holds a carriage return or a NUL, where the game's table would end";
                return false;
            }
            if (!DecodeUtf8(columns[1 + language], mRows[id - 1].mTexts[language]))
            {
                error = where + "the text is no valid UTF-8";
                return false;
            }
        }
    }
    return true;
}

std::vector<unsigned char> cLocWriter::Write() const
{
    std::vector<unsigned char> out;
    // The byte-order mark becomes part of the header's first token, which the game ignores.
    Append(out, u"\xFEFF" u"KEY\tNOTE\tEnglish\tRussian\r\n");
    for (int id = 1; id <= ROW_COUNT; ++id)
    {
        // This TAB and the one before the first text enclose an empty NOTE column, keeping the
        // texts under their headings.
        Append(out, Ascii(KeyOf(id)) + u"\t");
        for (int language = 0; language < LANGUAGE_COUNT; ++language)
            Append(out, u"\t" + mRows[id - 1].mTexts[language]);
        Append(out, u"\r\n");
    }
    return out;
}
