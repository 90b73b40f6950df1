#pragma once
#include "System/cReadableFile.h"
#include "Vision/VString.h"

#include <cstdint>

// A plain file that a stream keeps open while play goes on (a streamed voice line, a stream a
// loader hands on), read with ordinary reads and never through a mapping: a file cut or rewritten
// on disk meanwhile reads short instead of faulting. The size seen at open bounds every read; a
// read that falls short of it is named once in the refusal log. Owned by its stream.
class VHeldFile
{
public:
    // Takes over an opened file; `name` is the game's path, for the refusal.
    VHeldFile(const char* name, cReadableFile&& file, uint64_t size);

    // Up to `count` bytes from `offset`, never past the size seen at open. Fewer than that
    // allows means the file changed under the stream: what was read is handed out, and the
    // stream should end there.
    uint64_t ReadAt(uint64_t offset, void* destination, uint64_t count);

private:
    VString mName;
    cReadableFile mFile;
    uint64_t mSize;
    bool mToldChanged = false;   // the refusal log keeps it to once a run; this spares the look-up
};
