/*
 * Finds a name for the current user, trying environment variables first, then the password
 * database, then a fixed word, so GetSignInName leaves a name even when GetName fails.
 */
#include "System/cPlatformUser.h"

#include "Vision/VString.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

bool cPlatformUser::GetName(VString& outName)
{
    // Our own setting first, so a test or a second seat can play as someone else.
    const char* const sources[] = {"VALDRAKE_USER_NAME", "USER", "LOGNAME"};
    for (const char* variable : sources)
    {
        const char* value = std::getenv(variable);
        if (value && value[0] != '\0')
        {
            outName = value;
            return true;
        }
    }
    outName.Reset();
    return false;
}

void cPlatformUser::GetSignInName(VString& outName)
{
    if (GetName(outName))
        return;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit; that, zero and sizes from 65536 up fall back to
    // 16384 bytes.
    std::vector<char> buffer(size > 0 && size < 65536 ? static_cast<size_t>(size) : 16384);
    passwd entry = {};
    passwd* found = nullptr;
    // A zero result alone is not enough: an account without an entry also returns 0, with `found`
    // left null.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_name &&
        found->pw_name[0] != '\0')
        outName = found->pw_name;
    else
        outName = "player";
}
