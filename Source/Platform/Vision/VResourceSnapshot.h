#pragma once
#include <string>
#include <vector>

class IVFileInStream;
class IVFileStreamManager;

// Makes one engine resource (model, texture, any other file) from its path.
class IVResourceCreator
{
public:
    // False when the resource could not be made; the snapshot counts it handled either way.
    virtual bool CreateResource(const char* path, IVFileStreamManager* files) = 0;

protected:
    ~IVResourceCreator() = default;
};

// The engine's own creator: models through the model table, pictures through the texture
// manager, anything else is only looked up.
class VisionResourceCreator_cl : public IVResourceCreator
{
public:
    bool CreateResource(const char* path, IVFileStreamManager* files) override;
};

// A list of resources a model needs, streamed in over several updates. The list file is text:
// one path a line, relative to the data roots.
class VResourceSnapshot
{
public:
    static constexpr int MAX_ENTRIES = 4096;
    static constexpr int MAX_ENTRY_CHARS = 255;
    // Resources made per second of update time.
    static constexpr float ENTRIES_PER_SECOND = 160.0f;

    explicit VResourceSnapshot(int usageType = 0) : mUsageType(usageType) {}

    // Replaces the entries with the file's; false, with no entries and a warning naming the
    // line, for a missing stream, too many lines, a line too long or a path outside the
    // data roots.
    [[nodiscard]] bool LoadFromBinaryFile(IVFileInStream* in);
    // The entries are made by later updates, through that creator and file manager.
    void ScheduleResources(IVResourceCreator* creator, IVFileStreamManager* files);
    // Makes as many scheduled entries as the time allows (at least one per update).
    void VirtualUpdate(float seconds);

    void SetPriority(float priority) { mPriority = priority; }
    float GetPriority() const { return mPriority; }
    int GetUsageType() const { return mUsageType; }
    int GetEntryCount() const { return static_cast<int>(mEntries.size()); }
    int GetHandledCount() const { return mHandled; }
    int GetFailedCount() const { return mFailed; }
    const char* GetEntry(int index) const;   // "" outside the list

    // A path a list may name: relative, no ".." step, no drive, within MAX_ENTRY_CHARS.
    [[nodiscard]] static bool IsDataRootPath(const std::string& path);

private:
    std::vector<std::string> mEntries;
    IVResourceCreator* mCreator = nullptr;
    IVFileStreamManager* mFiles = nullptr;
    int mUsageType;
    float mPriority = 0.0f;
    float mBudget = 0.0f;
    int mHandled = 0;
    int mFailed = 0;
};
