#pragma once
#include "Vision/IVFileOutStream.h"
#include "Vision/VString.h"

#include <cstdio>
#include <string>

// A plain file being written; made by cWin32FileSystem::Create even when the file could not
// be opened, in which case every write reports 0 bytes and Close reports failure. A replaced
// file is written beside the old one and swapped in only when complete.
class cWin32OutStream : public IVFileOutStream
{
public:
    // An empty disk path means the name did not resolve to a place that can be written.
    cWin32OutStream(const char* name, const char* diskPath, bool append);
    ~cWin32OutStream() override;

    int Write(const void* buffer, int byteCount) override;   // bytes that reached the file
    bool Flush() override;
    const char* GetFileName() const override { return mName.AsChar(); }
    bool Close() override;

    bool IsOpen() const { return mFile != nullptr; }

private:
    bool Finish();

    VString mName;
    std::FILE* mFile = nullptr;
    std::string mTargetPath;
    std::string mTempPath;        // empty when appending
    bool mFailed = false;
};
