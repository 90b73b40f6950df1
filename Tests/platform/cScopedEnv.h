#pragma once

#include <stdlib.h>

#include <string>

// Sets (or, with null, removes) an environment variable for one test and puts
// the old value back afterwards.
class cScopedEnv
{
public:
    cScopedEnv(const char* name, const char* value)
        : mName(name)
    {
        if (const char* old = getenv(name))
        {
            mHadValue = true;
            mOldValue = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~cScopedEnv()
    {
        if (mHadValue)
            setenv(mName.c_str(), mOldValue.c_str(), 1);
        else
            unsetenv(mName.c_str());
    }
    cScopedEnv(const cScopedEnv&) = delete;
    cScopedEnv& operator=(const cScopedEnv&) = delete;

private:
    std::string mName;
    std::string mOldValue;
    bool mHadValue = false;
};
