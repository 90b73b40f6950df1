/*
 * Holds the camera, viewport and lens settings of a view and maps between world points and pixels.
 * Project2D takes a world point to a pixel and GetTraceDirFromScreenPos goes back from a pixel to
 * a ray, so both must keep the same axes and half-angle tangents. The two read the current
 * settings directly, while the stored matrix changes only in UpdateProjection. Contexts enter a
 * shared list on construction and leave it on destruction.
 */
#include "Vision/VisRenderContext_cl.h"

#include "Vision/VLiveList.h"

#include <cmath>

namespace
{
VisRenderContext_cl* gCurrentContext = nullptr;
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;

// Built on first use, so a context constructed by another static finds the list ready whatever the
// initialisation order.
VLiveList<VisRenderContext_cl>& LiveContexts()
{
    // Never destroyed: objects held by other statics leave it during exit.
    static auto* contexts = new VLiveList<VisRenderContext_cl>();
    return *contexts;
}
}

VisRenderContext_cl::VisRenderContext_cl() { LiveContexts().Add(this); }

VisRenderContext_cl::~VisRenderContext_cl()
{
    LiveContexts().Remove(this);
    // Without this GetCurrentContext would hand out a pointer to a destroyed context.
    if (gCurrentContext == this)
        gCurrentContext = nullptr;
}

VisRenderContext_cl* VisRenderContext_cl::GetCurrentContext() { return gCurrentContext; }

void VisRenderContext_cl::SetCurrentContext(VisRenderContext_cl* context) { gCurrentContext = context; }

VisRenderContext_cl* VisRenderContext_cl::GetMainRenderContext()
{
    // Constructed by the first call, which also decides its place in the list of live contexts.
    static VisRenderContext_cl mainContext;
    return &mainContext;
}

void VisRenderContext_cl::SetCamera(const VisVector_cl& position, const VisMatrix3x3_cl& rotation)
{
    mCameraPosition = position;
    mCameraRotation = rotation;
    mHasCamera = true;
}

int VisRenderContext_cl::GetContextCount() { return LiveContexts().GetCount(); }
VisRenderContext_cl* VisRenderContext_cl::GetContext(int index) { return LiveContexts().Get(index); }

float VisRenderContext_cl::GetEffectiveFovY() const
{
    if (mFovYDeg > 0.0f)
        return mFovYDeg;
    // The aspect ratio scales the tangents, not the angles: 90 degrees across at 1280 x 720 gives
    // atan(1 * 0.5625) * 2, about 58.7 degrees.
    const float tanHalfX = std::tan(0.5f * mFovXDeg * DEG_TO_RAD);
    return 2.0f * std::atan(tanHalfX * static_cast<float>(mHeight) / static_cast<float>(mWidth)) / DEG_TO_RAD;
}

void VisRenderContext_cl::SetViewport(int width, int height)
{
    // A size of at least 1 keeps the aspect divisions away from zero.
    mWidth = width < 1 ? 1 : width;
    mHeight = height < 1 ? 1 : height;
}

void VisRenderContext_cl::SetFieldOfView(float horizontalDeg, float verticalDeg)
{
    // The angles are judged separately, so one may be taken while the other is ignored. The limit
    // of 180 is excluded because the tangent of its half has no finite value.
    if (horizontalDeg > 0.0f && horizontalDeg < 180.0f)
        mFovXDeg = horizontalDeg;
    if (verticalDeg == 0.0f || (verticalDeg > 0.0f && verticalDeg < 180.0f))
        mFovYDeg = verticalDeg;
}

void VisRenderContext_cl::SetClipPlanes(float nearClip, float farClip)
{
    // Stored as given; UpdateProjection does the checking, and the matrix stays as it was until
    // that is called.
    mNearClip = nearClip;
    mFarClip = farClip;
}

bool VisRenderContext_cl::GetTraceDirFromScreenPos(float x, float y, float screenWidth, float screenHeight,
                                                   VisVector_cl& direction, VisVector_cl& start) const
{
    if (!std::isfinite(x) || !std::isfinite(y) || !(screenWidth >= 1.0f) || !(screenHeight >= 1.0f) ||
        !std::isfinite(screenWidth) || !std::isfinite(screenHeight))
        return false;
    // These are the half extents of the view at forward distance 1. On a screen 1280 wide, x = 320
    // gives (1 - 0.5) * tanHalfX to the left.
    const float tanHalfX = std::tan(0.5f * mFovXDeg * DEG_TO_RAD);
    const float tanHalfY = std::tan(0.5f * GetEffectiveFovY() * DEG_TO_RAD);
    // Left of the camera is the screen's smaller x, up its smaller y (as Project2D).
    VisVector_cl local(1.0f, (1.0f - 2.0f * x / screenWidth) * tanHalfX, (1.0f - 2.0f * y / screenHeight) * tanHalfY);
    // Uses the direction before it is normalised: its forward part is exactly 1, so scaling by the
    // near distance lands on the plane. A unit vector would land on a sphere around the camera.
    start = mCameraPosition + mCameraRotation * (local * mNearClip);
    start.w = 1.0f;
    direction = mCameraRotation * local;
    if (direction.Normalize() <= 0.0f)
        return false;
    direction.w = 0.0f;
    return true;
}

bool VisRenderContext_cl::Project2D(const VisVector_cl& world, float& x, float& y) const
{
    // For a pure rotation the transpose is the inverse, so this brings the world offset into
    // camera space.
    const VisVector_cl local = mCameraRotation.TransformTransposed(world - mCameraPosition);
    const float forward = local.x;
    if (!std::isfinite(local.x) || !std::isfinite(local.y) || !std::isfinite(local.z))
        return false;
    // The second test matters when the near distance is zero or negative, and protects the
    // divisions below.
    if (forward < mNearClip || forward <= 0.0f)
        return false;
    const float halfWidth = 0.5f * static_cast<float>(mWidth);
    const float halfHeight = 0.5f * static_cast<float>(mHeight);
    const float tanHalfX = std::tan(0.5f * mFovXDeg * DEG_TO_RAD);
    const float tanHalfY = mFovYDeg > 0.0f ? std::tan(0.5f * mFovYDeg * DEG_TO_RAD) : tanHalfX * halfHeight / halfWidth;
    // Left of the camera is the screen's smaller x, up its smaller y.
    x = halfWidth - local.y / forward * halfWidth / tanHalfX;
    // With the default lens and viewport, a point 10 ahead, 5 left and 5 up lands at x = 640 - 0.5
    // * 640 = 320 and y = 360 - 0.5 * 360 / 0.5625 = 40. The outputs are written only on success.
    y = halfHeight - local.z / forward * halfHeight / tanHalfY;
    return true;
}

void VisRenderContext_cl::UpdateProjection()
{
    const float tanHalfX = std::tan(0.5f * mFovXDeg * DEG_TO_RAD);
    const float tanHalfY = std::tan(0.5f * GetEffectiveFovY() * DEG_TO_RAD);
    const float n = mNearClip, f = mFarClip;
    // Clip planes without depth between them have no projection: the last one stays.
    if (!std::isfinite(n) || !std::isfinite(f) || !(n > 0.0f) || !(f > n) || !(tanHalfX > 0.0f) || !(tanHalfY > 0.0f))
        return;
    // The last row copies the forward distance into w for the perspective divide. At forward = n
    // the depth row gives -n, so -1 after the divide; at forward = f it gives f, so 1.
    const float rows[16] = {0.0f, -1.0f / tanHalfX, 0.0f, 0.0f,
                            0.0f, 0.0f, 1.0f / tanHalfY, 0.0f,
                            (f + n) / (f - n), 0.0f, 0.0f, -2.0f * f * n / (f - n),
                            1.0f, 0.0f, 0.0f, 0.0f};
    mProjection = VisMatrix4x4_cl(rows);
    ++mProjectionUpdates;
}
