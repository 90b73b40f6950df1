/*
 * Implements two heap-backed text types, one of 8-bit bytes and one of 16-bit units, and the UTF-8
 * conversions between them. Copies and joins of 8-bit text go through Assign and Append, which ask
 * Reserve for room and drop the whole edit when it is refused, so the former text survives a
 * failed allocation. Format instead builds a separate block and swaps it in. The 16-bit text
 * tracks no spare capacity and takes a fresh block for a copy or an append. Lengths count bytes or
 * units, not characters, and case and white space are handled for ASCII alone.
 */
#include "Vision/VString.h"

#include <cassert>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Keeps every length, and length + 1 for the terminator, far from int overflow.
constexpr int MAX_TEXT_LENGTH = INT_MAX / 2;

// Tests the range directly instead of using the C library, so the locale has no say and UTF-8
// bytes from 0x80 up pass through unchanged, even where char is signed.
char FoldLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

char FoldUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The six ASCII white-space characters; a non-breaking space in UTF-8 does not count.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Length up to the first NUL or maxLength, whichever comes first, so the buffer needs no
// terminator. "abc\0def" with maxLength 7 gives 3.
int BoundedLength(const char* text, int maxLength)
{
    if (!text || maxLength <= 0)
        return 0;
    const void* end = std::memchr(text, '\0', static_cast<size_t>(maxLength));
    return end ? static_cast<int>(static_cast<const char*>(end) - text) : maxLength;
}

// Null counts as length 0. Longer text is cut to MAX_TEXT_LENGTH, which keeps the result in int.
int TextLength(const char* text)
{
    if (!text)
        return 0;
    const size_t length = std::strlen(text);
    return length > static_cast<size_t>(MAX_TEXT_LENGTH) ? MAX_TEXT_LENGTH : static_cast<int>(length);
}

// Both strings must be terminated. Folding to lower case affects the order as well as equality:
// "Z" sorts after "_" here (0x7A against 0x5F), while a plain byte comparison puts it before
// (0x5A).
int CompareFolded(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        // Going through unsigned char makes bytes from 0x80 up sort after ASCII, as strcmp does.
        const unsigned char ca = static_cast<unsigned char>(FoldLower(*a));
        const unsigned char cb = static_cast<unsigned char>(FoldLower(*b));
        // Equal bytes that are both zero end the loop with a difference of 0; a shorter string
        // ends on its zero byte and sorts first.
        if (ca != cb || ca == 0)
            return static_cast<int>(ca) - static_cast<int>(cb);
    }
}

// The caller must make sure that patternLength bytes can be read at both pointers; no terminator
// is looked for.
bool MatchesAt(const char* text, const char* pattern, int patternLength, bool caseSensitive)
{
    if (caseSensitive)
        return std::memcmp(text, pattern, static_cast<size_t>(patternLength)) == 0;
    for (int i = 0; i < patternLength; ++i)
        if (FoldLower(text[i]) != FoldLower(pattern[i]))
            return false;
    return true;
}

// The text without surrounding white space and one leading '+', which from_chars does not take.
void NumberSpan(const char* text, int length, const char*& first, const char*& last)
{
    first = text;
    last = text + length;
    while (first < last && IsSpace(*first))
        ++first;
    // Bounded by the advanced first, so text made up of white space ends as an empty span rather
    // than crossing over.
    while (last > first && IsSpace(last[-1]))
        --last;
    // The plus is dropped only when something other than a second sign follows. "+42" becomes
    // "42", but "+-42" and a lone "+" keep it, and from_chars then rejects them.
    if (first < last && *first == '+' && last - first > 1 && first[1] != '-' && first[1] != '+')
        ++first;
}
} // namespace

VString::VString(const char* text)
{
    Assign(text, TextLength(text));
}

// Here length is an upper limit: a NUL inside the range ends the text sooner, and a negative
// length gives an empty string.
VString::VString(const char* text, int length)
{
    Assign(text, BoundedLength(text, length));
}

VString::VString(const VString& other)
{
    Assign(other.mText, other.mLength);
}

// Takes over the block and leaves the source empty but usable, so the two destructors do not free
// the same memory.
VString::VString(VString&& other) noexcept
    : mText(other.mText), mLength(other.mLength), mCapacity(other.mCapacity)
{
    other.mText = nullptr;
    other.mLength = 0;
    other.mCapacity = 0;
}

VString::~VString()
{
    std::free(mText);
}

// The text may point into this very string: with "abcdef", assigning AsChar() + 3 leaves "def",
// because Assign moves the bytes within the block.
VString& VString::operator=(const char* text)
{
    Assign(text, TextLength(text));
    return *this;
}

VString& VString::operator=(const VString& other)
{
    if (this != &other)
        Assign(other.mText, other.mLength);
    return *this;
}

VString& VString::operator=(VString&& other) noexcept
{
    // Without this test, a self-move would free the block and then keep pointing at it.
    if (this != &other)
    {
        std::free(mText);
        mText = other.mText;
        mLength = other.mLength;
        mCapacity = other.mCapacity;
        other.mText = nullptr;
        other.mLength = 0;
        other.mCapacity = 0;
    }
    return *this;
}

// Gives the memory back, unlike assigning empty text, which keeps the block for reuse.
void VString::Reset()
{
    std::free(mText);
    mText = nullptr;
    mLength = 0;
    mCapacity = 0;
}

// Makes room for length bytes plus the terminator and keeps the present text. On false nothing has
// changed, so callers can simply return. It may move the block, which invalidates earlier pointers
// from AsChar().
bool VString::Reserve(int length)
{
    if (length < 0 || length > MAX_TEXT_LENGTH)
        return false;
    // A missing block goes on to the allocation even for length 0, so success means mText is not
    // null.
    if (mText && length <= mCapacity)
        return true;
    // Grows 15, 31, 63 and so on, which keeps repeated appends cheap: a request for 40 bytes on a
    // new string gets 63. Above half the limit it jumps straight to MAX_TEXT_LENGTH, so the
    // doubling cannot overflow.
    int capacity = mCapacity > 0 ? mCapacity : 15;
    while (capacity < length)
        capacity = capacity > MAX_TEXT_LENGTH / 2 ? MAX_TEXT_LENGTH : capacity * 2 + 1;
    // The result goes into its own variable because a failed realloc returns null and leaves the
    // old block alive; writing it to mText at once would lose that block.
    char* grown = static_cast<char*>(std::realloc(mText, static_cast<size_t>(capacity) + 1));
    if (!grown)
        return false;
    // A fresh block holds undefined bytes; terminating it makes it readable as "" before the
    // caller fills it.
    if (!mText)
        grown[0] = '\0';
    mText = grown;
    mCapacity = capacity;
    return true;
}

// Replaces the content. Null or a length of zero or less empties the string but keeps its block,
// and a refused Reserve leaves the old text as it was.
void VString::Assign(const char* text, int length)
{
    if (!text || length <= 0)
    {
        mLength = 0;
        if (mText)
            mText[0] = '\0';
        return;
    }
    // A source inside our own block is never moved by Reserve: it is no longer than what we hold.
    if (!Reserve(length))
        return;
    // memmove rather than memcpy, since the source may overlap the destination, as when
    // TrimWhitespace shifts text to the front.
    std::memmove(mText, text, static_cast<size_t>(length));
    mText[length] = '\0';
    mLength = length;
}

// Adds length bytes at the end, or nothing if the result would pass the limit or memory runs out.
// The source may lie in this string, which is what makes s += s work.
void VString::Append(const char* text, int length)
{
    if (!text || length <= 0)
        return;
    // Written as a subtraction because mLength + length could overflow int before being compared.
    if (length > MAX_TEXT_LENGTH - mLength)
        return;
    // Must be worked out before Reserve: once the block has moved, the old addresses can no longer
    // be compared.
    const bool fromSelf = mText && text >= mText && text <= mText + mLength;
    const ptrdiff_t selfOffset = fromSelf ? text - mText : 0;
    if (!Reserve(mLength + length))
        return;
    if (fromSelf)
        text = mText + selfOffset;  // realloc may have moved the block
    std::memmove(mText + mLength, text, static_cast<size_t>(length));
    mLength += length;
    mText[mLength] = '\0';
}

// Unlike a raw array access, any index is accepted, including negative ones and those on an empty
// string with no block.
char VString::operator[](int index) const
{
    return (index >= 0 && index < mLength) ? mText[index] : '\0';
}

bool VString::operator==(const VString& other) const
{
    // Lengths are compared first, so memcmp stays inside both blocks. AsChar() supplies a valid
    // pointer when a string has no block.
    return mLength == other.mLength && std::memcmp(AsChar(), other.AsChar(), static_cast<size_t>(mLength)) == 0;
}

bool VString::operator==(const char* text) const
{
    return std::strcmp(AsChar(), text ? text : "") == 0;
}

bool VString::operator<(const VString& other) const
{
    return Compare(other.AsChar()) < 0;
}

int VString::Compare(const char* text) const
{
    return std::strcmp(AsChar(), text ? text : "");
}

int VString::CompareNoCase(const char* text) const
{
    return CompareFolded(AsChar(), text ? text : "");
}

VString& VString::operator+=(const char* text)
{
    Append(text, TextLength(text));
    return *this;
}

VString& VString::operator+=(const VString& other)
{
    Append(other.mText, other.mLength);
    return *this;
}

// A NUL is ignored; stored, it would make GetLength() disagree with the point where C functions
// stop reading.
VString& VString::operator+=(char c)
{
    if (c != '\0')
        Append(&c, 1);
    return *this;
}

VString VString::operator+(const char* text) const
{
    VString joined(*this);
    joined += text;
    return joined;
}

VString VString::operator+(const VString& other) const
{
    VString joined(*this);
    joined += other;
    return joined;
}

namespace
{
// Formats into `out` (heap, caller frees) without touching any VString, so an argument may
// point into the string being formatted. Returns the length, or -1 on a format error.
int FormatToHeap(char*& out, const char* format, va_list args)
{
    out = nullptr;
    if (!format)
        return -1;
    char small[256];
    va_list copy;
    // vsnprintf uses up the argument list it is given, so the first pass works on a copy and
    // leaves args for a possible second pass.
    va_copy(copy, args);
    const int length = std::vsnprintf(small, sizeof(small), format, copy);
    va_end(copy);
    // A negative length is a format error. Every failure return leaves out null, so callers may
    // pass it to free without a check.
    if (length < 0 || length > MAX_TEXT_LENGTH)
        return -1;
    out = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
    if (!out)
        return -1;
    // The stack buffer holds up to 255 characters and the terminator. A result of 256 or more was
    // cut short there, so it is formatted again straight into the heap block, now of known size.
    if (length < static_cast<int>(sizeof(small)))
        std::memcpy(out, small, static_cast<size_t>(length) + 1);
    else
        std::vsnprintf(out, static_cast<size_t>(length) + 1, format, args);
    return length;
}
} // namespace

int VString::Format(const char* format, ...)
{
    char* formatted = nullptr;
    va_list args;
    va_start(args, format);
    const int length = FormatToHeap(formatted, format, args);
    va_end(args);
    // On failure the old text is dropped as well, so the returned 0 matches the length.
    if (length < 0)
    {
        Assign(nullptr, 0);
        return 0;
    }
    // The old block is freed only now that formatting is done, because an argument may have
    // pointed into it, as in s.Format("%s!", s.AsChar()).
    std::free(mText);
    mText = formatted;
    mLength = length;
    // The block was allocated for exactly this length, so the next longer append has to
    // reallocate.
    mCapacity = length;
    return length;
}

// A format error leaves the text alone, so the returned length is then the old one; compare it
// with the length before the call to see whether anything was added.
int VString::FormatAppend(const char* format, ...)
{
    char* formatted = nullptr;
    va_list args;
    va_start(args, format);
    const int length = FormatToHeap(formatted, format, args);
    va_end(args);
    if (length > 0)
        Append(formatted, length);
    std::free(formatted);
    return mLength;
}

void VString::ToLower()
{
    for (int i = 0; i < mLength; ++i)
        mText[i] = FoldLower(mText[i]);
}

void VString::ToUpper()
{
    for (int i = 0; i < mLength; ++i)
        mText[i] = FoldUpper(mText[i]);
}

VString VString::Left(int count) const
{
    // A negative count has to become 0 here, because Mid reads it as "to the end".
    return Mid(0, count < 0 ? 0 : count);
}

VString VString::Right(int count) const
{
    if (count <= 0)
        return VString();
    if (count > mLength)
        count = mLength;
    // With the count clamped, the start cannot go negative: Right(2) of "abcde" is Mid(3, 2),
    // "de".
    return Mid(mLength - count, count);
}

VString VString::Mid(int start, int count) const
{
    // Moving the start to 0 does not shorten the count: Mid(-2, 3) of "abcdef" gives "abc".
    if (start < 0)
        start = 0;
    if (start >= mLength)
        return VString();
    // The count is compared with what is left instead of adding it to start, so a huge count
    // cannot overflow.
    const int available = mLength - start;
    if (count < 0 || count > available)
        count = available;
    VString part;
    part.Assign(mText + start, count);
    return part;
}

// Null or empty text matches at start itself, even at the very end of the string; a start past the
// end gives -1.
int VString::Find(const char* text, bool caseSensitive, int start) const
{
    if (start < 0)
        start = 0;
    if (start > mLength)
        return -1;
    const int patternLength = TextLength(text);
    if (patternLength == 0)
        return start;
    // Both terms are at most MAX_TEXT_LENGTH, so their sum fits an int. The bound keeps MatchesAt
    // inside the text and skips the loop when there is no block.
    for (int i = start; i + patternLength <= mLength; ++i)
        if (MatchesAt(mText + i, text, patternLength, caseSensitive))
            return i;
    return -1;
}

int VString::FindChar(char c, int start) const
{
    if (start < 0)
        start = 0;
    for (int i = start; i < mLength; ++i)
        if (mText[i] == c)
            return i;
    return -1;
}

int VString::FindLastChar(char c) const
{
    for (int i = mLength - 1; i >= 0; --i)
        if (mText[i] == c)
            return i;
    return -1;
}

bool VString::StartsWith(const char* text, bool caseSensitive) const
{
    const int patternLength = TextLength(text);
    // The empty pattern is settled before MatchesAt because mText may be null then. Null or empty
    // text therefore counts as a match, here and in EndsWith.
    return patternLength <= mLength && (patternLength == 0 || MatchesAt(mText, text, patternLength, caseSensitive));
}

bool VString::EndsWith(const char* text, bool caseSensitive) const
{
    const int patternLength = TextLength(text);
    return patternLength <= mLength &&
           (patternLength == 0 || MatchesAt(mText + mLength - patternLength, text, patternLength, caseSensitive));
}

// Works left to right on non-overlapping matches and does not search inserted text again:
// replacing "aa" by "b" in "aaa" gives "ba" and returns 1. A null to deletes the matches.
int VString::ReplaceAll(const char* from, const char* to)
{
    const int fromLength = TextLength(from);
    if (fromLength == 0 || mLength == 0)
        return 0;
    const int toLength = TextLength(to);
    // Built separately, so this string stays unchanged during the search and from or to may point
    // into it.
    VString result;
    int replaced = 0;
    int copiedUpTo = 0;
    for (int at = Find(from, true, 0); at >= 0; at = Find(from, true, at + fromLength))
    {
        result.Append(mText + copiedUpTo, at - copiedUpTo);
        result.Append(to, toLength);
        copiedUpTo = at + fromLength;
        ++replaced;
    }
    if (replaced > 0)
    {
        // Adds the tail after the last match; the move then swaps the finished block in without
        // copying it again.
        result.Append(mText + copiedUpTo, mLength - copiedUpTo);
        *this = static_cast<VString&&>(result);
    }
    return replaced;
}

void VString::TrimWhitespace()
{
    int first = 0;
    int last = mLength;
    while (first < last && IsSpace(mText[first]))
        ++first;
    while (last > first && IsSpace(mText[last - 1]))
        --last;
    if (first == 0 && last == mLength)
        return;
    // The source lies in our own block. For text of nothing but white space first equals last, so
    // the length is 0 and the string becomes empty.
    Assign(mText + first, last - first);
}

bool VString::NumericParse(int& out) const
{
    const char* first = nullptr;
    const char* last = nullptr;
    NumberSpan(AsChar(), mLength, first, last);
    if (first == last)
        return false;
    // Parsed into a local so that out keeps its old value on failure.
    int value = 0;
    const std::from_chars_result parsed = std::from_chars(first, last, value, 10);
    // The pointer test rejects trailing characters: "42x" parses as 42 but stops before the x.
    // Values that do not fit an int come back with an error code.
    if (parsed.ec != std::errc() || parsed.ptr != last)
        return false;
    out = value;
    return true;
}

bool VString::NumericParse(float& out) const
{
    const char* first = nullptr;
    const char* last = nullptr;
    NumberSpan(AsChar(), mLength, first, last);
    if (first == last)
        return false;
    float value = 0.0f;
    const std::from_chars_result parsed = std::from_chars(first, last, value, std::chars_format::general);
    // from_chars also accepts spellings such as "inf" and "nan" without an error, so finiteness
    // needs a test of its own.
    if (parsed.ec != std::errc() || parsed.ptr != last || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace
{
constexpr char16_t REPLACEMENT = 0xFFFD;

int UnitLength(const char16_t* text)
{
    if (!text)
        return 0;
    int length = 0;
    while (text[length] != 0 && length < MAX_TEXT_LENGTH)
        ++length;
    return length;
}
} // namespace

VUniString::VUniString(const char16_t* text)
{
    Assign(text, UnitLength(text));
}

// Decodes sequence by sequence into a block sized for the worst case. Stays empty if that
// allocation fails.
VUniString::VUniString(const VString& utf8)
{
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(utf8.AsChar());
    const int byteCount = utf8.GetLength();
    // Never more units than bytes.
    char16_t* units = static_cast<char16_t*>(std::malloc((static_cast<size_t>(byteCount) + 1) * sizeof(char16_t)));
    if (!units)
        return;
    int count = 0;
    for (int i = 0; i < byteCount;)
    {
        const unsigned char lead = bytes[i];
        int extra = 0;
        char32_t code = 0;
        // Smallest code that needs a sequence of this length. Anything lower is an overlong form:
        // C0 80 would decode to 0, below 0x80, and is replaced.
        char32_t minimum = 0;
        if (lead < 0x80)
        {
            code = lead;
        }
        else if ((lead & 0xE0) == 0xC0)
        {
            extra = 1;
            code = lead & 0x1F;
            minimum = 0x80;
        }
        else if ((lead & 0xF0) == 0xE0)
        {
            extra = 2;
            code = lead & 0x0F;
            minimum = 0x800;
        }
        else if ((lead & 0xF8) == 0xF0)
        {
            extra = 3;
            code = lead & 0x07;
            minimum = 0x10000;
        }
        else
        {
            // A stray continuation byte or a byte from 0xF8 up cannot start a sequence, so it is
            // replaced alone and decoding resumes at the next byte.
            units[count++] = REPLACEMENT;
            ++i;
            continue;
        }
        // Counts the bytes that belong to this sequence, lead included. In E2 82 41 the loop stops
        // with taken at 2, so one replacement covers E2 82 and 41 is still read as "A".
        int taken = 1;
        bool valid = true;
        for (; taken <= extra; ++taken)
        {
            if (i + taken >= byteCount || (bytes[i + taken] & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (bytes[i + taken] & 0x3F);
        }
        if (!valid || code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        {
            // Skip the lead and the continuation bytes that belonged to it, one replacement in all.
            units[count++] = REPLACEMENT;
            i += taken;
            continue;
        }
        i += extra + 1;
        if (code >= 0x10000)
        {
            // Codes above 16 bits are split into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
            // whose upper ten bits give D83D and lower ten DE00.
            code -= 0x10000;
            units[count++] = static_cast<char16_t>(0xD800 + (code >> 10));
            units[count++] = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
        }
        else
        {
            units[count++] = static_cast<char16_t>(code);
        }
    }
    units[count] = 0;
    // Each pass writes at least one unit, so this happens for empty input alone; mText then stays
    // null, as in a default-constructed string.
    if (count == 0)
    {
        std::free(units);
        return;
    }
    mText = units;
    mLength = count;
}

VUniString::VUniString(const VUniString& other)
{
    Assign(other.mText, other.mLength);
}

VUniString::VUniString(VUniString&& other) noexcept : mText(other.mText), mLength(other.mLength)
{
    other.mText = nullptr;
    other.mLength = 0;
}

VUniString::~VUniString()
{
    std::free(mText);
}

VUniString& VUniString::operator=(const VUniString& other)
{
    if (this != &other)
        Assign(other.mText, other.mLength);
    return *this;
}

VUniString& VUniString::operator=(VUniString&& other) noexcept
{
    if (this != &other)
    {
        std::free(mText);
        mText = other.mText;
        mLength = other.mLength;
        other.mText = nullptr;
        other.mLength = 0;
    }
    return *this;
}

void VUniString::Reset()
{
    std::free(mText);
    mText = nullptr;
    mLength = 0;
}

// Length is in units. Empty input frees the block, and a failed allocation keeps the old text.
void VUniString::Assign(const char16_t* text, int length)
{
    if (!text || length <= 0)
    {
        Reset();
        return;
    }
    char16_t* copy = static_cast<char16_t*>(std::malloc((static_cast<size_t>(length) + 1) * sizeof(char16_t)));
    if (!copy)
        return;
    // Copied before the old block is freed, so the source may be part of this string.
    std::memcpy(copy, text, static_cast<size_t>(length) * sizeof(char16_t));
    copy[length] = 0;
    std::free(mText);
    mText = copy;
    mLength = length;
}

bool VUniString::operator==(const VUniString& other) const
{
    return mLength == other.mLength &&
           std::memcmp(AsUnits(), other.AsUnits(), static_cast<size_t>(mLength) * sizeof(char16_t)) == 0;
}

// Adds nothing if the result would be too long or memory runs out. The old block is freed after
// both copies, which lets a string be appended to itself.
VUniString& VUniString::operator+=(const VUniString& other)
{
    if (other.mLength == 0 || other.mLength > MAX_TEXT_LENGTH - mLength)
        return *this;
    const int length = mLength + other.mLength;
    char16_t* joined = static_cast<char16_t*>(std::malloc((static_cast<size_t>(length) + 1) * sizeof(char16_t)));
    if (!joined)
        return *this;
    std::memcpy(joined, AsUnits(), static_cast<size_t>(mLength) * sizeof(char16_t));
    std::memcpy(joined + mLength, other.AsUnits(), static_cast<size_t>(other.mLength) * sizeof(char16_t));
    joined[length] = 0;
    std::free(mText);
    mText = joined;
    mLength = length;
    return *this;
}

VString VUniString::ToUtf8() const
{
    if (mLength == 0)
        return VString();
    // A unit takes at most three bytes; a surrogate pair, two units, takes four.
    char* encoded = static_cast<char*>(std::malloc(static_cast<size_t>(mLength) * 3 + 1));
    if (!encoded)
        return VString();
    int count = 0;
    for (int i = 0; i < mLength; ++i)
    {
        char32_t code = mText[i];
        // Joins a high unit with the low unit right after it: D83D DE00 gives 0x10000 + (0x3D <<
        // 10) + 0x200 = 0x1F600. The extra ++i steps over the low half.
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < mLength && mText[i + 1] >= 0xDC00 && mText[i + 1] <= 0xDFFF)
        {
            code = 0x10000 + ((code - 0xD800) << 10) + (mText[i + 1] - 0xDC00);
            ++i;
        }
        else if (code >= 0xD800 && code <= 0xDFFF)
        {
            code = REPLACEMENT;
        }
        if (code < 0x80)
        {
            encoded[count++] = static_cast<char>(code);
        }
        else if (code < 0x800)
        {
            encoded[count++] = static_cast<char>(0xC0 | (code >> 6));
            encoded[count++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        else if (code < 0x10000)
        {
            encoded[count++] = static_cast<char>(0xE0 | (code >> 12));
            encoded[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            encoded[count++] = static_cast<char>(0x80 | (code & 0x3F));
        }
        else
        {
            // The lead byte carries the top three bits and the rest follow in groups of six:
            // 0x1F600 becomes F0 9F 98 80.
            encoded[count++] = static_cast<char>(0xF0 | (code >> 18));
            encoded[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            encoded[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            encoded[count++] = static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    // The buffer has no terminator, so count has to be passed to bound the read.
    VString out(encoded, count);
    std::free(encoded);
    return out;
}
