/*
 * Keeps a class's variables in the order they were added and finds them by index or name.
 * AddVariable has VisVariable_cl build the variable, then hands it to Append, which refuses a name
 * already present; either refusal gives a warning and false, with the table unchanged. Pointers
 * handed out stay owned by the table and dangle after ClearVarList.
 */
#include "Vision/VARIABLE_LIST.h"

#include "Vision/VisError_cl.h"
#include "Vision/VisVariable_cl.h"

#include <cstring>
#include <strings.h>

VARIABLE_LIST::VARIABLE_LIST(const char* description, int classFlags, const char* defaultModel)
    : mDescription(description), mDefaultModel(defaultModel), mClassFlags(classFlags),
      mHasDefaultModel(defaultModel != nullptr)
{
}

VARIABLE_LIST::~VARIABLE_LIST() = default;

VisVariable_cl* VARIABLE_LIST::GetAt(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return mVariables[static_cast<size_t>(index)].get();
}

VisVariable_cl* VARIABLE_LIST::FindVariable(const char* name) const
{
    if (!name)
        return nullptr;
    for (const std::unique_ptr<VisVariable_cl>& variable : mVariables)
        if (std::strcmp(variable->GetName(), name) == 0)
            return variable.get();
    // Append admits no two names that differ only in case, so at most one variable can match here.
    for (const std::unique_ptr<VisVariable_cl>& variable : mVariables)
        if (strcasecmp(variable->GetName(), name) == 0)
            return variable.get();
    return nullptr;
}

bool VARIABLE_LIST::Append(std::unique_ptr<VisVariable_cl> variable)
{
    if (!variable || FindVariable(variable->GetName()))
        return false;
    // The vector may move its unique_ptrs as it grows, but the variables stay put, so pointers
    // from earlier lookups remain valid.
    mVariables.push_back(std::move(variable));
    return true;
}

bool VARIABLE_LIST::AddVariable(const char* name, const char* description, int kind, size_t memberOffset,
                                size_t memberSize, const char* defaultValue, int displayFlags,
                                const char* editorHint, const char* enumEntries)
{
    const char* reason = nullptr;
    std::unique_ptr<VisVariable_cl> variable = VisVariable_cl::NewVariable(
        name, description, kind, memberOffset, memberSize, defaultValue, displayFlags, editorHint, enumEntries,
        &reason);
    if (!variable)
    {
        VisError_cl::Get().Warning("Variable table '%s': variable '%s' refused: %s", GetDescription(),
                                   name ? name : "", reason ? reason : "");
        return false;
    }
    if (!Append(std::move(variable)))
    {
        // The variable was moved into Append and is gone by now, so the message takes the caller's
        // name.
        VisError_cl::Get().Warning("Variable table '%s': variable '%s' is already in the table", GetDescription(),
                                   name ? name : "");
        return false;
    }
    return true;
}

void VARIABLE_LIST::ClearVarList()
{
    mVariables.clear();
}
