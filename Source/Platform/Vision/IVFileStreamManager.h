#pragma once

#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

class IVFileInStream;
class IVFileOutStream;

// Create flags: append to an existing file instead of replacing it.
enum VFileCreateFlags_e : int
{
    VFILE_CREATE_REPLACE = 0,
    VFILE_CREATE_APPEND = 1,
};

// Opens and creates the files the engine and the game ask for by their game
// paths ("data\level\a.vscene"). A manager the game installs over another keeps
// the previous one and hands it what it does not serve itself.
class IVFileStreamManager : public VRefCounter
{
public:
    static constexpr int MAX_DATA_DIRECTORIES = 16;

    // A stream holding one reference for the caller, or null.
    [[nodiscard]] virtual IVFileInStream* Open(const char* path, int flags = 0) = 0;
    [[nodiscard]] virtual IVFileOutStream* Create(const char* path, int flags = VFILE_CREATE_REPLACE) = 0;
    [[nodiscard]] virtual bool Exists(const char* path) = 0;

    // Game paths are searched in the data directories by index, lowest first.
    virtual bool AddDataDirectory(const char* path) = 0;         // false when the table is full
    virtual void RemoveAllDataDirectories() = 0;
    // An index past the count grows the table; empty slots are skipped in searches.
    virtual bool SetDataDirectory(int index, const char* path) = 0;
    virtual VString GetDataDirectory(int index) const = 0;       // empty outside the table
    virtual int GetNumDataDirectories() const = 0;
    // Where relative paths are created; false, unchanged, when it is no directory.
    virtual bool SetOutputDirectory(const char* path) = 0;
    virtual VString GetOutputDirectory() const = 0;
};
