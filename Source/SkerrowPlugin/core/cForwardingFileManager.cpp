/*
 * Hands directory operations to the file manager that was current at construction.
 */
#include "core/cForwardingFileManager.h"

#include "Vision/VisFile_cl.h"

// A derived manager must be constructed before it is made current, or it would record itself or a
// later manager here. The forwarding methods use the pointer untested, so the engine must already
// have a manager at this point.
cForwardingFileManager::cForwardingFileManager()
    : mPreviousManager(VisFile_cl::Get().GetManager())
{
}

bool cForwardingFileManager::AddDataDirectory(const char* path)
{
    return mPreviousManager->AddDataDirectory(path);
}

void cForwardingFileManager::RemoveAllDataDirectories()
{
    mPreviousManager->RemoveAllDataDirectories();
}

bool cForwardingFileManager::SetDataDirectory(int index, const char* path)
{
    return mPreviousManager->SetDataDirectory(index, path);
}

VString cForwardingFileManager::GetDataDirectory(int index) const
{
    return mPreviousManager->GetDataDirectory(index);
}

int cForwardingFileManager::GetNumDataDirectories() const
{
    return mPreviousManager->GetNumDataDirectories();
}

bool cForwardingFileManager::SetOutputDirectory(const char* path)
{
    return mPreviousManager->SetOutputDirectory(path);
}

VString cForwardingFileManager::GetOutputDirectory() const
{
    return mPreviousManager->GetOutputDirectory();
}
