#include "Vision/VisFile_cl.h"

#include "Vision/VDiskFileStreamManager.h"

VisFile_cl::VisFile_cl()
    : mDiskManager(new VDiskFileStreamManager)
    , mManager(mDiskManager)
{
    mDiskManager->AddRef();   // ours
    mDiskManager->AddRef();   // the current manager's
}

VisFile_cl& VisFile_cl::Get()
{
    // Never destroyed: managers the game installed are released by the game itself,
    // and static destructors of a plug-in may still close streams while the process ends.
    static VisFile_cl* instance = new VisFile_cl;
    return *instance;
}

void VisFile_cl::SetManager(IVFileStreamManager* manager)
{
    if (!manager)
        manager = mDiskManager;
    if (manager == mManager.load())
        return;
    manager->AddRef();
    mManager.exchange(manager)->Release();
}

IVFileStreamManager* VisFile_cl::GetManager() const { return mManager.load(); }
VDiskFileStreamManager* VisFile_cl::GetDiskManager() const { return mDiskManager; }

IVFileInStream* VisFile_cl::Open(const char* path, int flags) { return GetManager()->Open(path, flags); }
IVFileOutStream* VisFile_cl::Create(const char* path, int flags) { return GetManager()->Create(path, flags); }
bool VisFile_cl::Exists(const char* path) { return GetManager()->Exists(path); }

bool VisFile_cl::AddDataDirectory(const char* path) { return GetManager()->AddDataDirectory(path); }
void VisFile_cl::RemoveAllDataDirectories() { GetManager()->RemoveAllDataDirectories(); }
bool VisFile_cl::SetOutputDirectory(const char* path) { return GetManager()->SetOutputDirectory(path); }
