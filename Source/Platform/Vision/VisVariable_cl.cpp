/*
 * Turns editor and level-file text into typed bytes at an offset inside an object, and back again.
 * NewVariable checks kind, size, entries and default before it hands out a variable. SetValue and
 * ApplyDefault run the text through Parse into a Parsed, and only then does Store write the
 * member; CheckValue stops after Parse. GetValue goes the other way, from member to text. The
 * parsing helpers report failure by returning false with a fixed message in the optional reason,
 * which stays untouched on success.
 */
#include "Vision/VisVariable_cl.h"

#include "Vision/VColorRef.h"

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

// constinit puts the null in place before any dynamic initialiser runs, so a category set during
// static start-up can't be reset afterwards by this definition.
constinit const char* VisVariable_cl::s_szActiveCategory = nullptr;

// One parsed text, ready to be stored; a refused text never gets this far.
struct VisVariable_cl::Parsed
{
    // Also carries the entry index of an enumeration.
    int32_t mInt = 0;
    uint32_t mUInt = 0;
    // A single float uses element 0 only; a vector uses all three.
    float mFloats[3] = {};
    bool mBool = false;
    VColorRef mColor;
    // Points into the caller's text, so a Parsed must be stored before that text goes away.
    const char* mText = "";
    size_t mTextLength = 0;
};

namespace
{
// Longest colour text that can still be channel numbers with blanks around them.
constexpr size_t MAX_COLOR_TEXT = 63;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

void Trim(const char*& first, const char*& last)
{
    while (first < last && IsBlank(*first))
        ++first;
    while (last > first && IsBlank(last[-1]))
        --last;
}

// from_chars takes no leading '+'; the editor never writes one, people might.
void SkipPlus(const char*& first, const char* last)
{
    // A lone "+" and a second sign are left in place so that from_chars refuses them; dropping the
    // plus from "+-5" would let it through as -5.
    if (last - first > 1 && *first == '+' && first[1] != '+' && first[1] != '-')
        ++first;
}

// Always returns false, so a caller can set the message and leave in one statement. The callers
// pass string literals, so the pointer stays valid after the variable is gone.
bool Fail(const char** reason, const char* text)
{
    if (reason)
        *reason = text;
    return false;
}

// The type T sets the limits: from_chars itself reports a number that does not fit, and takes no
// minus sign for an unsigned type. `out` is written only on success.
template <typename T>
bool ParseWhole(const char* first, const char* last, T& out, const char** reason)
{
    Trim(first, last);
    SkipPlus(first, last);
    if (first == last)
        return Fail(reason, "empty text where a whole number is needed");
    T value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value, 10);
    if (result.ec == std::errc::result_out_of_range)
        return Fail(reason, "number out of the member's range");
    // Stopping short of the end means something follows the digits: "1.5" stops at the dot and is
    // refused, not cut down to 1.
    if (result.ec != std::errc() || result.ptr != last)
        return Fail(reason, "not a whole number");
    out = value;
    return true;
}

// Decimal, with or without one trailing 'f' as C sources write floats.
bool ParseFloat(const char* first, const char* last, float& out, const char** reason)
{
    Trim(first, last);
    // The length test keeps a lone "f" from turning into empty text. Blanks are trimmed before
    // this, so "1.5f " loses its suffix too, while "1.5 f" keeps a blank at the end and is
    // refused.
    if (last - first > 1 && (last[-1] == 'f' || last[-1] == 'F'))
        --last;
    SkipPlus(first, last);
    if (first == last)
        return Fail(reason, "empty text where a number is needed");
    float value = 0.0f;
    const std::from_chars_result result = std::from_chars(first, last, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range)
        return Fail(reason, "number out of the float range");
    if (result.ec != std::errc() || result.ptr != last)
        return Fail(reason, "not a number");
    // from_chars accepts "nan" and "infinity". A NaN has to stop here because it compares false
    // with both limits and would pass the range check in Parse.
    if (!std::isfinite(value))
        return Fail(reason, "not a finite number");
    out = value;
    return true;
}

// Only the text is folded to lower case, so `word` must be given in lower case. The folding covers
// A to Z and does not depend on the locale.
bool EqualsNoCase(const char* first, const char* last, const char* word)
{
    const size_t length = static_cast<size_t>(last - first);
    if (std::strlen(word) != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = first[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

// Accepts just the two words and the digits 1 and 0; other numbers such as "2" are refused and
// leave `out` as it was.
bool ParseBool(const char* first, const char* last, bool& out, const char** reason)
{
    Trim(first, last);
    if (EqualsNoCase(first, last, "true") || EqualsNoCase(first, last, "1"))
        out = true;
    else if (EqualsNoCase(first, last, "false") || EqualsNoCase(first, last, "0"))
        out = false;
    else
        return Fail(reason, "not TRUE or FALSE");
    return true;
}

// Calls visit(index, first, last) for each comma-separated entry until it answers true;
// returns that index, or -1.
template <typename Visit>
int ForEachEntry(const char* entries, Visit visit)
{
    const char* first = entries;
    for (int index = 0;; ++index)
    {
        // The span excludes the comma but keeps blanks, so entries match trimmed text by name only
        // when written without blanks around the commas. "A," gives two entries, "A" and an empty
        // one.
        const char* last = first;
        while (*last && *last != ',')
            ++last;
        // Visiting comes before the end test, otherwise the last entry, which has no comma after
        // it, would be skipped.
        if (visit(index, first, last))
            return index;
        if (!*last)
            return -1;
        first = last + 1;
    }
}

// Equal lengths are established first, so the loop needs to watch the end of only one span.
bool SameSpan(const char* first, const char* last, const char* otherFirst, const char* otherLast, bool ignoreCase)
{
    if (last - first != otherLast - otherFirst)
        return false;
    for (; first < last; ++first, ++otherFirst)
    {
        char a = *first;
        char b = *otherFirst;
        if (ignoreCase)
        {
            a = (a >= 'A' && a <= 'Z') ? static_cast<char>(a - 'A' + 'a') : a;
            b = (b >= 'A' && b <= 'Z') ? static_cast<char>(b - 'A' + 'a') : b;
        }
        if (a != b)
            return false;
    }
    return true;
}

// An entry's name (exact, then ignoring case) or its index as a decimal number, which
// is how the editor writes some enumerations back.
bool ParseEnum(const char* entries, int entryCount, const char* first, const char* last, int32_t& out,
               const char** reason)
{
    Trim(first, last);
    // The exact pass covers the whole list before case is ignored. With entries "on,ON" the text
    // "ON" gives 1, while "On" matches nothing exactly and gives 0 in the second pass.
    for (bool ignoreCase : {false, true})
    {
        const int index = ForEachEntry(entries, [&](int, const char* entryFirst, const char* entryLast) {
            return SameSpan(first, last, entryFirst, entryLast, ignoreCase);
        });
        if (index >= 0)
        {
            out = index;
            return true;
        }
    }
    // Names win over numbers: with entries "1,2,4" the text "2" is the name at index 1, not index
    // 2. The inner reason is dropped because a complaint about whole numbers would mislead someone
    // who mistyped a name.
    int32_t index = 0;
    if (!ParseWhole(first, last, index, nullptr))
        return Fail(reason, "not one of the entries");
    if (index < 0 || index >= entryCount)
        return Fail(reason, "entry index outside the list");
    out = index;
    return true;
}

bool ParseVector(const char* first, const char* last, float (&out)[3], const char** reason)
{
    // Collected apart from `out`, so a bad third number does not leave the first two behind.
    float values[3] = {};
    int count = 0;
    const char* componentFirst = first;
    for (const char* cursor = first;; ++cursor)
    {
        // The end of the text closes a number just as a separator does, and is tested first so
        // that *last is not read. "1/2/3" closes numbers at both slashes and at the end; "1/2/"
        // fails on its empty third number.
        if (cursor == last || *cursor == '/' || *cursor == ',')
        {
            // Must precede the parse below, which would otherwise write past values[2].
            if (count == 3)
                return Fail(reason, "more than three numbers for a vector");
            if (!ParseFloat(componentFirst, cursor, values[count], reason))
                return false;
            ++count;
            if (cursor == last)
                break;
            componentFirst = cursor + 1;
        }
    }
    if (count != 3)
        return Fail(reason, "a vector needs three numbers separated by '/'");
    std::memcpy(out, values, sizeof(values));
    return true;
}

// The colour's own text form takes commas; the editor also writes slashes.
bool ParseColor(const char* first, const char* last, VColorRef& out, const char** reason)
{
    const size_t length = static_cast<size_t>(last - first);
    if (length > MAX_COLOR_TEXT)
        return Fail(reason, "not a colour: red,green,blue[,alpha] each 0..255");
    char text[MAX_COLOR_TEXT + 1];
    // ParseText needs a terminated string with commas, so "255/128/0" is copied as "255,128,0".
    // The length check above leaves the last byte of the buffer for the terminator.
    for (size_t i = 0; i < length; ++i)
        text[i] = first[i] == '/' ? ',' : first[i];
    text[length] = '\0';
    if (!VColorRef::ParseText(text, out))
        return Fail(reason, "not a colour: red,green,blue[,alpha] each 0..255");
    return true;
}

// The counterpart of Fail for NewVariable, which reports refusal with a null pointer.
std::unique_ptr<VisVariable_cl> Refuse(const char** reason, const char* text)
{
    Fail(reason, text);
    return nullptr;
}

// Store and GetValue copy a number of bytes fixed by the kind, and this check is what keeps them
// inside the member. A vector member may be larger than three floats, since only its first three
// are touched. A char array of one byte can hold nothing but the terminator.
bool SizeFitsKind(int kind, size_t size)
{
    switch (kind)
    {
    case VVK_INT:
    case VVK_UINT:
    case VVK_FLOAT:
    case VVK_ENUM:
    case VVK_COLOR:
        return size == 4;
    case VVK_BOOL:
        return size == 1 || size == 4;
    case VVK_VECTOR:
        return size >= 3 * sizeof(float);
    case VVK_VSTRING:
        return size == sizeof(VString);
    case VVK_CHARARRAY:
        return size >= 1;
    default:
        return false;
    }
}

// Tested before the size so that an unknown kind gets its own message. A new kind has to be added
// here and in SizeFitsKind, Parse, Store and GetValue.
bool IsKnownKind(int kind)
{
    switch (kind)
    {
    case VVK_INT:
    case VVK_UINT:
    case VVK_FLOAT:
    case VVK_ENUM:
    case VVK_BOOL:
    case VVK_VECTOR:
    case VVK_VSTRING:
    case VVK_CHARARRAY:
    case VVK_COLOR:
        return true;
    default:
        return false;
    }
}

// Without a precision, to_chars writes the shortest text that reads back as the same float, so
// 0.1f becomes "0.1". It adds no terminator, hence the explicit length.
void AppendFloat(VString& text, float value)
{
    char buffer[32];
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    text += VString(buffer, static_cast<int>(result.ptr - buffer));
}
} // namespace

std::unique_ptr<VisVariable_cl> VisVariable_cl::NewVariable(
    const char* name, const char* description, int kind, size_t memberOffset, size_t memberSize,
    const char* defaultValue, int displayFlags, const char* editorHint, const char* enumEntries,
    const char** reason)
{
    if (!name || !*name)
        return Refuse(reason, "the variable has no name");
    if (!IsKnownKind(kind))
        return Refuse(reason, "unknown variable kind");
    // The second test refuses an offset so large that offset plus size would wrap around.
    if (!SizeFitsKind(kind, memberSize) || memberOffset > SIZE_MAX - memberSize)
        return Refuse(reason, "the member's size does not fit the variable kind");
    if (kind == VVK_ENUM)
    {
        if (!enumEntries || !*enumEntries)
            return Refuse(reason, "an enumeration without entries");
        // The visitor stops at the first empty span, so any index from 0 up means there is one:
        // "A,,B" gives 1.
        if (ForEachEntry(enumEntries, [](int, const char* first, const char* last) { return first == last; }) >= 0)
            return Refuse(reason, "an enumeration with an empty entry");
    }

    // The constructor is private, which rules out std::make_unique.
    std::unique_ptr<VisVariable_cl> variable(new VisVariable_cl);
    variable->mName = name;
    variable->mDescription = description;
    variable->mKind = kind;
    variable->mMemberOffset = memberOffset;
    variable->mMemberSize = memberSize;
    variable->mDisplayFlags = displayFlags;
    variable->mEditorHint = editorHint;
    variable->mCategory = s_szActiveCategory;
    if (kind == VVK_ENUM)
        variable->mEnumEntries = enumEntries;
    // Has to follow the kind, size and entries, because CheckValue reads them. No range is set
    // yet, so SetRange checks the default again.
    if (defaultValue)
    {
        // A table whose own default does not parse is a mistake in our code: refuse it
        // at load rather than let every placed object start with garbage.
        if (!variable->CheckValue(defaultValue, reason))
            return nullptr;
        variable->mDefaultValue = defaultValue;
        variable->mHasDefault = true;
    }
    return variable;
}

VisVariable_cl::~VisVariable_cl() = default;

int VisVariable_cl::GetEnumCount() const
{
    if (mKind != VVK_ENUM)
        return 0;
    int count = 0;
    // The visitor never answers true, so the walk reaches the end and counts each entry.
    ForEachEntry(mEnumEntries.AsChar(), [&](int, const char*, const char*) { ++count; return false; });
    return count;
}

bool VisVariable_cl::GetEnumEntry(int index, VString& entry) const
{
    if (mKind != VVK_ENUM || index < 0)
        return false;
    // Overwritten on each visit, so they mark the wanted entry when the walk stops. After a failed
    // search they mark the last entry instead, which is why `found` is tested before they are
    // used.
    const char* entryFirst = nullptr;
    const char* entryLast = nullptr;
    const int found = ForEachEntry(mEnumEntries.AsChar(), [&](int i, const char* first, const char* last) {
        entryFirst = first;
        entryLast = last;
        return i == index;
    });
    if (found < 0)
        return false;
    entry = VString(entryFirst, static_cast<int>(entryLast - entryFirst));
    return true;
}

bool VisVariable_cl::SetRange(double minValue, double maxValue)
{
    if (mKind != VVK_INT && mKind != VVK_UINT && mKind != VVK_FLOAT)
        return false;
    if (!std::isfinite(minValue) || !std::isfinite(maxValue) || minValue > maxValue)
        return false;
    // Parse casts the limits of a float variable to float, which is undefined for a double beyond
    // the float range. As min <= max holds here, these two tests bound both limits.
    if (mKind == VVK_FLOAT && (minValue < -FLT_MAX || maxValue > FLT_MAX))
        return false;
    const bool hadRange = mHasRange;
    const double oldMin = mMin;
    const double oldMax = mMax;
    mHasRange = true;
    mMin = minValue;
    mMax = maxValue;
    // CheckValue reads the limits from the members, so the new ones go in first and are taken back
    // on refusal. A default of "5" refuses the range 10 to 20 and the earlier range, if there was
    // one, stands.
    if (mHasDefault && !CheckValue(mDefaultValue.AsChar()))
    {
        mHasRange = hadRange;
        mMin = oldMin;
        mMax = oldMax;
        return false;
    }
    return true;
}

bool VisVariable_cl::Parse(const char* text, Parsed& parsed, const char** reason) const
{
    // Text kinds take the text as it is, blanks included, and treat null as empty; the other kinds
    // refuse null.
    if (mKind == VVK_VSTRING || mKind == VVK_CHARARRAY)
    {
        parsed.mText = text ? text : "";
        parsed.mTextLength = std::strlen(parsed.mText);
        // The terminator needs a byte of its own.
        if (mKind == VVK_CHARARRAY && parsed.mTextLength >= mMemberSize)
            return Fail(reason, "text too long for the member");
        return true;
    }
    if (!text)
        return Fail(reason, "no text");
    const char* first = text;
    const char* last = text + std::strlen(text);

    // A double holds every 32-bit integer exactly, signed or not, so one range check at the end
    // serves both whole-number kinds. The remaining kinds return from inside the switch.
    double value = 0.0;
    switch (mKind)
    {
    case VVK_INT:
        if (!ParseWhole(first, last, parsed.mInt, reason))
            return false;
        value = parsed.mInt;
        break;
    case VVK_UINT:
        if (!ParseWhole(first, last, parsed.mUInt, reason))
            return false;
        value = parsed.mUInt;
        break;
    case VVK_FLOAT:
        if (!ParseFloat(first, last, parsed.mFloats[0], reason))
            return false;
        // Limits compare as floats: "0.01" read into a float lies just below 0.01.
        if (mHasRange && (parsed.mFloats[0] < static_cast<float>(mMin) || parsed.mFloats[0] > static_cast<float>(mMax)))
            return Fail(reason, "value outside the variable's range");
        return true;
    case VVK_ENUM:
        return ParseEnum(mEnumEntries.AsChar(), GetEnumCount(), first, last, parsed.mInt, reason);
    case VVK_BOOL:
        return ParseBool(first, last, parsed.mBool, reason);
    case VVK_VECTOR:
        return ParseVector(first, last, parsed.mFloats, reason);
    case VVK_COLOR:
        return ParseColor(first, last, parsed.mColor, reason);
    default:
        return Fail(reason, "unknown variable kind");
    }
    if (mHasRange && (value < mMin || value > mMax))
        return Fail(reason, "value outside the variable's range");
    return true;
}

// Cannot fail: Parse has accepted the value and SizeFitsKind the member. Numbers go through memcpy
// because the member is only a raw address, whose real type may be an enum or a struct.
void VisVariable_cl::Store(void* member, const Parsed& parsed) const
{
    switch (mKind)
    {
    case VVK_INT:
    case VVK_ENUM:
        std::memcpy(member, &parsed.mInt, sizeof(parsed.mInt));
        break;
    case VVK_UINT:
        std::memcpy(member, &parsed.mUInt, sizeof(parsed.mUInt));
        break;
    case VVK_FLOAT:
        std::memcpy(member, &parsed.mFloats[0], sizeof(float));
        break;
    case VVK_BOOL:
        if (mMemberSize == sizeof(bool))
        {
            std::memcpy(member, &parsed.mBool, sizeof(bool));
        }
        else
        {
            // Writes all four bytes; copying just the one-byte bool would leave the other three
            // with their old contents.
            const int32_t word = parsed.mBool ? 1 : 0;
            std::memcpy(member, &word, sizeof(word));
        }
        break;
    case VVK_VECTOR:
        std::memcpy(member, parsed.mFloats, sizeof(parsed.mFloats));
        break;
    case VVK_COLOR:
        std::memcpy(member, &parsed.mColor, sizeof(parsed.mColor));
        break;
    // Assigns to a live VString, so the object must be constructed before a value or default is
    // applied.
    case VVK_VSTRING:
        *static_cast<VString*>(member) = parsed.mText;
        break;
    case VVK_CHARARRAY:
        // Clearing the whole array supplies the terminator and removes the rest of a longer
        // earlier text: "abc" in a char[8] is followed by five zero bytes.
        std::memset(member, 0, mMemberSize);
        std::memcpy(member, parsed.mText, parsed.mTextLength);
        break;
    default:
        break;
    }
}

bool VisVariable_cl::CheckValue(const char* text, const char** reason) const
{
    Parsed parsed;
    return Parse(text, parsed, reason);
}

bool VisVariable_cl::SetValue(void* object, const char* text, const char** reason) const
{
    if (!object)
        return Fail(reason, "no object");
    Parsed parsed;
    if (!Parse(text, parsed, reason))
        return false;
    Store(static_cast<char*>(object) + mMemberOffset, parsed);
    return true;
}

// Without a default the object is not looked at, so the call succeeds even for null.
bool VisVariable_cl::ApplyDefault(void* object, const char** reason) const
{
    if (!mHasDefault)
        return true;                            // no default: the constructor's value stands
    return SetValue(object, mDefaultValue.AsChar(), reason);
}

bool VisVariable_cl::GetValue(const void* object, VString& text) const
{
    if (!object)
        return false;
    const char* member = static_cast<const char*>(object) + mMemberOffset;
    // Built apart from `text`, which keeps its old value when the read fails.
    VString result;
    switch (mKind)
    {
    case VVK_INT:
    case VVK_ENUM:
    {
        int32_t value = 0;
        std::memcpy(&value, member, sizeof(value));
        // An enumeration is written by entry name. A stored index outside the list makes the call
        // fail instead of producing a number that Parse would refuse.
        if (mKind == VVK_INT)
            result.Format("%d", value);
        else if (!GetEnumEntry(value, result))
            return false;
        break;
    }
    case VVK_UINT:
    {
        uint32_t value = 0;
        std::memcpy(&value, member, sizeof(value));
        result.Format("%u", value);
        break;
    }
    case VVK_FLOAT:
    {
        float value = 0.0f;
        std::memcpy(&value, member, sizeof(value));
        AppendFloat(result, value);
        break;
    }
    case VVK_BOOL:
    {
        bool value = false;
        if (mMemberSize == sizeof(bool))
        {
            // Read as a plain byte because a bool holding anything but 0 or 1 is undefined to use;
            // any nonzero byte counts as TRUE.
            unsigned char byte = 0;
            std::memcpy(&byte, member, 1);
            value = byte != 0;
        }
        else
        {
            int32_t word = 0;
            std::memcpy(&word, member, sizeof(word));
            value = word != 0;
        }
        result = value ? "TRUE" : "FALSE";
        break;
    }
    case VVK_VECTOR:
    {
        float values[3] = {};
        std::memcpy(values, member, sizeof(values));
        // Joins the components with slashes, one of the separators ParseVector takes: 1.5, 0 and
        // -2 become "1.5/0/-2".
        for (int i = 0; i < 3; ++i)
        {
            if (i > 0)
                result += '/';
            AppendFloat(result, values[i]);
        }
        break;
    }
    case VVK_COLOR:
    {
        VColorRef color;
        std::memcpy(&color, member, sizeof(color));
        result.Format("%u,%u,%u,%u", color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha());
        break;
    }
    case VVK_VSTRING:
        result = *static_cast<const VString*>(static_cast<const void*>(member));
        break;
    case VVK_CHARARRAY:
        // strnlen stops at the member's size, so an array filled without a terminator is not read
        // past its end.
        result = VString(member, static_cast<int>(strnlen(member, mMemberSize)));
        break;
    default:
        return false;
    }
    text = std::move(result);
    return true;
}
