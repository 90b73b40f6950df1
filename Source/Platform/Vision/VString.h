#pragma once
#include <cstddef>

// The engine's 8-bit text. A string that was never set and an empty one read the same:
// AsChar() gives "" for both, never null. Storage is one heap block, none until text is set.
class VString
{
public:
    VString() = default;
    VString(const char* text);                      // null reads as empty
    VString(const char* text, int length);          // the first `length` bytes (fewer if text ends sooner)
    VString(const VString& other);
    VString(VString&& other) noexcept;
    ~VString();

    VString& operator=(const char* text);
    VString& operator=(const VString& other);
    VString& operator=(VString&& other) noexcept;

    const char* AsChar() const { return mText ? mText : ""; }
    int GetLength() const { return mLength; }
    bool IsEmpty() const { return mLength == 0; }
    void Reset();                                    // back to empty, frees the block

    char operator[](int index) const;                // '\0' outside [0, length)

    bool operator==(const VString& other) const;     // case-sensitive
    bool operator==(const char* text) const;         // null compares as ""; != follows from ==
    bool operator<(const VString& other) const;      // byte order, for ordered containers

    int Compare(const char* text) const;             // <0, 0, >0 like strcmp
    int CompareNoCase(const char* text) const;       // ASCII case folded
    bool IsEqualNoCase(const char* text) const { return CompareNoCase(text) == 0; }

    VString& operator+=(const char* text);
    VString& operator+=(const VString& other);
    VString& operator+=(char c);
    VString operator+(const char* text) const;
    VString operator+(const VString& other) const;

    // printf-style, any length; returns the new length (0 and empty on a format error).
    int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    int FormatAppend(const char* format, ...) __attribute__((format(printf, 2, 3)));

    void ToLower();                                   // ASCII letters only
    void ToUpper();

    VString Left(int count) const;                    // counts are clamped to the text
    VString Right(int count) const;
    VString Mid(int start, int count = -1) const;     // count < 0: to the end

    // Index of the first match at or after `start`, -1 when absent. Plain text, no wildcards.
    int Find(const char* text, bool caseSensitive = true, int start = 0) const;
    int FindChar(char c, int start = 0) const;
    int FindLastChar(char c) const;
    bool StartsWith(const char* text, bool caseSensitive = true) const;
    bool EndsWith(const char* text, bool caseSensitive = true) const;

    int ReplaceAll(const char* from, const char* to);  // returns how many were replaced; empty `from` replaces none
    void TrimWhitespace();                             // both ends

    // Whole-text number parse (the type of `out` picks integer or float); false, and `out`
    // untouched, unless the text is one finite number in range, white space around it allowed.
    [[nodiscard]] bool NumericParse(int& out) const;
    [[nodiscard]] bool NumericParse(float& out) const;

private:
    void Assign(const char* text, int length);
    void Append(const char* text, int length);
    bool Reserve(int length);

    char* mText = nullptr;  // null when empty; else length + 1 bytes, terminated
    int mLength = 0;
    int mCapacity = 0;      // bytes available excluding the terminator
};

// 16-bit text (char16_t units) for the few places that carry wide text. Same empty rule as VString.
class VUniString
{
public:
    VUniString() = default;
    VUniString(const char16_t* text);
    explicit VUniString(const VString& utf8);          // decodes UTF-8; bad bytes become U+FFFD
    VUniString(const VUniString& other);
    VUniString(VUniString&& other) noexcept;
    ~VUniString();

    VUniString& operator=(const VUniString& other);
    VUniString& operator=(VUniString&& other) noexcept;

    const char16_t* AsUnits() const { return mText ? mText : u""; }
    int GetLength() const { return mLength; }
    bool IsEmpty() const { return mLength == 0; }
    void Reset();

    bool operator==(const VUniString& other) const;
    VUniString& operator+=(const VUniString& other);

    VString ToUtf8() const;                            // unpaired surrogates become U+FFFD

private:
    void Assign(const char16_t* text, int length);

    char16_t* mText = nullptr;
    int mLength = 0;
};
