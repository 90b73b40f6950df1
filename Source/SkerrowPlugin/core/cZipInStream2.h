#pragma once
#include "Vision/IVFileInStream.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "core/cZipIndexRecord.h"

#include <cstdint>
#include <memory>

class cZipArchive;
struct z_stream_s;

// An archive entry too big to inflate whole: inflated chunk by chunk into a sliding window as
// it is read. Reading backwards starts the inflation over; reading far ahead inflates and
// drops what lies between. Holds its archive, so an unmount does not pull the data away.
// A damaged or cut entry ends reads early with a short count.
class cZipInStream2 : public IVFileInStream
{
public:
    static constexpr uint32_t CHUNK_BYTES = 0x40000;

    cZipInStream2(cZipArchive* archive, const char* name, const cZipIndexRecord& record);
    ~cZipInStream2() override;

    int Read(void* buffer, int byteCount) override;
    [[nodiscard]] bool Seek(int64_t offset, int mode) override;
    int64_t GetPos() const override { return mPosition; }
    int64_t GetSize() const override { return mRecord.uncompressedSize; }
    const char* GetFileName() const override { return mName.AsChar(); }
    bool IsEOF() const override { return mEndOfFile; }

    uint32_t GetRestartCount() const { return mRestartCount; }   // how often inflation started over

private:
    void Restart();
    // Offset of the bytes in the input buffer, or -1 when there are none or the read failed.
    int64_t FillInput(uint32_t offset, uint32_t length);
    [[nodiscard]] bool EnsureOutput(uint32_t target, uint32_t length);
    [[nodiscard]] bool InflateTo(uint32_t target, uint32_t length);
    // One inflate call producing at most `limit` bytes; false when it can make no progress.
    [[nodiscard]] bool InflateSome(uint32_t limit);
    bool OutputCovers(uint64_t target, uint64_t length) const;

    bool mEndOfFile = false;
    VSmartPtr<cZipArchive> mArchive;
    cZipIndexRecord mRecord;
    std::unique_ptr<z_stream_s> mInflater;
    bool mInflaterReady = false;
    std::unique_ptr<uint8_t[]> mInput;   // compressed bytes [mInputStart, mInputStart + mInputFilled) of the entry
    uint32_t mInputStart = 0;
    uint32_t mInputCapacity = 0;
    uint32_t mInputFilled = 0;
    VString mName;
    std::unique_ptr<uint8_t[]> mOutput;  // inflated bytes [mOutputStart, mOutputStart + mOutputFilled)
    uint32_t mOutputStart = 0;
    uint32_t mOutputCapacity = 0;
    uint32_t mOutputFilled = 0;
    uint32_t mPosition = 0;
    uint32_t mRestartCount = 0;
};
