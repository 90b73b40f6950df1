#pragma once
#include <cmath>
#include <cstdint>

#include "Vision/VColorRef.h"
#include "Vision/VRefCounter.h"
#include "Vision/VSmartPtr.h"
#include "Vision/VString.h"

class VCompiledTechnique;

// A 2D picture on the screen: a texture, or a flat colour where the texture cannot be
// drawn, stretched over a rectangle in pixels of each render context it is shown in.
// Counted, starting with no reference; every live mask is listed in creation order and
// goes into each frame's draw list while it is visible. A lower order value is on top.
class VisScreenMask_cl : public VRefCounter
{
public:
    VisScreenMask_cl() : VisScreenMask_cl(nullptr) {}
    explicit VisScreenMask_cl(const char* textureFileName);
    ~VisScreenMask_cl() override;
    VisScreenMask_cl(const VisScreenMask_cl&) = delete;
    VisScreenMask_cl& operator=(const VisScreenMask_cl&) = delete;

    void SetTextureFileName(const char* fileName) { mTextureFileName = fileName ? fileName : ""; }
    const char* GetTextureFileName() const { return mTextureFileName.AsChar(); }
    // Non-finite values are ignored; a negative size counts as 0.
    void SetPos(float x, float y);
    float GetPosX() const { return mX; }
    float GetPosY() const { return mY; }
    void SetTargetSize(float width, float height);
    float GetTargetWidth() const { return mWidth; }
    float GetTargetHeight() const { return mHeight; }
    // The part of the texture shown, 0..1 each way; non-finite values are ignored.
    void SetTextureRange(float u0, float v0, float u1, float v1);
    void GetTextureRange(float& u0, float& v0, float& u1, float& v1) const;
    void SetColor(VColorRef color) { mColor = color; }
    VColorRef GetColor() const { return mColor; }
    void SetOrder(int order) { mOrder = order; }
    int GetOrder() const { return mOrder; }
    // The render contexts the mask shows in, one bit each.
    void SetVisibleBitmask(uint32_t mask) { mVisibleBitmask = mask; }
    uint32_t GetVisibleBitmask() const { return mVisibleBitmask; }
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible && mVisibleBitmask != 0; }

    // Degrees clockwise about the mask's centre; a value that is not finite keeps it upright.
    void SetRotation(float degrees) { mRotation = std::isfinite(degrees) ? degrees : 0.0f; }
    float GetRotation() const { return mRotation; }
    // The point the rotation turns about, as shares of the mask's size (0.5, 0.5: its centre);
    // values that are not finite are ignored.
    void SetRotationCenter(float shareX, float shareY)
    {
        if (std::isfinite(shareX) && std::isfinite(shareY))
        {
            mRotationCenterX = shareX;
            mRotationCenterY = shareY;
        }
    }
    float GetRotationCenterX() const { return mRotationCenterX; }
    float GetRotationCenterY() const { return mRotationCenterY; }
    // Whether a texture range outside 0..1 repeats the texture (else its edge is stretched).
    void SetWrapping(bool wrap) { mWrapping = wrap; }
    bool IsWrapping() const { return mWrapping; }
    // The technique the mask is drawn with, referenced while set; null draws it plainly.
    void SetTechnique(VCompiledTechnique* technique);
    VCompiledTechnique* GetTechnique() const { return mTechnique.GetPtr(); }

    static int GetLiveCount();
    static VisScreenMask_cl* GetLive(int index);   // null outside

private:
    VString mTextureFileName;
    float mX = 0.0f;
    float mY = 0.0f;
    float mWidth = 0.0f;
    float mHeight = 0.0f;
    float mU0 = 0.0f;
    float mV0 = 0.0f;
    float mU1 = 1.0f;
    float mV1 = 1.0f;
    VColorRef mColor = VColorRef(255, 255, 255, 255);
    int mOrder = 0;
    uint32_t mVisibleBitmask = 0xFFFFFFFFu;
    bool mVisible = true;
    float mRotation = 0.0f;
    float mRotationCenterX = 0.5f;
    float mRotationCenterY = 0.5f;
    bool mWrapping = false;
    VSmartPtr<VCompiledTechnique> mTechnique;
};
