/*
 * Gives one test a temporary data folder by redirecting the environment, and undoes both when the
 * object goes.
 */
#include "store/cStoreTestFolder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

cStoreTestFolder::cStoreTestFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "valdrake-store-XXXXXX").string();
    if (mkdtemp(pattern.data()))
        mRoot = pattern;
    // The old values are copied, since the setenv() and unsetenv() below may invalidate what
    // getenv() returned.
    if (const char* old = std::getenv("XDG_DATA_HOME"))
    {
        mHadDataHome = true;
        mOldDataHome = old;
    }
    if (const char* old = std::getenv("VALDRAKE_USER_ID"))
    {
        mHadUserId = true;
        mOldUserId = old;
    }
    setenv("XDG_DATA_HOME", mRoot.c_str(), 1);
    unsetenv("VALDRAKE_USER_ID");
}

cStoreTestFolder::~cStoreTestFolder()
{
    if (mHadDataHome)
        setenv("XDG_DATA_HOME", mOldDataHome.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    if (mHadUserId)
        setenv("VALDRAKE_USER_ID", mOldUserId.c_str(), 1);
    else
        unsetenv("VALDRAKE_USER_ID");
    // With an error code remove_all() reports failure instead of throwing out of the destructor.
    std::error_code ignored;
    if (!mRoot.empty())
        std::filesystem::remove_all(mRoot, ignored);
}
