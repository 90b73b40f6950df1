/*
 * Checks which name the platform layer gives for the current user. GetName looks through three
 * environment variables in a fixed order and answers false when none holds a name, while
 * GetSignInName falls back to the system account. The tests set or unset the variables around each
 * call, so the login of the machine running them does not matter.
 */
#include "System/cPlatformUser.h"

#include "Vision/VString.h"
#include "platform/cScopedEnv.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace
{
struct cUserVariables
{
    const char* ownName;   // null: unset
    const char* user;
    const char* logName;
};

TEST(cPlatformUser, TakesTheFirstVariableThatNamesSomeone)
{
    struct Case { const char* name; cUserVariables variables; const char* expected; };
    // The last case has a leading space, a two-byte UTF-8 letter, a slash and dots: the name is
    // neither trimmed nor made fit for a file name.
    const Case cases[] = {
        {"own setting wins", {"pilot", "alice", "bob"}, "pilot"},
        {"then USER", {nullptr, "alice", "bob"}, "alice"},
        {"then LOGNAME", {nullptr, nullptr, "bob"}, "bob"},
        {"empty counts as unset", {"", "", "bob"}, "bob"},
        {"kept as written", {" Pilot \xC3\xA9/..", nullptr, nullptr}, " Pilot \xC3\xA9/.."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const cScopedEnv ownName("VALDRAKE_USER_NAME", c.variables.ownName);
        const cScopedEnv user("USER", c.variables.user);
        const cScopedEnv logName("LOGNAME", c.variables.logName);
        // Starts with other text, so the result shows that GetName replaces what the string held.
        VString name("stale");
        ASSERT_TRUE(cPlatformUser::GetName(name));
        EXPECT_STREQ(name.AsChar(), c.expected);
    }
}

TEST(cPlatformUser, NobodyWhenNoVariableNamesAnyone)
{
    // The cast gives both list entries one type; a bare nullptr beside a string literal would not
    // compile here.
    for (const char* value : {static_cast<const char*>(nullptr), ""})
    {
        SCOPED_TRACE(value ? "empty" : "unset");
        const cScopedEnv ownName("VALDRAKE_USER_NAME", value);
        const cScopedEnv user("USER", value);
        const cScopedEnv logName("LOGNAME", value);
        VString name("stale");
        EXPECT_FALSE(cPlatformUser::GetName(name));
        // Failure also clears the caller's string, so an old name cannot be taken for the answer.
        EXPECT_TRUE(name.IsEmpty());
    }
}

// Where no login set the variables (a service, a container) the store signs the account in by
// its own name, which the co-op sign-in page shows; a variable still wins.
TEST(cPlatformUser, SignsInAsTheAccountWhenNoVariableNamesAnyone)
{
    // The record belongs to the C library and a later lookup may overwrite it, so it is neither
    // freed nor kept.
    const passwd* account = getpwuid(getuid());
    ASSERT_NE(account, nullptr);
    const cScopedEnv ownName("VALDRAKE_USER_NAME", nullptr);
    const cScopedEnv logName("LOGNAME", nullptr);
    {
        const cScopedEnv user("USER", nullptr);
        VString name("stale");
        cPlatformUser::GetSignInName(name);
        EXPECT_STREQ(name.AsChar(), account->pw_name);
    }
    const cScopedEnv user("USER", "alice");
    VString name;
    cPlatformUser::GetSignInName(name);
    EXPECT_STREQ(name.AsChar(), "alice");
}
}
