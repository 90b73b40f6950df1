#pragma once
#include <memory>
#include <vector>

#include "Vision/VString.h"

class VisVariable_cl;

// Class flag of a variable table: the editor does not offer the class for placement.
constexpr int VCLASS_FLAG_HIDE = 1;

// A class's editor variable table: its variables in definition order (the parent's
// first), a description, class flags and a default model. Owned by the type record;
// the table owns its variables.
class VARIABLE_LIST
{
public:
    // A null default model means none; "" is an empty one.
    VARIABLE_LIST(const char* description, int classFlags, const char* defaultModel);
    ~VARIABLE_LIST();
    VARIABLE_LIST(const VARIABLE_LIST&) = delete;
    VARIABLE_LIST& operator=(const VARIABLE_LIST&) = delete;

    const char* GetDescription() const { return mDescription.AsChar(); }
    int GetClassFlags() const { return mClassFlags; }
    bool IsClassHidden() const { return (mClassFlags & VCLASS_FLAG_HIDE) != 0; }
    bool HasDefaultModel() const { return mHasDefaultModel; }
    const char* GetDefaultModel() const { return mDefaultModel.AsChar(); }

    int GetCount() const { return static_cast<int>(mVariables.size()); }
    VisVariable_cl* GetAt(int index) const;       // null outside the table
    // Exact name first, then ignoring case: the editor writes some names back in
    // another case than the table has them.
    VisVariable_cl* FindVariable(const char* name) const;

    // Takes the variable; false (and it is dropped) for null or a name the table
    // already has in any case, which would make lookups ambiguous.
    [[nodiscard]] bool Append(std::unique_ptr<VisVariable_cl> variable);
    // Creates and appends one variable as a class's build does; a refusal is reported
    // as a warning naming the table and the variable.
    bool AddVariable(const char* name, const char* description, int kind, size_t memberOffset,
                     size_t memberSize, const char* defaultValue, int displayFlags,
                     const char* editorHint, const char* enumEntries);
    // Deletes every variable; the table stays, empty.
    void ClearVarList();

private:
    VString mDescription;
    VString mDefaultModel;
    int mClassFlags;
    bool mHasDefaultModel;
    std::vector<std::unique_ptr<VisVariable_cl>> mVariables;
};
