#pragma once

// A console command line split into arguments. Argument 0 is the command name; the
// others are read by kind: a whole decimal number that fits 32 bits is an int, any
// other plain decimal number a float, everything else (and anything in double quotes)
// a string. An int also reads as a float; a number never reads as a string, so
// "unit 123" names no unit while "unit \"123\"" does.
class VArgList
{
public:
    static constexpr int MAX_ARGS = 32;
    static constexpr int MAX_LINE_CHARS = 1024;

    // False, leaving no arguments, for a null line, a line longer than MAX_LINE_CHARS,
    // more than MAX_ARGS arguments, an unterminated quote or a control character.
    [[nodiscard]] bool Parse(const char* commandLine);
    void Clear();

    int GetArgCount() const { return mCount; }      // the command name included
    const char* GetCommandName() const { return GetArg(0); }
    const char* GetArg(int index) const;            // "" outside the list

    bool IsInt(int index) const;
    bool IsFloat(int index) const;
    bool IsString(int index) const;
    // The value, or 0 / "" when the argument is missing or of another kind.
    int AsInt(int index) const;
    float AsFloat(int index) const;
    const char* AsString(int index) const;

private:
    enum class eKind : unsigned char
    {
        Int,
        Float,
        String
    };
    struct cArg
    {
        int mOffset = 0;       // into mText
        eKind mKind = eKind::String;
        int mInt = 0;
        float mFloat = 0.0f;
    };

    bool IsValid(int index) const { return index >= 0 && index < mCount; }
    void Classify(cArg& arg, bool quoted);

    char mText[MAX_LINE_CHARS + MAX_ARGS + 1] = {};
    cArg mArgs[MAX_ARGS];
    int mCount = 0;
};
