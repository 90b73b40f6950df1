#pragma once
#include <cstddef>
#include <memory>

#include "Vision/VString.h"

// The kinds of editor variable, with the codes a table's build passes. The member's
// type per kind: int32; uint32; float; int32 index into the entries (or a 4-byte
// enum); 32-bit or 1-byte boolean; three floats (VisVector_cl or float[3]); VString;
// VColorRef; char[N] holding at most N-1 characters.
enum VisVariableKind_e : int
{
    VVK_INT = 0,
    VVK_UINT = 1,
    VVK_FLOAT = 2,
    VVK_ENUM = 4,
    VVK_BOOL = 5,
    VVK_VECTOR = 7,
    VVK_VSTRING = 12,
    VVK_CHARARRAY = 13,
    VVK_COLOR = 132,
};

// One editor variable: binds a member (by its offset in the object) to a name, a
// description, a kind, a default text and editor hints. Texts are the editor's and
// the level files' form; setting one never throws and never writes outside the
// member, and a refused text leaves the member as it was.
class VisVariable_cl
{
public:
    // Editor category stamped on variables created while it is set; builds clear it.
    static const char* s_szActiveCategory;

    // Null (with `reason`) for a bad name, an unknown kind, a member size that does not
    // fit the kind, an enumeration without entries, or a default text the kind refuses.
    // A null default means none: applying it leaves the member as constructed.
    [[nodiscard]] static std::unique_ptr<VisVariable_cl> NewVariable(
        const char* name, const char* description, int kind, size_t memberOffset, size_t memberSize,
        const char* defaultValue, int displayFlags, const char* editorHint, const char* enumEntries,
        const char** reason = nullptr);
    ~VisVariable_cl();
    VisVariable_cl(const VisVariable_cl&) = delete;
    VisVariable_cl& operator=(const VisVariable_cl&) = delete;

    const char* GetName() const { return mName.AsChar(); }
    const char* GetDescription() const { return mDescription.AsChar(); }
    int GetKind() const { return mKind; }
    size_t GetMemberOffset() const { return mMemberOffset; }
    size_t GetMemberSize() const { return mMemberSize; }
    bool HasDefaultValue() const { return mHasDefault; }
    const char* GetDefaultValue() const { return mDefaultValue.AsChar(); }
    int GetDisplayFlags() const { return mDisplayFlags; }
    const char* GetEditorHint() const { return mEditorHint.AsChar(); }   // "dropdown(List)" or ""
    const char* GetCategory() const { return mCategory.AsChar(); }
    const char* GetEnumEntries() const { return mEnumEntries.AsChar(); } // comma-separated
    int GetEnumCount() const;
    [[nodiscard]] bool GetEnumEntry(int index, VString& entry) const;

    // Limits for int, uint and float variables; texts outside are refused. False for
    // other kinds, min > max, a non-finite limit, or a default outside the limits.
    [[nodiscard]] bool SetRange(double minValue, double maxValue);
    bool HasRange() const { return mHasRange; }
    double GetMin() const { return mMin; }
    double GetMax() const { return mMax; }

    // Whether the text would be accepted, without touching any object.
    [[nodiscard]] bool CheckValue(const char* text, const char** reason = nullptr) const;
    // `object` is the address the member offset counts from.
    [[nodiscard]] bool SetValue(void* object, const char* text, const char** reason = nullptr) const;
    [[nodiscard]] bool ApplyDefault(void* object, const char** reason = nullptr) const;
    // The member as text in the form SetValue reads back; false for an enumeration
    // index outside its entries.
    [[nodiscard]] bool GetValue(const void* object, VString& text) const;

private:
    VisVariable_cl() = default;
    struct Parsed;
    bool Parse(const char* text, Parsed& parsed, const char** reason) const;
    void Store(void* member, const Parsed& parsed) const;

    VString mName;
    VString mDescription;
    VString mDefaultValue;
    VString mEditorHint;
    VString mCategory;
    VString mEnumEntries;
    size_t mMemberOffset = 0;
    size_t mMemberSize = 0;
    double mMin = 0.0;
    double mMax = 0.0;
    int mKind = VVK_INT;
    int mDisplayFlags = 0;
    bool mHasDefault = false;
    bool mHasRange = false;
};
