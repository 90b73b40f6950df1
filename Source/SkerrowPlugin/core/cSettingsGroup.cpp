/*
 * Looks up setting texts by hashed key and parses them anew at each read. A lookup tries the
 * group's own map, then the frozen layers it inherited, and the typed getters run a scanner over
 * the text found. Writes go to the group's own map alone, so a layer shared with other groups is
 * not altered. The maps hold bare pointers, so a text has to be interned in the owning database
 * before it is stored.
 */
#include "core/cSettingsGroup.h"

#include "core/ControlNameToCode.h"
#include "core/cSettingsDatabase.h"

#include "Vision/VString.h"
#include "Vision/VisVector_cl.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// The blanks "%d" and "%f" skip before a number.
bool IsScanBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A cursor over one value text; each Scan reads one number at the cursor and moves past it.
// A failed scan leaves the cursor and the output alone.
class cValueScanner
{
public:
    // Keeps a pointer only, so the text must outlive the scanner. Peeking at single characters
    // relies on the terminating NUL; from_chars needs the end.
    explicit cValueScanner(const char* text) : mCursor(text), mEnd(text + strlen(text)) {}

    bool ScanFloat(float& out)
    {
        const char* p = SkipBlanks();
        // from_chars accepts a leading '-' but no '+', so the plus is stepped over here. A second
        // sign is then refused, or "+-5" would read as -5.
        if (*p == '+')
        {
            ++p;
            if (*p == '+' || *p == '-')
                return false;
        }
        float value = 0.0f;
        const std::from_chars_result result = std::from_chars(p, mEnd, value, std::chars_format::general);
        // from_chars also accepts "inf" and "nan"; the finite test turns them away.
        if (result.ec != std::errc() || !std::isfinite(value))
            return false;
        mCursor = result.ptr;
        out = value;
        return true;
    }

    // Optional sign and decimal digits; false when the magnitude is beyond 32 bits.
    bool ScanSigned(int64_t& out)
    {
        const char* p = SkipBlanks();
        bool negative = false;
        // The sign is taken by hand because an unsigned from_chars accepts none. "--5" therefore
        // fails at its second '-'.
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        uint64_t magnitude = 0;
        const std::from_chars_result result = std::from_chars(p, mEnd, magnitude, 10);
        // The bound is on the magnitude, so -4294967295 still passes here; GetInt narrows the
        // range itself.
        if (result.ec != std::errc() || magnitude > UINT32_MAX)
            return false;
        mCursor = result.ptr;
        out = negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
        return true;
    }

    // The separator of "%f/%f": matches exactly one '/', no blanks before it.
    bool Expect(char c)
    {
        if (*mCursor != c)
            return false;
        ++mCursor;
        return true;
    }

private:
    const char* SkipBlanks() const
    {
        const char* p = mCursor;
        while (IsScanBlank(*p))
            ++p;
        return p;
    }

    const char* mCursor;
    const char* mEnd;
};

// Reads up to `count` "/"-separated floats; returns how many read.
int ScanFloatList(const char* text, float* values, int count)
{
    cValueScanner scanner(text);
    int read = 0;
    while (read < count)
    {
        // The separator is due only from the second number on. With a count of 3, "1/2" gives 2,
        // and so does "1/2/" because no number follows the last slash.
        if (read > 0 && !scanner.Expect('/'))
            break;
        if (!scanner.ScanFloat(values[read]))
            break;
        ++read;
    }
    return read;
}

bool IsEmptyText(const char* text)
{
    return !text || text[0] == '\0';
}
}

namespace
{
// A template because cLayer is a private type that a free function cannot name. Each layer's own
// keys come first, then everything reachable through `over`, and the loop goes on to `under` last.
template <class tLayer, class tValues>
const char* FindInLayers(const tLayer* layer, const cStringKey64& key)
{
    // Depth is bounded when a base is accepted, so this recursion stays shallow.
    for (; layer; layer = layer->under)
    {
        const auto found = layer->values.find(key);
        if (found != layer->values.end())
            return found->second.value;
        if (layer->over)
            if (const char* value = FindInLayers<tLayer, tValues>(layer->over, key))
                return value;
    }
    return nullptr;
}

// Walks in the same order as FindInLayers and keeps the first entry met for a key, so the map ends
// up with the values a lookup would return. The two orders must stay alike.
template <class tLayer, class tValues>
void CollectLayers(const tLayer* layer, tValues& visible)
{
    for (; layer; layer = layer->under)
    {
        for (const auto& [key, entry] : layer->values)
            visible.try_emplace(key, entry);   // an upper layer's value was kept already
        if (layer->over)
            CollectLayers<tLayer, tValues>(layer->over, visible);
    }
}
}

// An own key hides an inherited one even when its text is empty, since an empty text still counts
// as found.
const char* cSettingsGroup::FindValue(const char* key) const
{
    const cStringKey64 hashed(key);
    const auto found = mValues.find(hashed);
    if (found != mValues.end())
        return found->second.value;
    return FindInLayers<cLayer, tValues>(mInherited, hashed);
}

// Own entries go in before the layers because try_emplace never replaces. For the same reason
// `visible` should arrive empty.
void cSettingsGroup::CollectVisible(tValues& visible) const
{
    for (const auto& [key, entry] : mValues)
        visible.try_emplace(key, entry);
    CollectLayers<cLayer, tValues>(mInherited, visible);
}

const char* cSettingsGroup::GetString(const char* key) const
{
    const char* value = FindValue(key);
    return value ? value : "";
}

int cSettingsGroup::GetControlCode(const char* key, int defaultCode) const
{
    const char* value = FindValue(key);
    // The default stands in for missing or empty text only; for any other text the result of
    // ControlNameToCode is returned as it is.
    return IsEmptyText(value) ? defaultCode : ControlNameToCode(value);
}

bool cSettingsGroup::GetVector3(const char* key, VisVector_cl* out) const
{
    const char* value = FindValue(key);
    // Scanned into a local array first: "1/2" fills two numbers and then fails, and `out` must not
    // see them.
    float xyz[3];
    if (IsEmptyText(value) || ScanFloatList(value, xyz, 3) != 3)
        return false;
    if (out)
        out->Set(xyz[0], xyz[1], xyz[2], 1.0f);
    return true;
}

bool cSettingsGroup::GetVector4(const char* key, VisVector_cl* out) const
{
    const char* value = FindValue(key);
    float xyzw[4];
    if (IsEmptyText(value) || ScanFloatList(value, xyzw, 4) != 4)
        return false;
    if (out)
        out->Set(xyzw[0], xyzw[1], xyzw[2], xyzw[3]);
    return true;
}

bool cSettingsGroup::GetVString(const char* key, VString* out) const
{
    const char* value = FindValue(key);
    if (IsEmptyText(value))
        return false;
    if (out)
        *out = value;
    return true;
}

bool cSettingsGroup::GetFloat(const char* key, float* out) const
{
    const char* value = FindValue(key);
    float number = 0.0f;
    if (IsEmptyText(value) || !cValueScanner(value).ScanFloat(number))
        return false;
    if (out)
        *out = number;
    return true;
}

bool cSettingsGroup::GetFloatArray11(const char* key, float* outEleven) const
{
    const char* value = FindValue(key);
    if (IsEmptyText(value))
        return false;
    float numbers[11];
    const int read = ScanFloatList(value, numbers, 11);
    // Copies just the numbers that were read, as the rest of the local array is uninitialised.
    // "1/2/abc" overwrites two entries and leaves nine as they were.
    if (outEleven)
        memcpy(outEleven, numbers, sizeof(float) * read);
    return true;
}

bool cSettingsGroup::GetUnsigned(const char* key, unsigned int* out) const
{
    const char* value = FindValue(key);
    int64_t number = 0;
    if (IsEmptyText(value) || !cValueScanner(value).ScanSigned(number))
        return false;
    if (out)
        *out = static_cast<unsigned int>(static_cast<uint32_t>(number));  // -1 reads as 0xffffffff, as "%u" gives
    return true;
}

bool cSettingsGroup::GetInt(const char* key, int* out) const
{
    const char* value = FindValue(key);
    int64_t number = 0;
    // ScanSigned lets through magnitudes up to 4294967295, so the int range is tested here:
    // -2147483648 reads, 2147483648 does not.
    if (IsEmptyText(value) || !cValueScanner(value).ScanSigned(number) || number < INT32_MIN || number > INT32_MAX)
        return false;
    if (out)
        *out = static_cast<int>(number);
    return true;
}

bool cSettingsGroup::GetBool(const char* key, bool* out) const
{
    int number = 0;
    // Goes through GetInt, so "true" does not read, while "0.5" stops at the point, reads as 0 and
    // gives false.
    if (!GetInt(key, &number))
        return false;
    if (out)
        *out = number != 0;
    return true;
}

void cSettingsGroup::StoreOwned(const char* key, const char* value)
{
    // For a key already present only the value pointer changes; the key text stays as first
    // stored. Nothing is copied, so both pointers must belong to the database.
    const auto [entry, inserted] = mValues.try_emplace(cStringKey64(key), cEntry{key, value});
    if (!inserted)
        entry->second.value = value;
}

void cSettingsGroup::SetString(const char* key, const char* value)
{
    StoreOwned(mOwner->InternString(key ? key : ""), mOwner->InternString(value ? value : ""));
}

void cSettingsGroup::CopyFrom(const cSettingsGroup& other)
{
    if (&other == this)
        return;
    tValues visible;
    other.CollectVisible(visible);
    const bool sameOwner = other.mOwner == mOwner;
    for (const auto& [key, entry] : visible)
    {
        // Texts of the same database can be shared by pointer. Keys that `other` lacks stay in
        // this group.
        if (sameOwner)
            StoreOwned(entry.key, entry.value);
        else
            SetString(entry.key, entry.value);  // the other database may be cleared first
    }
}
