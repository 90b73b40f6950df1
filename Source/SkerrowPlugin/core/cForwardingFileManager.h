#pragma once
#include "Vision/IVFileStreamManager.h"
#include "Vision/VSmartPtr.h"

// Base of the game's file managers: keeps the engine's manager that was current when it was
// made and hands it the data- and output-directory operations unchanged.
class cForwardingFileManager : public IVFileStreamManager
{
public:
    bool AddDataDirectory(const char* path) override;
    void RemoveAllDataDirectories() override;
    bool SetDataDirectory(int index, const char* path) override;
    VString GetDataDirectory(int index) const override;
    int GetNumDataDirectories() const override;
    bool SetOutputDirectory(const char* path) override;
    VString GetOutputDirectory() const override;

protected:
    cForwardingFileManager();
    IVFileStreamManager* GetPreviousManager() const { return mPreviousManager.GetPtr(); }

private:
    VSmartPtr<IVFileStreamManager> mPreviousManager;
};
