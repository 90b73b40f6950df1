#include "System/cPlatformUser.h"

#include "Vision/VString.h"

#include <cstdlib>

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
