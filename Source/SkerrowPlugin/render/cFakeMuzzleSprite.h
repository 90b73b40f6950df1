#pragma once
#include "entities/cEntityHandle.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisVector_cl.h"

class cMersenneTwister;
class cSettingsGroup;
class VTextureObject;

// A weapon's muzzle flash as crossed textured quads at the muzzle, drawn by the muzzle batch
// of its texture, with a new roll, size and offset each update.
class cFakeMuzzleSprite
{
public:
    static constexpr const char* DEFAULT_TEXTURE = "data\\weapon\\Textures\\muzzle_add_1.dds";

    explicit cFakeMuzzleSprite(const cEntityHandle& owner = cEntityHandle());
    ~cFakeMuzzleSprite();
    cFakeMuzzleSprite(const cFakeMuzzleSprite&) = delete;
    cFakeMuzzleSprite& operator=(const cFakeMuzzleSprite&) = delete;

    void SetOwner(const cEntityHandle& owner) { mOwner = owner; }
    // The five keys of the group; a missing key keeps its value, an empty texture the default.
    void LoadSettings(const cSettingsGroup& group);
    // The texture of the file name from the engine's texture manager.
    void LoadTexture();
    // Takes a slot in the batch of its texture, once.
    void Show();
    void Hide();
    // A new flash at the muzzle along the fire direction; hidden once the owner is gone.
    void Update(const VisVector_cl& fireDirection, const VisVector_cl& previousMuzzle, const VisVector_cl& muzzle,
                float interpolation, cMersenneTwister& random);

    bool IsEnabled() const { return mEnabled; }
    bool IsShown() const { return mSlot >= 0; }
    int GetSlot() const { return mSlot; }
    const char* GetTextureFileName() const { return mTextureFileName.AsChar(); }
    VTextureObject* GetTexture() const { return mTexture.GetPtr(); }
    const VisVector_cl& GetBaseScale() const { return mBaseScale; }
    const VisVector_cl& GetRandomScale() const { return mRandomScale; }
    const VisVector_cl& GetRandomPositionOffset() const { return mRandomPositionOffset; }

private:
    cEntityHandle mOwner;
    VisMatrix3x3_cl mLocalRotation;
    VSmartPtr<VTextureObject> mTexture;
    int mSlot = -1;
    bool mEnabled = false;
    VString mTextureFileName{DEFAULT_TEXTURE};
    VisVector_cl mBaseScale{20.0f, 5.0f, 5.0f, 1.0f};
    VisVector_cl mRandomScale{5.0f, 2.0f, 2.0f, 1.0f};
    VisVector_cl mRandomPositionOffset{1.0f, 1.0f, 1.0f, 1.0f};
};
