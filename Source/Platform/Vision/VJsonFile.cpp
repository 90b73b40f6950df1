/*
 * Parses JSON text into nlohmann documents, once a scan has bounded how deep its lists and objects
 * nest. Both Parse overloads go through ParseChecked, which runs CheckDepth, then builds the
 * document with exceptions off, and only on failure reads the text again with cErrorFinder to
 * learn where it broke. CheckDepth also serves alone, and ReadNumbers takes fixed-size float
 * arrays out of a parsed value. Nothing is kept between calls.
 */
#include "Vision/VJsonFile.h"

#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace
{
// Only a syntax error's place is wanted: the document is built by the second pass.
class cErrorFinder : public nlohmann::json_sax<nlohmann::json>
{
public:
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool key(string_t&) override { return true; }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        // Returning false ends the pass, so the place kept is that of the first error.
        mBadByte = position;
        return false;
    }

    std::size_t mBadByte = 0;
};

template <class tJson>
bool ParseChecked(const char* text, size_t byteCount, tJson& out, std::string& error)
{
    // With the count at zero a null pointer is never read, whatever count came with it.
    if (!text)
    {
        text = "";
        byteCount = 0;
    }
    if (!VJsonFile::CheckDepth(text, byteCount, error))
        return false;
    const char* end = text + byteCount;
    // With no callback and exceptions off, bad text gives a discarded value instead of a throw;
    // `out` is overwritten even then.
    out = tJson::parse(text, end, nullptr, false);
    if (out.is_discarded())
    {
        cErrorFinder finder;
        nlohmann::json::sax_parse(text, end, &finder);
        error = "not valid JSON (damaged or cut short) near byte " + std::to_string(finder.mBadByte);
        return false;
    }
    return true;
}
}

// Only strings, brackets and commas are looked at, so text that is not JSON can pass. Strings are
// skipped whole, or a bracket inside one would count as a level.
bool VJsonFile::CheckDepth(const char* text, size_t byteCount, std::string& error)
{
    // The open levels, enough to name where the limit was passed; a key is kept as its place in
    // the text, so nothing here grows with the file.
    struct cLevel
    {
        bool mIsArray;
        // True from an object's start, or a comma in it, until the next string, which is then the
        // key; a later string is a value.
        bool mWantsKey;
        size_t mIndex;
        size_t mKeyAt;
        size_t mKeyBytes;
    };
    cLevel levels[MAX_DEPTH];
    int depth = 0;
    for (size_t at = 0; at < byteCount; ++at)
    {
        const char c = text[at];
        if (c == '"')
        {
            const size_t start = at + 1;
            // A backslash takes the next byte with it, so \" does not end the string. Text cut off
            // after a backslash carries `at` one past the end, hence the std::min below.
            for (at = start; at < byteCount && text[at] != '"';)
                at += text[at] == '\\' ? 2 : 1;
            cLevel* level = depth > 0 ? &levels[depth - 1] : nullptr;
            if (level && level->mWantsKey)
            {
                level->mKeyAt = start;
                level->mKeyBytes = std::min(at, byteCount) - start;
                level->mWantsKey = false;
            }
        }
        else if (c == '[' || c == '{')
        {
            if (depth == MAX_DEPTH)
            {
                std::string path;
                for (int i = 0; i < depth; ++i)
                {
                    path += '/';
                    if (levels[i].mIsArray)
                        path += std::to_string(levels[i].mIndex);
                    else
                        // A key of any length or bytes must still make one short line.
                        path += VPrintableText(std::string_view(text + levels[i].mKeyAt,
                                                                std::min<size_t>(levels[i].mKeyBytes, 32)));
                }
                error = "nested deeper than " + std::to_string(MAX_DEPTH) + " levels at " + (path.empty() ? "/" : path);
                return false;
            }
            levels[depth++] = cLevel{c == '[', c == '{', 0, 0, 0};
        }
        else if ((c == ']' || c == '}') && depth > 0)
            --depth;
        else if (c == ',' && depth > 0)
        {
            // In [5,6,[ two commas have passed when the inner list opens, so its step in the path
            // is /2.
            if (levels[depth - 1].mIsArray)
                ++levels[depth - 1].mIndex;
            else
                levels[depth - 1].mWantsKey = true;
        }
    }
    return true;
}

bool VJsonFile::Parse(const char* text, size_t byteCount, nlohmann::json& out, std::string& error)
{
    return ParseChecked(text, byteCount, out, error);
}

bool VJsonFile::Parse(const char* text, size_t byteCount, nlohmann::ordered_json& out, std::string& error)
{
    return ParseChecked(text, byteCount, out, error);
}

bool VJsonFile::ReadNumbers(const nlohmann::json& value, size_t count, double limit, float* out)
{
    if (!value.is_array() || value.size() != count)
        return false;
    for (size_t i = 0; i < count; ++i)
    {
        if (!value[i].is_number())
            return false;
        // Compared as a double before narrowing: with a limit of 10, -10 passes and 10.5 does not.
        const double number = value[i].get<double>();
        if (!std::isfinite(number) || std::fabs(number) > limit)
            return false;
        out[i] = static_cast<float>(number);
    }
    return true;
}
