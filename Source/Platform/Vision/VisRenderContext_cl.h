#pragma once
#include <cstdint>

#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisVector_cl.h"

// A view the renderer draws: a camera placement, a field of view and a viewport in pixels.
// Headless, nothing is drawn; the context still projects points as the renderer would.
class VisRenderContext_cl
{
public:
    VisRenderContext_cl();
    ~VisRenderContext_cl();
    VisRenderContext_cl(const VisRenderContext_cl&) = delete;
    VisRenderContext_cl& operator=(const VisRenderContext_cl&) = delete;

    // The context being rendered or, between renders, the last one activated; null when none.
    static VisRenderContext_cl* GetCurrentContext();
    static void SetCurrentContext(VisRenderContext_cl* context);   // not owned
    // The context of the application's main view; it lives as long as the program.
    static VisRenderContext_cl* GetMainRenderContext();
    void Activate() { SetCurrentContext(this); }
    // Every live context in creation order; the renderer draws each of them.
    static int GetContextCount();
    static VisRenderContext_cl* GetContext(int index);   // null outside

    // The camera looks along the rotation's x axis (forward), with y to the left and z up.
    void SetCamera(const VisVector_cl& position, const VisMatrix3x3_cl& rotation);
    // False until a camera is placed: the renderer then shows an overview of the scene.
    bool HasCamera() const { return mHasCamera; }
    void ClearCamera() { mHasCamera = false; }
    const VisVector_cl& GetCameraPosition() const { return mCameraPosition; }
    const VisMatrix3x3_cl& GetCameraRotation() const { return mCameraRotation; }
    // Viewport size in pixels; values below 1 are taken as 1.
    void SetViewport(int width, int height);
    int GetViewportWidth() const { return mWidth; }
    int GetViewportHeight() const { return mHeight; }
    // Where the viewport's top left sits in the picture, in pixels.
    void SetViewportOrigin(int x, int y) { mOriginX = x; mOriginY = y; }
    int GetViewportX() const { return mOriginX; }
    int GetViewportY() const { return mOriginY; }
    // The context's bit in the visibility bitmasks of entities and screen masks.
    void SetRenderFilterMask(uint32_t bit) { mRenderFilterMask = bit; }
    uint32_t GetRenderFilterMask() const { return mRenderFilterMask; }
    float GetFovX() const { return mFovXDeg; }
    // The vertical angle in use: the one set, else the one that follows from the aspect.
    float GetEffectiveFovY() const;
    // Degrees; a vertical angle of 0 follows from the horizontal one and the aspect ratio.
    // Angles outside (0, 180) are ignored.
    void SetFieldOfView(float horizontalDeg, float verticalDeg);
    void SetClipPlanes(float nearClip, float farClip);
    float GetNearClip() const { return mNearClip; }
    float GetFarClip() const { return mFarClip; }

    // Pixel position of a world point, (0, 0) at the top left. False for a point behind
    // the near plane or a non-finite one: it has no place on the screen.
    [[nodiscard]] bool Project2D(const VisVector_cl& world, float& x, float& y) const;
    // The ray through a pixel of a screen of that size, the view stretched over the screen:
    // its unit direction and its start on the near plane. False for a broken pixel or size.
    [[nodiscard]] bool GetTraceDirFromScreenPos(float x, float y, float screenWidth, float screenHeight,
                                                VisVector_cl& direction, VisVector_cl& start) const;

private:
    VisVector_cl mCameraPosition{0.0f, 0.0f, 0.0f};
    bool mHasCamera = false;
    int mOriginX = 0;
    int mOriginY = 0;
    uint32_t mRenderFilterMask = 1u;
    VisMatrix3x3_cl mCameraRotation;
    int mWidth = 1280;
    int mHeight = 720;
    float mFovXDeg = 90.0f;
    float mFovYDeg = 0.0f;
    float mNearClip = 5.0f;
    float mFarClip = 7500.0f;

    // ---- The projection matrix as last recomputed.
public:
    // From the field of view, the viewport's aspect and the clip planes: camera space (x
    // forward, y left, z up) to clip space, x right and y up on the screen, depth -1 at the near
    // plane and 1 at the far one. Counts every recompute; clip planes with no depth between them
    // keep the last projection.
    void UpdateProjection();
    const VisMatrix4x4_cl& GetProjectionMatrix() const { return mProjection; }
    int GetProjectionUpdateCount() const { return mProjectionUpdates; }

private:
    VisMatrix4x4_cl mProjection;
    int mProjectionUpdates = 0;
};
