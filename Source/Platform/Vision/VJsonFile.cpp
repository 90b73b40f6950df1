#include "Vision/VJsonFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <vector>

namespace
{
// Walks the text without building anything and stops at the first value nested too deep.
class cDepthCheck : public nlohmann::json_sax<nlohmann::json>
{
public:
    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool key(string_t& name) override
    {
        mLevels.back().mKey = name;
        return true;
    }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override
    {
        mBadByte = position;
        return false;
    }

    bool IsTooDeep() const { return mTooDeep; }
    std::size_t GetBadByte() const { return mBadByte; }

    // JSON pointer of the value that opened the level past the limit.
    std::string GetPath() const
    {
        std::string path;
        for (size_t i = 0; i + 1 < mLevels.size(); ++i)
            path += "/" + (mLevels[i].mIsArray ? std::to_string(mLevels[i].mIndex) : mLevels[i].mKey);
        return path.empty() ? "/" : path;
    }

private:
    struct cLevel
    {
        bool mIsArray = false;
        size_t mIndex = 0;     // of the array's next value
        std::string mKey;      // of the object's current value
    };

    bool Value()
    {
        if (!mLevels.empty() && mLevels.back().mIsArray)
            ++mLevels.back().mIndex;
        return true;
    }
    bool Open(bool isArray)
    {
        mLevels.push_back(cLevel{isArray, 0, {}});
        if (mLevels.size() > size_t(VJsonFile::MAX_DEPTH))
        {
            mTooDeep = true;
            return false;
        }
        return true;
    }
    bool Close()
    {
        mLevels.pop_back();
        return Value();
    }

    std::vector<cLevel> mLevels;
    bool mTooDeep = false;
    std::size_t mBadByte = 0;
};
}

namespace
{
template <class tJson>
bool ParseChecked(const char* text, size_t byteCount, tJson& out, std::string& error)
{
    if (!text)
    {
        text = "";
        byteCount = 0;
    }
    const char* end = text + byteCount;
    cDepthCheck check;
    if (!nlohmann::json::sax_parse(text, end, &check))
    {
        if (check.IsTooDeep())
            error = "nested deeper than " + std::to_string(VJsonFile::MAX_DEPTH) + " levels at " +
                    check.GetPath();
        else
            error = "not valid JSON (damaged or cut short) near byte " +
                    std::to_string(check.GetBadByte());
        return false;
    }
    out = tJson::parse(text, end, nullptr, false);
    if (out.is_discarded())
    {
        error = "not valid JSON";
        return false;
    }
    return true;
}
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
        const double number = value[i].get<double>();
        if (!std::isfinite(number) || std::fabs(number) > limit)
            return false;
        out[i] = static_cast<float>(number);
    }
    return true;
}
