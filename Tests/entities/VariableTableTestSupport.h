#pragma once
#include "Vision/VARIABLE_LIST.h"
#include "Vision/VisVariable_cl.h"

#include <gtest/gtest.h>

#include <vector>

// One editor variable as the editor must see it.
struct cVarRow
{
    const char* name;
    int kind;
    const char* defaultValue;   // null: no default text at all
    const char* description;    // null: any non-empty text
    const char* entries;        // enumerations only
    const char* hint = nullptr; // null: none
};

// The variables of `list` after its first `baseCount` are exactly `rows`, in order, with no
// display flags and no category.
inline void ExpectVariableRows(const VARIABLE_LIST& list, int baseCount, const std::vector<cVarRow>& rows)
{
    ASSERT_EQ(list.GetCount(), baseCount + static_cast<int>(rows.size()));
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const cVarRow& row = rows[i];
        SCOPED_TRACE(row.name);
        const VisVariable_cl* variable = list.GetAt(baseCount + static_cast<int>(i));
        ASSERT_NE(variable, nullptr);
        EXPECT_STREQ(variable->GetName(), row.name);
        EXPECT_EQ(variable->GetKind(), row.kind);
        EXPECT_EQ(variable->HasDefaultValue(), row.defaultValue != nullptr);
        if (row.defaultValue)
        {
            EXPECT_STREQ(variable->GetDefaultValue(), row.defaultValue);
        }
        if (row.description)
        {
            EXPECT_STREQ(variable->GetDescription(), row.description);
        }
        else
        {
            EXPECT_STRNE(variable->GetDescription(), "");
        }
        EXPECT_STREQ(variable->GetEnumEntries(), row.entries ? row.entries : "");
        EXPECT_STREQ(variable->GetEditorHint(), row.hint ? row.hint : "");
        EXPECT_EQ(variable->GetDisplayFlags(), 0);
        EXPECT_STREQ(variable->GetCategory(), "");
    }
}
