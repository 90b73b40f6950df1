#pragma once

#include <string>

// A data folder of its own for one test: $XDG_DATA_HOME points into a fresh temporary
// folder while it lives, so no test ever touches the real user's store.
class cStoreTestFolder
{
public:
    cStoreTestFolder();
    ~cStoreTestFolder();
    const std::string& Root() const { return mRoot; }
    std::string StoreFolder() const { return mRoot + "/Valdrake/store"; }

private:
    std::string mRoot;
    std::string mOldDataHome;
    bool mHadDataHome = false;
    std::string mOldUserId;
    bool mHadUserId = false;
};
