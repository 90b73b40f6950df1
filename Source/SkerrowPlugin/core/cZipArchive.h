#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "core/cStringKey64.h"
#include "core/cZipIndexRecord.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class IVFileInStream;
class cZipCache;

// One mounted archive pair: the entry map built from its ".index" and, when mounted into
// memory, the whole ".data". The file system's table holds one reference and every streamed
// entry over it another, so an archive unmounted while such a stream is open stays readable.
class cZipArchive : public VRefCounter
{
public:
    // Entries of up to this many inflated bytes are inflated whole when opened.
    static constexpr uint32_t WHOLE_ENTRY_LIMIT_BYTES = 0x40000;
    // A level archive holds a few thousand entries; an index claiming more is not one of ours.
    static constexpr uint32_t MAX_INDEX_RECORDS = 1u << 20;
    // No game file comes near this; the loader's whole inflation of one entry stops here.
    static constexpr uint32_t MAX_WHOLE_ENTRY_BYTES = 512u * 1024 * 1024;

    // Reads the index and the data (or only the data's size) at once. Records that point past
    // the data's end or claim impossible sizes are left out with a warning.
    cZipArchive(const char* name, bool loadIntoMemory, const char* extensionFilter, cZipCache* cache);
    ~cZipArchive() override;

    // A stream holding one reference, or null. Small entries, and every entry when streaming
    // is not allowed, are inflated whole and shared through the cache's entry table.
    IVFileInStream* Open(const cStringKey64& key, const char* name, bool streamingAllowed);

    // Copies compressed bytes [offsetInEntry, offsetInEntry + length) of an entry.
    [[nodiscard]] bool ReadCompressed(const cZipIndexRecord& record, uint8_t* destination, uint32_t offsetInEntry,
        uint32_t length);

    // The filter only narrows Exists; opening ignores it.
    bool AcceptsExtension(const char* name) const;
    bool HasEntry(const cStringKey64& key) const { return mEntries.count(key) != 0; }
    uint32_t GetEntryCount() const { return uint32_t(mEntries.size()); }
    const VString& GetName() const { return mName; }
    bool IsDataInMemory() const { return mData != nullptr; }
    // Tells this archive's cached blocks apart from any other's, even one at the same address.
    uint64_t GetCacheId() const { return mCacheId; }

private:
    [[nodiscard]] bool ReadIndex(std::vector<cZipIndexRecord>& records) const;
    IVFileInStream* OpenWhole(const cZipIndexRecord& record, const cStringKey64& key, const char* name);

    VString mName;                                   // the base name as mounted
    uint32_t mRecordCount = 0;                       // records in the index, usable or not
    VString mDataPath;
    std::unique_ptr<uint8_t[]> mData;                // the whole ".data" when mounted into memory
    uint64_t mDataBytes = 0;
    std::map<cStringKey64, cZipIndexRecord> mEntries;
    VSmartPtr<cZipCache> mCache;
    VString mExtensionFilter;
    uint64_t mCacheId;
};
