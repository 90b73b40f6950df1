#pragma once
#include "Vision/IVFileInStream.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "core/cStringKey64.h"

#include <cstdint>

class cZipCache;

// An archive entry inflated whole. The bytes are shared with every other stream open on the
// same path through the cache's entry table; the last of them to close frees them.
class cZipInStream : public IVFileInStream
{
public:
    // Takes a share of `data`, registered (or not) in the cache under `key`.
    cZipInStream(cZipCache* cache, const char* name, const uint8_t* data, uint32_t size, const cStringKey64& key);
    ~cZipInStream() override;

    int Read(void* buffer, int byteCount) override;
    // From the end the position is size - offset, never below 0.
    [[nodiscard]] bool Seek(int64_t offset, int mode) override;
    int64_t GetPos() const override { return mPosition; }
    int64_t GetSize() const override { return mSize; }
    const char* GetFileName() const override { return mName.AsChar(); }
    bool IsEOF() const override { return mEndOfFile; }

private:
    bool mEndOfFile = false;
    VSmartPtr<cZipCache> mCache;
    VString mName;
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mPosition = 0;
    cStringKey64 mKey;
};

// Shared by both archive streams: the new position for a seek, false for an unknown mode or a
// position before the start or beyond 32 bits. From the end it stops at 0.
[[nodiscard]] bool ResolveZipSeek(int64_t offset, int mode, uint32_t position, uint32_t size, uint32_t& newPosition);
