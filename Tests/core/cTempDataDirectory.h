#pragma once
#include "Vision/IVFileOutStream.h"
#include "Vision/VDiskFileStreamManager.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VisFile_cl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// A scratch data root with a "data" folder, made the disk manager's only data directory and
// where it writes for the test's lifetime; the disk manager is the current one meanwhile.
class cTempDataDirectory
{
public:
    cTempDataDirectory()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "valdrake-data-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            mRoot = pattern;
        std::filesystem::create_directories(mRoot / "data");

        VisFile_cl& files = VisFile_cl::Get();
        mPreviousManager = files.GetManager();
        files.SetManager(nullptr);
        VDiskFileStreamManager* disk = files.GetDiskManager();
        for (int i = 0; i < disk->GetNumDataDirectories(); ++i)
            mPreviousDataDirectories.push_back(disk->GetDataDirectory(i));
        mPreviousOutputDirectory = disk->GetOutputDirectory();
        disk->RemoveAllDataDirectories();
        (void)disk->AddDataDirectory(mRoot.c_str());
        // Without an output directory writes go to the first data directory, this root. One
        // set here could not be unset afterwards, and later tests in the process would write
        // into the removed folder.
        if (!mPreviousOutputDirectory.IsEmpty())
            (void)disk->SetOutputDirectory(mRoot.c_str());
    }

    ~cTempDataDirectory()
    {
        VisFile_cl& files = VisFile_cl::Get();
        VDiskFileStreamManager* disk = files.GetDiskManager();
        disk->RemoveAllDataDirectories();
        for (int i = 0; i < static_cast<int>(mPreviousDataDirectories.size()); ++i)
            (void)disk->SetDataDirectory(i, mPreviousDataDirectories[i].AsChar());
        if (!mPreviousOutputDirectory.IsEmpty())
            (void)disk->SetOutputDirectory(mPreviousOutputDirectory.AsChar());
        files.SetManager(mPreviousManager.GetPtr());
        std::error_code ignored;
        std::filesystem::remove_all(mRoot, ignored);
    }

    cTempDataDirectory(const cTempDataDirectory&) = delete;
    cTempDataDirectory& operator=(const cTempDataDirectory&) = delete;

    // Writes a game path ("data\settings.txt") through the disk manager, making its folders
    // first; bytes may hold NULs.
    void Write(const char* gamePath, const std::string& bytes) const
    {
        std::string folders = gamePath;
        for (char& c : folders)
            if (c == '\\')
                c = '/';
        std::error_code ignored;  // a failure shows as the Create below failing
        std::filesystem::create_directories(mRoot / std::filesystem::path(folders).parent_path(), ignored);
        IVFileOutStream* out = VisFile_cl::Get().GetDiskManager()->Create(gamePath);
        ASSERT_NE(out, nullptr) << gamePath;
        EXPECT_EQ(out->Write(bytes.data(), static_cast<int>(bytes.size())), static_cast<int>(bytes.size()));
        EXPECT_TRUE(out->Close()) << gamePath;
    }

    const std::filesystem::path& GetRoot() const { return mRoot; }

private:
    std::filesystem::path mRoot;
    VSmartPtr<IVFileStreamManager> mPreviousManager;
    std::vector<VString> mPreviousDataDirectories;
    VString mPreviousOutputDirectory;
};
