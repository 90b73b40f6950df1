#pragma once

// The hidden collectible items a local player has picked up in this run (indices 0..24,
// by object key "Collectible" followed by the index). Never saved, never reset by a level.
class cCollectibleManager
{
public:
    static constexpr int COLLECTIBLE_COUNT = 25;

    cCollectibleManager();
    virtual ~cCollectibleManager();

    // "Collectible12" and "12" give 12; an empty name or a rest that is no number gives -1.
    static int GetIndex(const char* name);
    // Marks a name's index when it lies in 0..24; any other name marks nothing.
    void MarkCollected(const char* name);
    bool IsCollected(const char* name) const;

private:
    unsigned char mCollected[COLLECTIBLE_COUNT];
    int mCount = 0;
};
