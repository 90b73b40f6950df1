#pragma once

#include "Vision/VRefCounter.h"

// A file opened for writing. It comes with one reference for the caller, who
// gives it back with Close.
class IVFileOutStream : public VRefCounter
{
public:
    // Bytes that really reached the file; after a failed write the stream stays
    // failed and writes nothing more, so a file is never saved with a hole.
    virtual int Write(const void* buffer, int byteCount) = 0;
    virtual bool Flush() = 0;                      // false once a write has failed
    virtual const char* GetFileName() const = 0;   // the name as given, "" when none
    // Finishes the file and drops the caller's reference; false when the file
    // could not be written completely.
    virtual bool Close() = 0;
};
