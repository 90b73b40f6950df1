#pragma once

#include "Vision/VSmartPtr.h"
#include "Vision/VisTextureManager_cl.h"
#include "ui/cMenuObject.h"


// How an image repeats its texture; the values are the script's constants.
enum eTile : int
{
    TILE_NONE = 0,
    TILE_LEFT_TOP = 1,
    TILE_CENTER_TOP = 2,
    TILE_RIGHT_TOP = 3,
    TILE_LEFT_CENTER = 4,
    TILE_CENTER_CENTER = 5,
    TILE_RIGHT_CENTER = 6,
    TILE_LEFT_BOTTOM = 7,
    TILE_CENTER_BOTTOM = 8,
    TILE_RIGHT_BOTTOM = 9,
    TILE_MAX = 10,
};

// A menu picture: a texture drawn as one quad, stretched or tiled. Without a size of its
// own on an axis it takes the texture's size there, frame by frame.
class cMenuImage : public cMenuObject
{
    V_DECLARE_DYNCREATE(cMenuImage)

public:
    cMenuImage();
    ~cMenuImage() override;

    void Update() override;
    void Render() override;
    void ReleaseResources() override;

    void SetTexture(const char* path, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    const VString& GetTexture() const { return mTexturePath; }
    void SetOrder(int order, float time = 0.0f, const char* script = nullptr, int loop = LOOP_NONE);
    int GetOrder() const { return mOrder; }
    void SetTile(int tile) { mTile = tile; }
    // Reads the texture's size first when it was never applied.
    float GetSizeX();
    float GetSizeY();

protected:
    void OnSizeSet(bool x, bool y) override;

private:
    // Takes the texture of the current path, held by one reference.
    VTextureObject* LookUpTexture();
    void ApplyTextureSize();

    VString mTexturePath;
    int32_t mOrder = 1000;
    int mTile = TILE_NONE;
    bool mSizeXSet = false;
    bool mSizeYSet = false;
    bool mTextureSizeApplied[2] = {false, false};
    float mTextureWidth = 0.0f;
    float mTextureHeight = 0.0f;
    tMenuAnimator<VString> mTextureAnimator;
    tMenuAnimator<int32_t> mOrderAnimator;
    VSmartPtr<VTextureObject> mTexture;
};
