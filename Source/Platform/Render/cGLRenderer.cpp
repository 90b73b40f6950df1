#include "Render/cGLRenderer.h"
#include "Render/cBoxFaces.h"
#include "Render/cSkeletonBoxes.h"
#include "Render/cStaticMeshBoxes.h"
#include "Render/cWallmarkQuads.h"
#include "Render/cWaterPlane.h"

#include "Render/GLProgram.h"
#include "Render/cBitmapFont.h"
#include "Render/cMaskTechniquePrograms.h"
#include "Render/cModelRenderer.h"
#include "Render/cPngReader.h"
#include "Render/cPostFxRenderer.h"
#include "Render/cSceneSampling.h"
#include "Render/cSkyHaze.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVTimer.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VModelTable.h"
#include "Vision/VPostProcessFrame.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisDrawList_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisLightSource_cl.h"
#include "Vision/VisMeshBuffer_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisPath_cl.h"
#include "Vision/VImageReader.h"
#include "Vision/VisFont_cl.h"
#include "Vision/VisRenderContext_cl.h"
#include "Vision/VisRendererNode_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisShaderSet_cl.h"
#include "Vision/VisSurfaceTextureSet_cl.h"
#include "Vision/VisVisibilityBoundingBox.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
constexpr float AMBIENT_RGB[3] = {0.48f, 0.50f, 0.55f};
constexpr int LIGHT_TYPE_DIRECTIONAL = 3;
constexpr int LIGHT_TYPE_PROJECTED = 5;
constexpr int PROJECTED_POOL_SEGMENTS = 24;
// A model the table does not know still shows, as a metre cube on its origin.
constexpr float UNKNOWN_MODEL_HALF_SIZE = 50.0f;
constexpr int PARTICLES_PER_EFFECT = 24;
// The terrain mesh's budget: a quarter of a million vertices, ten megabytes.
constexpr int64_t MAX_TERRAIN_VERTICES = 1 << 18;
// How far lines are pulled towards the camera in depth, so a path on the ground shows.
constexpr float LINE_DEPTH_PULL = 0.0005f;
// Mask pictures kept at once; a screen rarely shows more than a few dozen.
constexpr int MAX_MASK_TEXTURES = 256;
// The 2D layer's draws the GL holds queued cover at most this many times the view's pixels: a
// software rasteriser keeps a record for every tile each queued triangle covers until it draws
// them, so a frame of thousands of lines in cells taller than the screen would otherwise hold
// hundreds of megabytes. Past it, the layer waits for what it queued.
constexpr double MAX_QUEUED_OVERLAY_VIEWS = 16.0;
// Text lines of one frame that each keep their picture, while their bytes stay within
// cGLRenderer::MAX_LINE_PICTURE_BYTES.
constexpr size_t MAX_LINE_TEXTURES = 256;
static_assert(static_cast<size_t>(VisFont_cl::MAX_LINE_WIDTH) * VisFont_cl::MAX_LINE_HEIGHT <=
              cGLRenderer::MAX_LINE_PICTURE_BYTES);

// A rectangle of pixels, in a view's or a picture's.
struct cPixelRect
{
    float mLeft = 0.0f, mTop = 0.0f, mRight = 0.0f, mBottom = 0.0f;
};

bool Meets(const cPixelRect& a, const cPixelRect& b)
{
    return a.mLeft < b.mRight && b.mLeft < a.mRight && a.mTop < b.mBottom && b.mTop < a.mBottom;
}

// The view as a turned 2D item sees it in its own unturned pixels: a box around every view
// pixel its turn can bring there.
cPixelRect ViewInItemPixels(const VisDrawItem2D& item, float width, float height)
{
    if (item.mAngle == 0.0f)
        return {0.0f, 0.0f, width, height};
    const float radians = -item.mAngle * 0.017453292f;
    const float cosA = std::cos(radians);
    const float sinA = std::sin(radians);
    cPixelRect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const float x : {0.0f, width})
        for (const float y : {0.0f, height})
        {
            const float dx = x - item.mPivotX;
            const float dy = y - item.mPivotY;
            const float ux = item.mPivotX + dx * cosA - dy * sinA;
            const float uy = item.mPivotY + dx * sinA + dy * cosA;
            box = {std::min(box.mLeft, ux), std::min(box.mTop, uy), std::max(box.mRight, ux), std::max(box.mBottom, uy)};
        }
    return box;
}

// Where a text item's pixels can lie, unturned: a face's line picture stays within its
// largest size of the pen's start; the built-in font's cells run a line height each.
cPixelRect TextReach(const VisDrawItem2D& item)
{
    int rows = 1, columns = 0, column = 0;
    for (const char* ch = item.mText.AsChar(); *ch; ++ch)
        if (*ch == '\n')
        {
            ++rows;
            column = 0;
        }
        else
            columns = std::max(columns, ++column);
    const float cell = std::abs(item.mHeight);
    const float across = std::max(static_cast<float>(VisFont_cl::MAX_LINE_WIDTH), static_cast<float>(columns) * cell);
    const float down = std::max(static_cast<float>(VisFont_cl::MAX_LINE_HEIGHT), static_cast<float>(rows) * cell);
    return {item.mX - across, item.mY - down, item.mX + across, item.mY + down};
}

// The columns or rows of a picture from `start` (in view pixels) of `size` that fall within
// [from, to), and one more each side for the filter; false when none.
bool ShownSpan(float from, float to, float start, int size, int& first, int& end)
{
    if (!std::isfinite(from - start) || !std::isfinite(to - start))
        return false;
    const float last = static_cast<float>(size);
    first = static_cast<int>(std::clamp(std::floor(from - start) - 1.0f, 0.0f, last));
    end = static_cast<int>(std::clamp(std::ceil(to - start) + 1.0f, 0.0f, last));
    return first < end;
}

// A whole file through the engine's file manager, at most what a picture may be.
bool ReadEngineFile(const char* fileName, std::vector<uint8_t>& bytes)
{
    IVFileInStream* in = VisFile_cl::Get().Open(fileName);
    if (!in)
        return false;
    const int64_t size = in->GetSize();
    bool whole = size > 0 && size <= cPngReader::MAX_FILE_BYTES;
    if (whole)
    {
        bytes.resize(static_cast<size_t>(size));
        whole = in->Read(bytes.data(), static_cast<int>(size)) == size;
    }
    in->Close();
    return whole;
}

struct cVec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

cVec3 operator+(cVec3 a, cVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
cVec3 operator-(cVec3 a, cVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
cVec3 operator*(cVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float Dot(cVec3 a, cVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
cVec3 Cross(cVec3 a, cVec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
cVec3 Normalised(cVec3 a)
{
    const float length = std::sqrt(Dot(a, a));
    return length > 1e-20f ? a * (1.0f / length) : cVec3{0.0f, 0.0f, 1.0f};
}
cVec3 FromEngine(const VisVector_cl& v) { return {v.x, v.y, v.z}; }

// Column-major 4 x 4, as GL reads it.
struct cMat4
{
    float m[16] = {};
};

cMat4 Multiply(const cMat4& a, const cMat4& b)
{
    cMat4 r;
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
        {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += a.m[k * 4 + row] * b.m[column * 4 + k];
            r.m[column * 4 + row] = sum;
        }
    return r;
}

// The engine's camera looks along forward with left and up; GL's eye looks down -z with
// x right and y up.
struct cCamera
{
    cVec3 mPosition;
    cVec3 mForward{1.0f, 0.0f, 0.0f};
    cVec3 mLeft{0.0f, 1.0f, 0.0f};
    cVec3 mUp{0.0f, 0.0f, 1.0f};
    float mTanHalfX = 1.0f;
    float mTanHalfY = 1.0f;
    float mNear = 5.0f;
    float mFar = 7500.0f;
};

cMat4 ViewProjection(const cCamera& camera)
{
    cMat4 view;
    const cVec3 right = camera.mLeft * -1.0f;
    const cVec3 back = camera.mForward * -1.0f;
    const cVec3 rows[3] = {right, camera.mUp, back};
    for (int row = 0; row < 3; ++row)
    {
        view.m[0 * 4 + row] = rows[row].x;
        view.m[1 * 4 + row] = rows[row].y;
        view.m[2 * 4 + row] = rows[row].z;
        view.m[3 * 4 + row] = -Dot(rows[row], camera.mPosition);
    }
    view.m[15] = 1.0f;
    cMat4 projection;
    const float n = camera.mNear;
    const float f = camera.mFar;
    projection.m[0] = 1.0f / camera.mTanHalfX;
    projection.m[5] = 1.0f / camera.mTanHalfY;
    projection.m[10] = -(f + n) / (f - n);
    projection.m[11] = -1.0f;
    projection.m[14] = -2.0f * f * n / (f - n);
    return Multiply(projection, view);
}

struct cBounds
{
    cVec3 mMin{1e30f, 1e30f, 1e30f};
    cVec3 mMax{-1e30f, -1e30f, -1e30f};
    bool IsEmpty() const { return mMin.x > mMax.x; }
    void Add(cVec3 p)
    {
        mMin = {std::min(mMin.x, p.x), std::min(mMin.y, p.y), std::min(mMin.z, p.z)};
        mMax = {std::max(mMax.x, p.x), std::max(mMax.y, p.y), std::max(mMax.z, p.z)};
    }
};

bool IsDrawable(const VisBaseEntity_cl* entity, uint32_t contextBit)
{
    return entity && !entity->IsRemoved() && (entity->GetVisibleBitmask() & contextBit) != 0 &&
           entity->GetModelFileName()[0] != '\0';
}

// Whether the segment from a to b passes through the box (slab test).
bool SegmentHitsBox(cVec3 a, cVec3 b, cVec3 lo, cVec3 hi)
{
    float enter = 0.0f;
    float leave = 1.0f;
    const float from[3] = {a.x, a.y, a.z};
    const float delta[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
    const float low[3] = {lo.x, lo.y, lo.z};
    const float high[3] = {hi.x, hi.y, hi.z};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (std::fabs(delta[axis]) < 1e-6f)
        {
            if (from[axis] < low[axis] || from[axis] > high[axis])
                return false;
            continue;
        }
        float t0 = (low[axis] - from[axis]) / delta[axis];
        float t1 = (high[axis] - from[axis]) / delta[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
        if (enter > leave)
            return false;
    }
    return true;
}

// A drawn entity's model box in the world, placed by its position and scaling (rotation
// ignored: good enough to judge what hides what).
struct cPlacedBox
{
    const VisBaseEntity_cl* mEntity = nullptr;
    const VModelInfo* mModel = nullptr;   // null: a model the table does not know
    cVec3 mLo;
    cVec3 mHi;
    cVec3 mMiddle;
    bool mHoldsOthers = false;            // another drawn entity stands inside it
};

std::vector<cPlacedBox>& ReusedBoxes()
{
    static std::vector<cPlacedBox> boxes;   // the renderer runs on one thread
    return boxes;
}

std::vector<cVec3>& ReusedFramedPoints()
{
    static std::vector<cVec3> points;   // the renderer runs on one thread
    return points;
}

// Beyond this many entities nobody looks for what hides what.
constexpr int MAX_ENTITIES_JUDGED = 256;

bool Contains(const cPlacedBox& box, cVec3 p)
{
    return p.x >= box.mLo.x && p.x <= box.mHi.x && p.y >= box.mLo.y && p.y <= box.mHi.y && p.z >= box.mLo.z &&
           p.z <= box.mHi.z;
}

// Distance from the point to the nearest point of the box; 0 inside.
float DistanceToBox(cVec3 p, cVec3 lo, cVec3 hi)
{
    const float dx = std::max({lo.x - p.x, 0.0f, p.x - hi.x});
    const float dy = std::max({lo.y - p.y, 0.0f, p.y - hi.y});
    const float dz = std::max({lo.z - p.z, 0.0f, p.z - hi.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The drawn entities' boxes; with a viewpoint, those beyond their own far clip from it are left
// out (the overview has none: it shows the whole level).
void CollectBoxes(uint32_t contextBit, std::vector<cPlacedBox>& boxes, const cVec3* viewPoint = nullptr)
{
    boxes.clear();
    const VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
    {
        const VisBaseEntity_cl* entity = game.GetEntity(i);
        if (!IsDrawable(entity, contextBit))
            continue;
        cPlacedBox box;
        box.mEntity = entity;
        box.mModel = VModelTable::Global().FindModelOrSideModel(entity->GetModelFileName());
        cVec3 lo{-UNKNOWN_MODEL_HALF_SIZE, -UNKNOWN_MODEL_HALF_SIZE, 0.0f};
        cVec3 hi{UNKNOWN_MODEL_HALF_SIZE, UNKNOWN_MODEL_HALF_SIZE, 2.0f * UNKNOWN_MODEL_HALF_SIZE};
        if (box.mModel)
        {
            lo = FromEngine(box.mModel->mBoxMin);
            hi = FromEngine(box.mModel->mBoxMax);
        }
        const cVec3 position = FromEngine(entity->GetPosition());
        const cVec3 scaling = FromEngine(entity->GetScaling());
        const cVec3 a = position + cVec3{lo.x * scaling.x, lo.y * scaling.y, lo.z * scaling.z};
        const cVec3 b = position + cVec3{hi.x * scaling.x, hi.y * scaling.y, hi.z * scaling.z};
        box.mLo = {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
        box.mHi = {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
        box.mMiddle = (box.mLo + box.mHi) * 0.5f;
        // Measured to the box, so a large building is not cut while its near wall is in range;
        // parts flying off a building are seen by the box the game hands over for them.
        VisVector_cl seenMin, seenMax;
        const bool handed = VisVisibilityBoundingBox::GetCurrentForEntity(*entity, seenMin, seenMax);
        if (viewPoint && !entity->IsDrawnAt(handed ? DistanceToBox(*viewPoint, FromEngine(seenMin), FromEngine(seenMax))
                                                   : DistanceToBox(*viewPoint, box.mLo, box.mHi)))
            continue;
        boxes.push_back(box);
    }
    if (static_cast<int>(boxes.size()) > MAX_ENTITIES_JUDGED)
        return;
    for (cPlacedBox& box : boxes)
        for (const cPlacedBox& other : boxes)
            if (&other != &box && Contains(box, other.mMiddle))
                box.mHoldsOthers = true;
}

// While the game has placed no camera: every entity with a model, shown or hidden (or,
// without any, the whole terrain) seen from high up on a diagonal, as a modder looks at his
// level; a terrain that reaches far past them, as one does to fill every view, would shrink
// them to dots. Of the four diagonals it takes the first from which the fewest entities hide
// behind others (what stands inside a building is hidden from every side alike, so a building
// counts as hiding nothing).
cCamera OverviewCamera(const VisRenderContext_cl& context)
{
    cBounds bounds;
    std::vector<cVec3>& framed = ReusedFramedPoints();
    framed.clear();
    const VisGame_cl& game = Vision::Game();
    for (int i = 0; i < game.GetEntityCount(); ++i)
        if (const VisBaseEntity_cl* entity = game.GetEntity(i);
            entity && !entity->IsRemoved() && entity->GetModelFileName()[0] != '\0')
        {
            bounds.Add(FromEngine(entity->GetPosition()));
            framed.push_back(FromEngine(entity->GetPosition()));
        }
    std::vector<cPlacedBox>& boxes = ReusedBoxes();
    CollectBoxes(context.GetRenderFilterMask(), boxes);
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    if (bounds.IsEmpty() && terrain && terrain->HasGrid())
    {
        const float sizeX = terrain->GetSectorSize() * static_cast<float>(terrain->GetSectorCountX());
        const float sizeY = terrain->GetSectorSize() * static_cast<float>(terrain->GetSectorCountY());
        bounds.Add({terrain->GetOriginX(), terrain->GetOriginY(), terrain->GetSample(0, 0)});
        bounds.Add({terrain->GetOriginX() + sizeX, terrain->GetOriginY() + sizeY, terrain->GetSample(0, 0)});
    }
    if (bounds.IsEmpty())
        bounds.Add({});
    const cVec3 centre = (bounds.mMin + bounds.mMax) * 0.5f;
    // A tenth to spare keeps what stands at the near edge of the bounds in the picture.
    const float extent = 1.1f * std::max({bounds.mMax.x - bounds.mMin.x, bounds.mMax.y - bounds.mMin.y, 2000.0f});

    const cVec3 sides[4] = {{-0.55f, -0.55f, 0.6f}, {0.55f, -0.55f, 0.6f}, {0.55f, 0.55f, 0.6f}, {-0.55f, 0.55f, 0.6f}};
    cVec3 eye = centre + sides[0] * extent;
    if (static_cast<int>(boxes.size()) <= MAX_ENTITIES_JUDGED)
    {
        int fewestHidden = static_cast<int>(boxes.size()) + 1;
        for (const cVec3& side : sides)
        {
            const cVec3 candidate = centre + side * extent;
            int hidden = 0;
            for (size_t i = 0; i < boxes.size(); ++i)
                for (size_t k = 0; k < boxes.size(); ++k)
                    if (k != i && !boxes[k].mHoldsOthers &&
                        SegmentHitsBox(candidate, boxes[i].mMiddle, boxes[k].mLo, boxes[k].mHi))
                    {
                        ++hidden;
                        break;
                    }
            if (hidden < fewestHidden)
            {
                fewestHidden = hidden;
                eye = candidate;
            }
        }
    }
    cCamera camera;
    camera.mForward = Normalised(centre - eye);
    camera.mLeft = Normalised(Cross({0.0f, 0.0f, 1.0f}, camera.mForward));
    camera.mUp = Cross(camera.mForward, camera.mLeft);
    const float aspect = static_cast<float>(context.GetViewportWidth()) / static_cast<float>(context.GetViewportHeight());
    camera.mTanHalfY = std::tan(0.5f * 50.0f * DEG_TO_RAD);
    camera.mTanHalfX = camera.mTanHalfY * aspect;
    // The extent spans the ground only: something flying high over the level lifts the bounds'
    // middle, and the ground nearest the camera would fall out below the picture. Stepping back
    // along the same line until every entity framed (with the same tenth to spare) is in view
    // keeps them all.
    const float chosen = std::sqrt(Dot(eye - centre, eye - centre));
    float distance = chosen;
    for (const cVec3& at : framed)
    {
        const cVec3 offset = (at - centre) * 1.1f;
        const float along = Dot(offset, camera.mForward);
        distance = std::max({distance, std::abs(Dot(offset, camera.mLeft)) / camera.mTanHalfX - along,
                             std::abs(Dot(offset, camera.mUp)) / camera.mTanHalfY - along});
    }
    camera.mPosition = centre - camera.mForward * distance;
    camera.mNear = extent / 500.0f;
    // The level and the ground about it, not a terrain reaching to the horizon.
    camera.mFar = extent * 2.0f + (distance - chosen);
    return camera;
}

cCamera ContextCamera(const VisRenderContext_cl& context)
{
    if (!context.HasCamera())
        return OverviewCamera(context);
    cCamera camera;
    const VisMatrix3x3_cl& rotation = context.GetCameraRotation();
    camera.mPosition = FromEngine(context.GetCameraPosition());
    camera.mForward = FromEngine(rotation.GetColumn(0));
    camera.mLeft = FromEngine(rotation.GetColumn(1));
    camera.mUp = FromEngine(rotation.GetColumn(2));
    camera.mTanHalfX = std::tan(0.5f * context.GetFovX() * DEG_TO_RAD);
    camera.mTanHalfY = std::tan(0.5f * context.GetEffectiveFovY() * DEG_TO_RAD);
    camera.mNear = std::max(context.GetNearClip(), 0.01f);
    camera.mFar = std::max(context.GetFarClip(), camera.mNear * 2.0f);
    return camera;
}

// The sun: the scene's first visible directional light, shining downwards; a default
// afternoon sun without one.
void FindSun(cVec3& direction, cVec3& color)
{
    direction = Normalised({0.45f, 0.3f, -0.85f});
    color = {0.85f, 0.82f, 0.75f};
    for (int i = 0; i < VisLightSource_cl::GetLiveCount(); ++i)
    {
        const VisLightSource_cl* light = VisLightSource_cl::GetLive(i);
        if (!light || light->GetType() != LIGHT_TYPE_DIRECTIONAL || !light->IsVisible())
            continue;
        cVec3 forward = Normalised(FromEngine(light->GetRotationMatrix().GetColumn(0)));
        if (forward.z > 0.0f)
            forward = forward * -1.0f;
        if (forward.z > -0.2f)
            forward = Normalised({forward.x, forward.y, -0.2f});
        direction = forward;
        const float scale = std::clamp(light->GetIntensity() * light->GetMultiplier(), 0.0f, 2.0f) * 0.85f / 255.0f;
        const VColorRef c = light->GetColor();
        color = {c.GetRed() * scale, c.GetGreen() * scale, c.GetBlue() * scale};
        return;
    }
}

// A stable colour per entity class, pale enough to read against the terrain.
cVec3 ClassColor(const char* className)
{
    uint32_t hash = 2166136261u;
    for (const char* c = className; *c; ++c)
        hash = (hash ^ static_cast<uint8_t>(*c)) * 16777619u;
    return {0.35f + 0.6f * static_cast<float>(hash & 0xFF) / 255.0f,
            0.35f + 0.6f * static_cast<float>((hash >> 8) & 0xFF) / 255.0f,
            0.35f + 0.6f * static_cast<float>((hash >> 16) & 0xFF) / 255.0f};
}

bool EndsWithNoCase(const char* text, const char* suffix)
{
    const size_t length = strlen(text);
    const size_t suffixLength = strlen(suffix);
    return length >= suffixLength && strcasecmp(text + length - suffixLength, suffix) == 0;
}

// A grid past the mesh's budget is drawn from every step-th sample each way.
int TerrainMeshStep(const VTerrainSectorManager& terrain)
{
    const int64_t samples = int64_t(terrain.GetSampleCountX()) * int64_t(terrain.GetSampleCountY());
    int step = 1;
    while (samples / (int64_t(step) * step) > MAX_TERRAIN_VERTICES)
        ++step;
    return step;
}

cVec3 TerrainColor(float height, float low, float high)
{
    const float t = high - low > 1e-3f ? std::clamp((height - low) / (high - low), 0.0f, 1.0f) : 0.0f;
    const cVec3 grass{0.30f, 0.48f, 0.22f};
    const cVec3 dry{0.55f, 0.50f, 0.32f};
    const cVec3 rock{0.62f, 0.60f, 0.58f};
    return t < 0.5f ? grass + (dry - grass) * (t * 2.0f) : dry + (rock - dry) * ((t - 0.5f) * 2.0f);
}

// The scene's lit shapes: lighting and fog are worked out at the corners, so a pixel costs
// only its colour's blend (the software rasteriser pays for every pixel's work). Box faces
// are flat, so their corners light them as the pixels would.
const char* const LIT_LIGHTING = R"(
uniform mat4 uViewProj;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uEye;
uniform vec2 uFogRange;   // start, end; an end not beyond the start draws no fog
uniform vec4 uFogColor;   // alpha: how much of the colour the far end takes
#ifdef OPAQUE_RGB
COLOR_QUALIFIER out vec3 vColor;
#else
COLOR_QUALIFIER out vec4 vColor;
#endif
#ifdef FOGGED
out float vFog;
#endif
void Light(vec3 world, vec3 normal, vec4 color)
{
    gl_Position = uViewProj * vec4(world, 1.0);
    normal = normalize(normal);
    float diffuse = max(dot(normal, -uSunDir), 0.0);
    // The sky lights what faces up more than what faces down.
    float sky = 0.7 + 0.3 * normal.z;
#ifdef OPAQUE_RGB
    vColor = color.rgb * (uAmbient * sky + uSunColor * diffuse);
#else
    vColor = vec4(color.rgb * (uAmbient * sky + uSunColor * diffuse), color.a);
#endif
#ifdef FOGGED
    vFog = 0.0;
    if (uFogRange.y > uFogRange.x)
        vFog = clamp((distance(world, uEye) - uFogRange.x) / (uFogRange.y - uFogRange.x), 0.0, 1.0) * uFogColor.a;
#endif
}
)";
// The terrain: a mesh of its own corners.
const char* const TERRAIN_VERTEX = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
void main()
{
    Light(aPos, aNormal, aColor);
}
)";
// Model boxes: the corners of their faces, placed in the world.
const char* const BOX_VERTEX = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUV;
layout(location = 4) in vec3 aGlow;
#ifdef TEXTURED
out vec2 vUV;
flat out vec3 vGlow;
#endif
void main()
{
    Light(aPos, aNormal, aColor);
#ifdef TEXTURED
    vUV = aUV;
    vGlow = aGlow;
#endif
}
)";
const char* const LIT_FRAGMENT = R"(
#ifdef OPAQUE_RGB
COLOR_QUALIFIER in vec3 vColor;
#define ALPHA 1.0
#else
COLOR_QUALIFIER in vec4 vColor;
#define ALPHA vColor.a
#endif
#ifdef FOGGED
in float vFog;
uniform vec4 uFogColor;
#endif
#ifdef TEXTURED
in vec2 vUV;
flat in vec3 vGlow;   // the entity shader's added colour
uniform sampler2D uSurface;
#endif
out vec4 oColor;
void main()
{
    vec3 lit = vColor.rgb;
#ifdef TEXTURED
    lit *= clamp(texture(uSurface, vUV).rgb + max(vGlow, vec3(0.0)), 0.0, 1.0);
#endif
#ifdef FOGGED
    oColor = vec4(SkyHaze(mix(lit, uFogColor.rgb, vFog)), ALPHA);
#else
    oColor = vec4(lit, ALPHA);
#endif
}
)";
// Lines and points; points are round sprites sized in world units.
const char* const UNLIT_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in float aSize;
uniform mat4 uViewProj;
uniform float uPixelsPerUnit;
uniform float uDepthPull;   // lines lying on the ground must win against it
out vec4 vColor;
void main()
{
    gl_Position = uViewProj * vec4(aPos, 1.0);
    gl_Position.z -= uDepthPull * gl_Position.w;
    vColor = aColor;
    gl_PointSize = clamp(aSize * uPixelsPerUnit / max(gl_Position.w, 0.001), 2.0, 128.0);
}
)";
const char* const UNLIT_FRAGMENT = R"(#version 330 core
in vec4 vColor;
uniform int uRound;
out vec4 oColor;
void main()
{
    float alpha = 1.0;
    if (uRound == 1)
    {
        vec2 p = gl_PointCoord * 2.0 - 1.0;
        float r = dot(p, p);
        if (r > 1.0)
            discard;
        alpha = 1.0 - r;
    }
    oColor = vec4(vColor.rgb, vColor.a * alpha);
}
)";
const char* const OVERLAY_VERTEX = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uViewport;
out vec2 vUV;
out vec4 vColor;
void main()
{
    gl_Position = vec4(aPos.x / uViewport.x * 2.0 - 1.0, 1.0 - aPos.y / uViewport.y * 2.0, 0.0, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";
const char* const OVERLAY_FRAGMENT = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uPicture;
uniform int uMode;   // 0 flat colour, 1 the font's coverage, 2 a picture tinted by the colour
out vec4 oColor;
void main()
{
    if (uMode == 2)
        oColor = texture(uPicture, vUV) * vColor;
    else
        oColor = vec4(vColor.rgb, vColor.a * (uMode == 1 ? texture(uPicture, vUV).r : 1.0));
}
)";

// A lit program from the shared lighting and the given vertex stage, with or without a
// surface picture, and with a camera's fog and sky haze or without (the overview spares every
// pixel their blends). An opaque one blends three colours across its pixels, not four.
GLuint CompileLitProgram(const char* vertexBody, bool textured, bool flatColor, bool opaque, bool fogged,
                         std::string& log)
{
    // A box's face takes one colour: its corners light it alike, so it need not be blended
    // across its pixels.
    const std::string head = std::string("#version 330 core\n") + (textured ? "#define TEXTURED\n" : "") +
                             (fogged ? "#define FOGGED\n" : "") +
                             (flatColor ? "#define COLOR_QUALIFIER flat\n" : "#define COLOR_QUALIFIER\n") +
                             (opaque ? "#define OPAQUE_RGB\n" : "");
    const std::string vertex = head + LIT_LIGHTING + vertexBody;
    const std::string fragment = head + (fogged ? cSkyHaze::FRAGMENT_GLSL : "") + LIT_FRAGMENT;
    return LinkGLProgram(vertex.c_str(), fragment.c_str(), log);
}

// Buffers for the frame's changing vertices, each filled once a frame: a buffer the GL may
// still be drawing from is never filled again within the frame (a software rasteriser would
// first finish the frame so far). Past the most a frame keeps, the first ones are reused.
struct cBufferRing
{
    static constexpr size_t MAX_BUFFERS = 1024;
    std::vector<GLuint> mBuffers;
    size_t mNext = 0;

    // The next buffer, filled with the bytes and bound as the array buffer.
    GLuint Fill(const void* data, GLsizeiptr bytes)
    {
        if (mNext == mBuffers.size())
        {
            if (mBuffers.size() < MAX_BUFFERS)
                glGenBuffers(1, &mBuffers.emplace_back());
            else
                mNext = 0;
        }
        const GLuint buffer = mBuffers[mNext++];
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STREAM_DRAW);
        return buffer;
    }
    void Rewind() { mNext = 0; }
    void Destroy()
    {
        if (!mBuffers.empty())
            glDeleteBuffers(static_cast<GLsizei>(mBuffers.size()), mBuffers.data());
        mBuffers.clear();
        mNext = 0;
    }
};

// A vertex array over the frame's buffers of interleaved floats.
struct cStream
{
    GLuint mArray = 0;
    cBufferRing mBuffers;
    std::vector<int> mAttributeSizes;

    void Create(std::initializer_list<int> attributeSizes)
    {
        mAttributeSizes.assign(attributeSizes);
        glGenVertexArrays(1, &mArray);
        glBindVertexArray(mArray);
        for (GLuint location = 0; location < mAttributeSizes.size(); ++location)
            glEnableVertexAttribArray(location);
        glBindVertexArray(0);
    }
    void Draw(GLenum mode, const std::vector<float>& floats, int floatsPerVertex)
    {
        if (floats.empty())
            return;
        glBindVertexArray(mArray);
        mBuffers.Fill(floats.data(), static_cast<GLsizeiptr>(floats.size() * sizeof(float)));
        int offset = 0;
        for (GLuint location = 0; location < mAttributeSizes.size(); ++location)
        {
            glVertexAttribPointer(location, mAttributeSizes[location], GL_FLOAT, GL_FALSE,
                                  floatsPerVertex * static_cast<GLsizei>(sizeof(float)),
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) * sizeof(float)));
            offset += mAttributeSizes[location];
        }
        glDrawArrays(mode, 0, static_cast<GLsizei>(floats.size() / static_cast<size_t>(floatsPerVertex)));
    }
    void Destroy()
    {
        mBuffers.Destroy();
        glDeleteVertexArrays(1, &mArray);
        mArray = 0;
    }
};

constexpr int LIT_FLOATS = 10;      // position, normal, colour
constexpr int UNLIT_FLOATS = 8;     // position, colour, size
constexpr int OVERLAY_FLOATS = 8;   // position, texture coordinate, colour

void PushLit(std::vector<float>& out, cVec3 p, cVec3 n, cVec3 c, float alpha = 1.0f)
{
    out.insert(out.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.x, c.y, c.z, alpha});
}

void PushUnlit(std::vector<float>& out, cVec3 p, VColorRef c, float size)
{
    out.insert(out.end(), {p.x, p.y, p.z, c.GetRed() / 255.0f, c.GetGreen() / 255.0f, c.GetBlue() / 255.0f,
                           c.GetAlpha() / 255.0f, size});
}

// The ground under a projected light lit by its cone: a disc of its colour, faint at the rim.
// Nothing when the light points upwards, stands below the ground or cannot reach it.
uint64_t gFramesDrawn = 0;
uint64_t gMeshDrawsRendered = 0;

// A sprite batch's triangles in the flat colour of its blending: the game's compressed
// textures cannot be read, so additive flashes and tracers glow warm, others show grey.
void PushMeshDraw(std::vector<float>& out, const VisFrameMeshDraw& draw)
{
    const bool additive = draw.mTransparency == VCompiledShaderPass::TRANSPARENCY_ADDITIVE;
    const VColorRef colour = additive ? VColorRef(255, 214, 140, 220) : VColorRef(200, 200, 200, 160);
    for (size_t at = 0; at + 5 <= draw.mCorners.size(); at += 5)
        PushUnlit(out, cVec3{draw.mCorners[at], draw.mCorners[at + 1], draw.mCorners[at + 2]}, colour, 1.0f);
}

void PushProjectedPool(std::vector<float>& out, const VisLightSource_cl& light)
{
    const cVec3 forward = Normalised(FromEngine(light.GetRotationMatrix().GetColumn(0)));
    if (forward.z > -0.5f)
        return;
    const VisVector_cl& at = light.GetPosition();
    float ground = 0.0f;
    if (const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain())
        (void)terrain->GetHeightAtWorldPos(at, ground);
    const float height = at.z - ground;
    if (!(height > 0.0f && height <= light.GetRadius()))
        return;
    const float poolRadius = height * std::tan(0.5f * light.GetProjectionAngle() * DEG_TO_RAD);
    const float alpha = std::clamp(light.GetIntensity() * light.GetMultiplier() * 0.6f, 0.0f, 1.0f);
    if (!(poolRadius > 0.0f) || alpha <= 0.0f)
        return;
    VColorRef centre = light.GetColor();
    centre.SetAlpha(static_cast<uint8_t>(alpha * 255.0f));
    VColorRef rim = centre;
    rim.SetAlpha(0);
    const cVec3 middle{at.x, at.y, ground + 2.0f};
    for (int k = 0; k < PROJECTED_POOL_SEGMENTS; ++k)
    {
        const float a0 = 6.2831853f * static_cast<float>(k) / PROJECTED_POOL_SEGMENTS;
        const float a1 = 6.2831853f * static_cast<float>(k + 1) / PROJECTED_POOL_SEGMENTS;
        PushUnlit(out, middle, centre, 1.0f);
        PushUnlit(out, middle + cVec3{std::cos(a0) * poolRadius, std::sin(a0) * poolRadius, 0.0f}, rim, 1.0f);
        PushUnlit(out, middle + cVec3{std::cos(a1) * poolRadius, std::sin(a1) * poolRadius, 0.0f}, rim, 1.0f);
    }
}

constexpr int BOX_INSTANCE_FLOATS = 30;
static_assert(sizeof(cBoxInstance) == BOX_INSTANCE_FLOATS * sizeof(float));

cBoxInstance MakeBox(cVec3 lo, cVec3 hi, const VisMatrix3x3_cl& rotation, cVec3 scaling, cVec3 position, cVec3 color)
{
    cBoxInstance box{};
    const cVec3 corners[2] = {lo, hi};
    for (int k = 0; k < 2; ++k)
    {
        float* out = k ? box.mHigh : box.mLow;
        out[0] = corners[k].x;
        out[1] = corners[k].y;
        out[2] = corners[k].z;
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        const VisVector_cl column = rotation.GetColumn(axis);
        box.mAxes[axis][0] = column.x;
        box.mAxes[axis][1] = column.y;
        box.mAxes[axis][2] = column.z;
    }
    const float rest[3][3] = {{scaling.x, scaling.y, scaling.z}, {position.x, position.y, position.z},
                              {color.x, color.y, color.z}};
    std::memcpy(box.mScaling, rest[0], sizeof(box.mScaling));
    std::memcpy(box.mPosition, rest[1], sizeof(box.mPosition));
    std::memcpy(box.mColor, rest[2], sizeof(rest[2]));
    box.mColor[3] = 1.0f;
    return box;
}

// A model drawn by its surfaces' boxes instead of its bounding box.
bool HasSurfaceBoxes(const VModelInfo* model)
{
    if (!model)
        return false;
    for (const VModelSurface& surface : model->mSurfaces)
        if (surface.mHasBox)
            return true;
    return false;
}
}

// The entity shader's added colour: a glow of 1 turns a surface fully that colour.
cVec3 AddGlow(cVec3 color, const VisVector_cl& glow)
{
    const auto channel = [](float base, float add) { return std::clamp(base + std::max(add, 0.0f), 0.0f, 1.0f); };
    return {channel(color.x, glow.x), channel(color.y, glow.y), channel(color.z, glow.z)};
}

// A jointed chain's bones, each its own box at the bone's pose; the scaling is applied in
// the bone's frame (exact for the uniform scaling models are placed with).
bool AddBoneBoxes(std::vector<cBoxInstance>& out, const VisBaseEntity_cl& entity, const VModelInfo& model,
                  cVec3 color)
{
    static std::vector<cBoneBox> bones;
    bones.clear();
    if (!SkeletonBoxes_Build(entity, model, bones))
        return false;
    const VisMatrix3x3_cl& rotation = entity.GetRotationMatrix();
    const cVec3 scaling = FromEngine(entity.GetScaling());
    const cVec3 position = FromEngine(entity.GetPosition());
    for (const cBoneBox& bone : bones)
    {
        const VisVector_cl joint(bone.mPosition.x * scaling.x, bone.mPosition.y * scaling.y,
                                 bone.mPosition.z * scaling.z);
        out.push_back(MakeBox(FromEngine(bone.mLow), FromEngine(bone.mHigh), rotation * bone.mRotation, scaling,
                              position + FromEngine(rotation * joint), color));
    }
    return true;
}

namespace
{
// A listed model whose file is not there is drawn as its box; the modder hears of it once a
// table.
void WarnOfMissingModelFile(const VModelInfo* model)
{
    static std::vector<const VModelInfo*> warned;   // the renderer runs on one thread
    static uint32_t warnedGeneration = 0;
    if (!model || model->mFile || model->mFileRefused)
        return;
    if (VModelTable::Global().GetGeneration() != warnedGeneration)
    {
        warned.clear();
        warnedGeneration = VModelTable::Global().GetGeneration();
    }
    if (std::find(warned.begin(), warned.end(), model) != warned.end())
        return;
    warned.push_back(model);
    VString path;
    if (VModelTable::BuildModelFilePath(model->mPath.AsChar(), path))
        VisError_cl::Get().Warning("Model file '%s' is missing: '%s' is drawn as its box",
                                   VPrintableText(path.AsChar()).c_str(),
                                   VPrintableText(model->mPath.AsChar()).c_str());
}
}  // namespace

// The placed static meshes, solid, unturned and unscaled as they are placed: from their
// model's file when it loaded, else as boxes.
void AddStaticMeshes(std::vector<cBoxInstance>& out, cVec3 eye, cModelRenderer& models)
{
    static std::vector<cStaticMeshBox> meshes;
    meshes.clear();
    StaticMeshBoxes_Collect(VisVector_cl(eye.x, eye.y, eye.z), UNKNOWN_MODEL_HALF_SIZE, meshes);
    const VisMatrix3x3_cl unturned;
    for (const cStaticMeshBox& mesh : meshes)
    {
        if (mesh.mModel && mesh.mModel->mFile)
        {
            const float placement[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                         mesh.mPosition.x, mesh.mPosition.y, mesh.mPosition.z, 1};
            models.AddPlaced(placement, *mesh.mModel->mFile);
            continue;
        }
        WarnOfMissingModelFile(mesh.mModel);
        const cVec3 color = mesh.mHasColor ? cVec3{mesh.mColor.GetRed() / 255.0f, mesh.mColor.GetGreen() / 255.0f,
                                                   mesh.mColor.GetBlue() / 255.0f}
                                           : ClassColor("VisStaticMeshInstance_cl");
        out.push_back(MakeBox(FromEngine(mesh.mLow), FromEngine(mesh.mHigh), unturned, cVec3{1.0f, 1.0f, 1.0f},
                              FromEngine(mesh.mPosition), color));
    }
}

// The entity's model as its box in the model's colour (else its class's); a wreck burnt
// dark and slumped, parts as scattered low blocks.
void AddEntityBoxes(std::vector<cBoxInstance>& out, const cPlacedBox& box)
{
    const VisBaseEntity_cl& entity = *box.mEntity;
    const char* modelName = entity.GetModelFileName();
    cVec3 lo{-UNKNOWN_MODEL_HALF_SIZE, -UNKNOWN_MODEL_HALF_SIZE, 0.0f};
    cVec3 hi{UNKNOWN_MODEL_HALF_SIZE, UNKNOWN_MODEL_HALF_SIZE, 2.0f * UNKNOWN_MODEL_HALF_SIZE};
    if (box.mModel)
    {
        lo = FromEngine(box.mModel->mBoxMin);
        hi = FromEngine(box.mModel->mBoxMax);
    }
    cVec3 color;
    if (box.mModel && box.mModel->mHasColor)
        color = {box.mModel->mColor.GetRed() / 255.0f, box.mModel->mColor.GetGreen() / 255.0f,
                 box.mModel->mColor.GetBlue() / 255.0f};
    else
        color = ClassColor(entity.GetTypeId()->GetClassName());
    if (entity.HasShaderColor())
        color = AddGlow(color, entity.GetShaderColor());
    const VisMatrix3x3_cl& rotation = entity.GetRotationMatrix();
    const cVec3 scaling = FromEngine(entity.GetScaling());
    const cVec3 position = FromEngine(entity.GetPosition());
    if (box.mModel && AddBoneBoxes(out, entity, *box.mModel, color))
        return;
    if (EndsWithNoCase(modelName, "_parts.Model"))
    {
        const cVec3 size = hi - lo;
        const cVec3 scorched = color * 0.3f + cVec3{0.12f, 0.08f, 0.05f};
        for (int k = 0; k < 4; ++k)
        {
            const cVec3 corner{lo.x + size.x * ((k & 1) ? 0.62f : 0.08f), lo.y + size.y * ((k & 2) ? 0.62f : 0.08f), lo.z};
            out.push_back(MakeBox(corner, corner + cVec3{size.x * 0.3f, size.y * 0.3f, size.z * 0.15f}, rotation,
                                  scaling, position, scorched));
        }
        return;
    }
    if (EndsWithNoCase(modelName, "_fix.Model"))
    {
        color = color * 0.25f + cVec3{0.08f, 0.06f, 0.05f};
        hi.z = lo.z + (hi.z - lo.z) * 0.5f;
    }
    out.push_back(MakeBox(lo, hi, rotation, scaling, position, color));
}

namespace
{
// A model whose file loaded is drawn as its meshes, unless it is a wreck or its parts: those
// keep their looks.
bool IsDrawnByModelFile(const cPlacedBox& box)
{
    const char* modelName = box.mEntity->GetModelFileName();
    return box.mModel && box.mModel->mFile && !EndsWithNoCase(modelName, "_parts.Model") &&
           !EndsWithNoCase(modelName, "_fix.Model");
}

// A model with surface boxes is drawn by them, unless it is a wreck or its parts: those
// keep their looks.
bool IsDrawnBySurfaces(const cPlacedBox& box)
{
    const char* modelName = box.mEntity->GetModelFileName();
    return HasSurfaceBoxes(box.mModel) && !EndsWithNoCase(modelName, "_parts.Model") &&
           !EndsWithNoCase(modelName, "_fix.Model");
}
}  // namespace

namespace
{
// A run of the frame's box faces drawn at once: one picture (0: none).
struct cBoxRun
{
    size_t mFirst = 0;   // faces
    size_t mCount = 0;
    GLuint mTexture = 0;
    bool mCullBack = false;
};

// A solid box's faces turned away from the camera are hidden behind its others: they need
// no drawing unless the camera (with its near plane) is inside it, or the box is mirrored
// (its corners then turn the other way round).
bool MayCullBack(const cBoxInstance& box, cVec3 eye, float nearReach)
{
    const cVec3 axes[3] = {{box.mAxes[0][0], box.mAxes[0][1], box.mAxes[0][2]},
                           {box.mAxes[1][0], box.mAxes[1][1], box.mAxes[1][2]},
                           {box.mAxes[2][0], box.mAxes[2][1], box.mAxes[2][2]}};
    const float handedness = Dot(Cross(axes[0], axes[1]), axes[2]) * box.mScaling[0] * box.mScaling[1] * box.mScaling[2];
    if (!(handedness > 0.0f))
        return false;
    const cVec3 offset = eye - cVec3{box.mPosition[0], box.mPosition[1], box.mPosition[2]};
    for (int axis = 0; axis < 3; ++axis)
    {
        // The eye along the box's axis, against the box's scaled extent there.
        const float along = Dot(offset, axes[axis]) / Dot(axes[axis], axes[axis]);
        const float a = box.mLow[axis] * box.mScaling[axis];
        const float b = box.mHigh[axis] * box.mScaling[axis];
        const float reach = nearReach / std::sqrt(Dot(axes[axis], axes[axis]));
        if (along < std::min(a, b) - reach || along > std::max(a, b) + reach)
            return true;
    }
    return false;
}

// A solid or surface box and the picture it wears (0: none).
struct cSurfaceBox
{
    GLuint mTexture = 0;
    bool mCullBack = false;
    cBoxInstance mBox;
};

// Where a solid box goes in the frame: by picture, culling, then near to far.
struct cSolidSortKey
{
    GLuint mTexture;
    bool mCullBack;
    float mDistance;   // squared, from the eye to the box's placing
    uint32_t mIndex;   // into the frame's surface boxes
};
}  // namespace

struct cGLRenderer::cState
{
    // The lit programs without and with a camera's fog and haze; the three below are the view's.
    GLuint mLitPrograms[2][3] = {};
    GLuint mTerrainProgram = 0;
    GLuint mBoxProgram = 0;
    GLuint mSurfaceProgram = 0;
    GLuint mUnlitProgram = 0;
    GLuint mOverlayProgram = 0;
    GLuint mWallmarkProgram = 0;
    cStream mUnlit;
    cStream mOverlay;
    cStream mWallmarks;
    std::vector<cWallmarkQuad> mWallmarkQuads;
    // Surface pictures repeat, so a shifted texture coordinate wraps around; marks end at their
    // pictures' edges. Both follow the renderer's texture settings.
    GLuint mSurfaceSampler = 0;
    GLuint mWallmarkSampler = 0;
    cSceneSampling mSampling;
    GLuint mFontTexture = 0;
    // The game's faces: each line is drawn from its own coverage picture, one of these a line
    // of the frame, so no picture is rewritten while the frame may still read it. They are
    // taken in turn; their bytes together stay within MAX_LINE_PICTURE_BYTES.
    struct cLineTexture
    {
        GLuint mName = 0;
        size_t mBytes = 0;
    };
    std::vector<cLineTexture> mLineTextures;
    size_t mLineTextureBytes = 0;
    size_t mNextLineTexture = 0;
    bool mLineTexturesWrapped = false;
    VisFont_cl::cLinePicture mLinePicture;
    GLuint TakeLineTexture(size_t bytes);
    // Pixels the 2D layer's draws queued since the GL last finished its work.
    double mQueuedOverlayPixels = 0.0;
    void FinishQueuedDraws();
    // The terrain's mesh, made again when the scene's terrain changes.
    GLuint mTerrainArray = 0;
    GLuint mTerrainBuffer = 0;
    GLuint mTerrainIndices = 0;
    GLsizei mTerrainIndexCount = 0;
    uint64_t mTerrainRevision = 0;
    // The frame's box faces in one buffer; the indices of their triangles are the same each
    // frame, made once and grown when a frame has more faces.
    GLuint mBoxArray = 0;
    GLuint mFaceIndices = 0;
    size_t mFaceIndexCapacity = 0;
    cBufferRing mBoxVertices;
    cBoxFaces mFrameFaces;
    cVec3 mEye;
    std::vector<cBoxRun> mBoxRuns;
    std::vector<cSurfaceBox> mSurfaceBoxes;
    std::vector<cSolidSortKey> mSortKeys;
    std::vector<cBoxInstance> mPlainBoxes;
    std::vector<float> mScratch;
    std::vector<unsigned int> mIndexScratch;
    std::vector<int> mPaintOrder;

    // Mask pictures by file name, loaded on first use; 0 for one that could not be read.
    std::vector<std::pair<std::string, GLuint>> mTextures;

    GLuint FindTexture(const char* fileName);
    void BuildTerrain(const VTerrainSectorManager& terrain);
    void CreateBoxArray();
    void DrawScene(const VisRenderContext_cl& context, bool showPaths);
    void AddSurfaceBoxes(const cPlacedBox& box);
    void CollectFrameBoxes(const std::vector<cPlacedBox>& placed, const cCamera& camera);
    void AddToRuns(const cBoxInstance& box, GLuint texture, bool cullBack);
    void UploadFrameFaces();
    void DrawFrameBoxes();
    void DrawWallmarks(const cMat4& viewProjection);
    void DrawOverlay(const VisRenderContext_cl& context);
    // Masks with a technique: false when none of its passes could be drawn.
    cMaskTechniquePrograms mMaskTechniques;
    bool DrawMaskTechnique(const VisDrawItem2D& item, const VisRenderContext_cl& context, bool textured);
    // The main node's post-processing over the main view, before its 2D layer.
    cPostFxRenderer mPostFx;
    // Entities whose model file loaded.
    cModelRenderer mModels;
    cWaterPlane mWater;
    void DrawWater(const cCamera& camera, const cMat4& viewProjection, const VDeferredShadingDepthFog* fog,
                   const cSkyHaze& haze, bool openSea);
    void DrawPostProcessing(const VisRenderContext_cl& context, int x, int y);
};

cGLRenderer::cGLRenderer() = default;
cGLRenderer::~cGLRenderer() = default;

bool cGLRenderer::Init(const char*& reason)
{
    if (epoxy_gl_version() < 33)
    {
        reason = "OpenGL 3.3 is not available";
        return false;
    }
    mState = std::make_unique<cState>();
    std::string log;
    bool litCompiled = true;
    for (const bool fogged : {false, true})
    {
        GLuint(&programs)[3] = mState->mLitPrograms[fogged ? 1 : 0];
        // The ground is opaque; see-through boxes take their corners' alpha.
        programs[0] = CompileLitProgram(TERRAIN_VERTEX, false, false, true, fogged, log);
        programs[1] = CompileLitProgram(BOX_VERTEX, false, true, false, fogged, log);
        programs[2] = CompileLitProgram(BOX_VERTEX, true, true, false, fogged, log);
        litCompiled = litCompiled && programs[0] && programs[1] && programs[2];
    }
    mState->mTerrainProgram = mState->mLitPrograms[0][0];
    mState->mBoxProgram = mState->mLitPrograms[0][1];
    mState->mSurfaceProgram = mState->mLitPrograms[0][2];
    mState->mUnlitProgram = LinkGLProgram(UNLIT_VERTEX, UNLIT_FRAGMENT, log);
    mState->mOverlayProgram = LinkGLProgram(OVERLAY_VERTEX, OVERLAY_FRAGMENT, log);
    mState->mWallmarkProgram = LinkGLProgram(WALLMARK_VERTEX, WALLMARK_FRAGMENT, log);
    litCompiled = mState->mModels.Init(LIT_LIGHTING, log) && litCompiled;
    litCompiled = mState->mWater.Init(log) && litCompiled;
    if (!litCompiled || !mState->mUnlitProgram ||
        !mState->mOverlayProgram || !mState->mWallmarkProgram)
    {
        reason = "the renderer's shaders did not compile";
        Shutdown();
        return false;
    }
    mState->mUnlit.Create({3, 4, 1});
    mState->mOverlay.Create({2, 2, 4});
    mState->mWallmarks.Create({3, 2, 4});
    mState->CreateBoxArray();
    mState->mSampling.Init();
    glGenSamplers(1, &mState->mSurfaceSampler);
    glSamplerParameteri(mState->mSurfaceSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(mState->mSurfaceSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &mState->mWallmarkSampler);
    glSamplerParameteri(mState->mWallmarkSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(mState->mWallmarkSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    std::vector<uint8_t> atlas;
    int atlasWidth = 0;
    int atlasHeight = 0;
    cBitmapFont::BuildAtlas(atlas, atlasWidth, atlasHeight);
    glGenTextures(1, &mState->mFontTexture);
    glBindTexture(GL_TEXTURE_2D, mState->mFontTexture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, atlasWidth, atlasHeight, 0, GL_RED, GL_UNSIGNED_BYTE, atlas.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
}

void cGLRenderer::Shutdown()
{
    if (!mState)
        return;
    cState& s = *mState;
    for (GLuint program : {s.mUnlitProgram, s.mOverlayProgram, s.mWallmarkProgram})
        glDeleteProgram(program);
    for (const auto& programs : s.mLitPrograms)
        for (GLuint program : programs)
            glDeleteProgram(program);
    if (s.mUnlit.mArray)
    {
        s.mUnlit.Destroy();
        s.mOverlay.Destroy();
        s.mWallmarks.Destroy();
    }
    s.mBoxVertices.Destroy();
    s.mModels.Shutdown();
    s.mWater.Shutdown();
    glDeleteBuffers(1, &s.mFaceIndices);
    glDeleteVertexArrays(1, &s.mBoxArray);
    glDeleteSamplers(1, &s.mSurfaceSampler);
    glDeleteSamplers(1, &s.mWallmarkSampler);
    glDeleteTextures(1, &s.mFontTexture);
    for (const auto& line : s.mLineTextures)
        glDeleteTextures(1, &line.mName);
    for (const auto& known : s.mTextures)
        glDeleteTextures(1, &known.second);
    glDeleteBuffers(1, &s.mTerrainBuffer);
    glDeleteBuffers(1, &s.mTerrainIndices);
    glDeleteVertexArrays(1, &s.mTerrainArray);
    s.mPostFx.Shutdown();
    s.mMaskTechniques.Destroy();
    mState.reset();
}

bool cGLRenderer::Project(const VisRenderContext_cl& context, const VisVector_cl& world, float& x, float& y)
{
    const cMat4 viewProjection = ViewProjection(ContextCamera(context));
    float clip[4] = {};
    const float point[4] = {world.x, world.y, world.z, 1.0f};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            clip[row] += viewProjection.m[k * 4 + row] * point[k];
    if (!(clip[3] > 1e-6f))
        return false;
    x = (clip[0] / clip[3] * 0.5f + 0.5f) * static_cast<float>(context.GetViewportWidth());
    y = (0.5f - clip[1] / clip[3] * 0.5f) * static_cast<float>(context.GetViewportHeight());
    return std::isfinite(x) && std::isfinite(y);
}

void cGLRenderer::DrawClear(int width, int height)
{
    glDisable(GL_SCISSOR_TEST);
    glViewport(0, 0, width, height);
    glClearColor(cSkyHaze::SKY_RGB[0], cSkyHaze::SKY_RGB[1], cSkyHaze::SKY_RGB[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void cGLRenderer::DrawFrame(int width, int height)
{
    DrawClear(width, height);
    if (!mState)
        return;
    mState->mNextLineTexture = 0;
    mState->mLineTexturesWrapped = false;
    mState->mQueuedOverlayPixels = 0.0;
    mState->mUnlit.mBuffers.Rewind();
    mState->mOverlay.mBuffers.Rewind();
    mState->mBoxVertices.Rewind();
    for (int i = 0; i < VisRenderContext_cl::GetContextCount(); ++i)
    {
        const VisRenderContext_cl* context = VisRenderContext_cl::GetContext(i);
        if (!context)
            continue;
        // GL counts rows from the bottom, the engine's viewports from the top.
        const int x = context->GetViewportX();
        const int y = height - context->GetViewportY() - context->GetViewportHeight();
        glViewport(x, y, context->GetViewportWidth(), context->GetViewportHeight());
        glEnable(GL_SCISSOR_TEST);
        glScissor(x, y, context->GetViewportWidth(), context->GetViewportHeight());
        // Each view starts from the sky: another view's picture or depth never shows through.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        mState->DrawScene(*context, mShowPaths);
        if (context == VisRenderContext_cl::GetMainRenderContext())
            mState->DrawPostProcessing(*context, x, y);
        mState->DrawOverlay(*context);
    }
    glDisable(GL_SCISSOR_TEST);
    ++gFramesDrawn;
}

uint64_t cGLRenderer::GetFramesDrawn() { return gFramesDrawn; }

uint64_t cGLRenderer::GetMeshDrawsRendered() { return gMeshDrawsRendered; }

void cGLRenderer::ReadPixels(int width, int height, std::vector<uint8_t>& rgba)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    rgba.resize(rowBytes * static_cast<size_t>(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // The picture is opaque: what blending left in the alpha channel is no transparency.
    for (size_t at = 3; at < rgba.size(); at += 4)
        rgba[at] = 255;
    std::vector<uint8_t> row(rowBytes);
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = rgba.data() + rowBytes * static_cast<size_t>(top);
        uint8_t* b = rgba.data() + rowBytes * static_cast<size_t>(bottom);
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
}

GLuint cGLRenderer::cState::TakeLineTexture(size_t bytes)
{
    if (mNextLineTexture == mLineTextures.size())
    {
        if (mLineTextures.size() < MAX_LINE_TEXTURES)
            glGenTextures(1, &mLineTextures.emplace_back().mName);
        else
        {
            mNextLineTexture = 0;
            mLineTexturesWrapped = true;
        }
    }
    const size_t taken = mNextLineTexture++;
    // Past the bytes, the pictures next in turn give up their storage until this one fits. A
    // picture sized down to nothing keeps its storage in the GL, and a draw still to be made
    // keeps what it reads: the name is let go and made anew, once the frame's earlier draws
    // that may read it are done, so the storage is freed at once.
    bool done = false;
    const auto finishEarlierDraws = [this, &done] {
        if (!done)
            FinishQueuedDraws();
        done = true;
    };
    for (size_t step = 1; step < mLineTextures.size() &&
                          mLineTextureBytes - mLineTextures[taken].mBytes + bytes > MAX_LINE_PICTURE_BYTES;
         ++step)
    {
        const size_t index = (taken + step) % mLineTextures.size();
        cLineTexture& next = mLineTextures[index];
        if (next.mBytes == 0)
            continue;
        if (index < taken || mLineTexturesWrapped)
            finishEarlierDraws();
        glDeleteTextures(1, &next.mName);
        glGenTextures(1, &next.mName);
        mLineTextureBytes -= next.mBytes;
        next.mBytes = 0;
    }
    // Its own picture of earlier in the frame is rewritten only once the draws reading it are done.
    if (mLineTexturesWrapped && mLineTextures[taken].mBytes > 0)
        finishEarlierDraws();
    cLineTexture& line = mLineTextures[taken];
    mLineTextureBytes = mLineTextureBytes - line.mBytes + bytes;
    line.mBytes = bytes;
    return line.mName;
}

void cGLRenderer::cState::FinishQueuedDraws()
{
    glFinish();
    mQueuedOverlayPixels = 0.0;
}

GLuint cGLRenderer::cState::FindTexture(const char* fileName)
{
    // PNG and our own uncompressed DDS and TGA pictures are decoded; the game's compressed
    // textures show as flat colour.
    const VImageReader::Format format = VImageReader::FormatOfName(fileName);
    if (format == VImageReader::FORMAT_UNKNOWN)
        return 0;
    for (const auto& known : mTextures)
        if (known.first == fileName)
            return known.second;
    if (static_cast<int>(mTextures.size()) >= MAX_MASK_TEXTURES)
        return 0;
    GLuint texture = 0;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    const char* reason = "";
    bool decoded = ReadEngineFile(fileName, bytes);
    if (decoded && format == VImageReader::FORMAT_PNG)
        decoded = cPngReader::ReadRgba(bytes.data(), bytes.size(), rgba, width, height, reason);
    else if (decoded && format == VImageReader::FORMAT_DDS)
        decoded = VImageReader::ReadDds(bytes.data(), bytes.size(), rgba, width, height, reason);
    else if (decoded)
        decoded = VImageReader::ReadTga(bytes.data(), bytes.size(), rgba, width, height, reason);
    if (decoded)
    {
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        // The scene samples the mip chain through its samplers; the 2D layer only the picture.
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    else if (reason[0] != '\0')
        VLoadFailure::FileRefused("The picture %s cannot be drawn: %s", VPrintableText(fileName).c_str(), reason);
    else
        VisError_cl::Get().Warning("The picture %s cannot be drawn: not found", VPrintableText(fileName).c_str());
    mTextures.emplace_back(fileName, texture);
    return texture;
}

void cGLRenderer::cState::BuildTerrain(const VTerrainSectorManager& terrain)
{
    const int step = TerrainMeshStep(terrain);
    const int countX = (terrain.GetSampleCountX() - 1) / step + 1;
    const int countY = (terrain.GetSampleCountY() - 1) / step + 1;
    const float spacing = terrain.GetSectorSize() / static_cast<float>(terrain.GetCellsPerSector()) * static_cast<float>(step);
    auto height = [&terrain, step](int x, int y) { return terrain.GetSample(x * step, y * step); };
    float low = height(0, 0);
    float high = low;
    for (int y = 0; y < countY; ++y)
        for (int x = 0; x < countX; ++x)
        {
            low = std::min(low, height(x, y));
            high = std::max(high, height(x, y));
        }
    std::vector<float>& vertices = mScratch;
    vertices.clear();
    vertices.reserve(static_cast<size_t>(countX) * static_cast<size_t>(countY) * LIT_FLOATS);
    for (int y = 0; y < countY; ++y)
        for (int x = 0; x < countX; ++x)
        {
            const float h = height(x, y);
            // Central differences, one-sided at the edges.
            const int x0 = std::max(x - 1, 0);
            const int x1 = std::min(x + 1, countX - 1);
            const int y0 = std::max(y - 1, 0);
            const int y1 = std::min(y + 1, countY - 1);
            const float dx = x1 > x0 ? (height(x1, y) - height(x0, y)) / (spacing * static_cast<float>(x1 - x0)) : 0.0f;
            const float dy = y1 > y0 ? (height(x, y1) - height(x, y0)) / (spacing * static_cast<float>(y1 - y0)) : 0.0f;
            PushLit(vertices,
                    {terrain.GetOriginX() + spacing * static_cast<float>(x),
                     terrain.GetOriginY() + spacing * static_cast<float>(y), h},
                    Normalised({-dx, -dy, 1.0f}), TerrainColor(h, low, high));
        }
    std::vector<unsigned int>& indices = mIndexScratch;
    indices.clear();
    indices.reserve(static_cast<size_t>(countX) * static_cast<size_t>(countY) * 6);
    for (int y = 0; y + 1 < countY; ++y)
        for (int x = 0; x + 1 < countX; ++x)
        {
            const unsigned int a = static_cast<unsigned int>(y * countX + x);
            const unsigned int b = a + 1;
            const unsigned int c = a + static_cast<unsigned int>(countX);
            const unsigned int d = c + 1;
            // Split as the physics' height field splits a cell, so the ground drawn is the
            // ground that shots and units meet.
            indices.insert(indices.end(), {a, b, c, b, d, c});
        }
    if (!mTerrainArray)
    {
        glGenVertexArrays(1, &mTerrainArray);
        glGenBuffers(1, &mTerrainBuffer);
        glGenBuffers(1, &mTerrainIndices);
        glBindVertexArray(mTerrainArray);
        glBindBuffer(GL_ARRAY_BUFFER, mTerrainBuffer);
        const GLsizei stride = LIT_FLOATS * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(3 * sizeof(float)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(6 * sizeof(float)));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mTerrainIndices);
    }
    glBindVertexArray(mTerrainArray);
    glBindBuffer(GL_ARRAY_BUFFER, mTerrainBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                 indices.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    mTerrainIndexCount = static_cast<GLsizei>(indices.size());
    mTerrainRevision = terrain.GetRevision();
}

void cGLRenderer::cState::DrawScene(const VisRenderContext_cl& context, bool showPaths)
{
    const cCamera camera = ContextCamera(context);
    const cMat4 viewProjection = ViewProjection(camera);
    const uint32_t contextBit = context.GetRenderFilterMask();
    cVec3 sunDirection;
    cVec3 sunColor;
    FindSun(sunDirection, sunColor);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_BLEND);
    // A camera's view: a linear depth fog toward the colour of the fog's far end when the level
    // has one, and the haze into the sky before the far clip always.
    const VisRendererNode_cl* mainNode = VisRendererNode_cl::GetRendererNode(0);
    const bool fogged = context.HasCamera();
    const VDeferredShadingDepthFog* depthFog = mainNode ? mainNode->GetDepthFog() : nullptr;
    const VDeferredShadingDepthFog* fog = fogged && depthFog && depthFog->IsVisible() ? depthFog : nullptr;
    const cSkyHaze haze = fogged ? cSkyHaze::ForFarClip(camera.mFar) : cSkyHaze();
    mTerrainProgram = mLitPrograms[fogged ? 1 : 0][0];
    mBoxProgram = mLitPrograms[fogged ? 1 : 0][1];
    mSurfaceProgram = mLitPrograms[fogged ? 1 : 0][2];
    for (const GLuint program : {mTerrainProgram, mBoxProgram, mSurfaceProgram, mModels.GetProgram(fogged, false),
                                 mModels.GetProgram(fogged, true)})
    {
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uViewProj"), 1, GL_FALSE, viewProjection.m);
        glUniform3f(glGetUniformLocation(program, "uSunDir"), sunDirection.x, sunDirection.y, sunDirection.z);
        glUniform3f(glGetUniformLocation(program, "uSunColor"), sunColor.x, sunColor.y, sunColor.z);
        glUniform3fv(glGetUniformLocation(program, "uAmbient"), 1, AMBIENT_RGB);
        glUniform3f(glGetUniformLocation(program, "uEye"), camera.mPosition.x, camera.mPosition.y, camera.mPosition.z);
        if (fogged)
            haze.Apply(program);
        if (fog)
        {
            const unsigned int colour = fog->SampleColor(1.0f);
            glUniform2f(glGetUniformLocation(program, "uFogRange"), fog->GetStart(), fog->GetEnd());
            glUniform4f(glGetUniformLocation(program, "uFogColor"), static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                        static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                        static_cast<float>(colour >> 24) / 255.0f);
        }
        else
            glUniform2f(glGetUniformLocation(program, "uFogRange"), 0.0f, 0.0f);
    }
    glUseProgram(mSurfaceProgram);
    glUniform1i(glGetUniformLocation(mSurfaceProgram, "uSurface"), 0);

    // The overview camera has just collected the whole level's boxes.
    std::vector<cPlacedBox>& placed = ReusedBoxes();
    if (context.HasCamera())
        CollectBoxes(contextBit, placed, &camera.mPosition);
    mFrameFaces.SetViewProjection(viewProjection.m);
    const float eye[3] = {camera.mPosition.x, camera.mPosition.y, camera.mPosition.z};
    mSampling.Apply(mSurfaceSampler);
    mSampling.Apply(mWallmarkSampler);
    mModels.BeginFrame(fogged, eye, mSampling);
    CollectFrameBoxes(placed, camera);
    UploadFrameFaces();
    DrawWater(camera, viewProjection, fog, haze, true);
    // Boxes near to far before the ground, so that pixels they hide fail the depth test before
    // they are shaded.
    DrawFrameBoxes();
    mModels.DrawSolid();
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    if (terrain && terrain->HasGrid())
    {
        if (terrain->GetRevision() != mTerrainRevision)
            BuildTerrain(*terrain);
        glUseProgram(mTerrainProgram);
        glBindVertexArray(mTerrainArray);
        glDrawElements(GL_TRIANGLES, mTerrainIndexCount, GL_UNSIGNED_INT, nullptr);
    }
    DrawWater(camera, viewProjection, fog, haze, false);
    mModels.DrawSeeThrough();

    // Lines: the frame's debug lines and, when shown, the scene's paths.
    std::vector<float>& lines = mScratch;
    lines.clear();
    const VisDrawList_cl& drawList = VisDrawList_cl::Frame();
    for (int i = 0; i < drawList.GetLineCount(); ++i)
    {
        const VisDebugLine* line = drawList.GetLine(i);
        PushUnlit(lines, FromEngine(line->mStart), line->mColor, 1.0f);
        PushUnlit(lines, FromEngine(line->mEnd), line->mColor, 1.0f);
    }
    // The level editor shows every path; in the game they show when asked for.
    if (showPaths || Vision::IsInEditor())
    {
        const VisScene_cl& scene = VisScene_cl::Get();
        const VColorRef pathColor(255, 230, 60);
        for (int p = 0; p < scene.GetPathCount(); ++p)
        {
            const VisPath_cl* path = scene.GetPath(p);
            const int nodes = path ? path->GetPathNodeCount() : 0;
            const int segments = path && path->IsClosed() ? nodes : nodes - 1;
            for (int k = 0; k < segments; ++k)
            {
                PushUnlit(lines, FromEngine(path->GetNodeWorldPosition(k)), pathColor, 1.0f);
                PushUnlit(lines, FromEngine(path->GetNodeWorldPosition((k + 1) % nodes)), pathColor, 1.0f);
            }
        }
    }
    glUseProgram(mUnlitProgram);
    glUniformMatrix4fv(glGetUniformLocation(mUnlitProgram, "uViewProj"), 1, GL_FALSE, viewProjection.m);
    glUniform1f(glGetUniformLocation(mUnlitProgram, "uPixelsPerUnit"),
                0.5f * static_cast<float>(context.GetViewportHeight()) / camera.mTanHalfY);
    glUniform1i(glGetUniformLocation(mUnlitProgram, "uRound"), 0);
    glUniform1f(glGetUniformLocation(mUnlitProgram, "uDepthPull"), LINE_DEPTH_PULL);
    mUnlit.Draw(GL_LINES, lines, UNLIT_FLOATS);
    glUniform1f(glGetUniformLocation(mUnlitProgram, "uDepthPull"), 0.0f);

    // Sprites: particle puffs blended over the scene, then light glows and coronas added.
    glEnable(GL_PROGRAM_POINT_SIZE);
    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Projected lights paint a pool of their colour where their cone meets the ground.
    std::vector<float>& pools = mScratch;
    pools.clear();
    for (int i = 0; i < VisLightSource_cl::GetLiveCount(); ++i)
    {
        const VisLightSource_cl* light = VisLightSource_cl::GetLive(i);
        if (light && light->GetType() == LIGHT_TYPE_PROJECTED && (light->GetVisibleBitmask() & contextBit))
            PushProjectedPool(pools, *light);
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    mUnlit.Draw(GL_TRIANGLES, pools, UNLIT_FLOATS);

    glUniform1i(glGetUniformLocation(mUnlitProgram, "uRound"), 1);
    std::vector<float>& points = mScratch;
    points.clear();
    for (int i = 0; i < VisParticleEffect_cl::GetLiveCount(); ++i)
    {
        const VisParticleEffect_cl* effect = VisParticleEffect_cl::GetLive(i);
        if (!effect || effect->IsDead() || !effect->IsVisible())
            continue;
        const char* file = effect->GetFileName();
        const bool fiery = strstr(file, "fire") || strstr(file, "expl") || strstr(file, "flash");
        const VColorRef puff = fiery ? VColorRef(255, 150, 40, 170) : VColorRef(120, 120, 120, 140);
        const cVec3 origin = FromEngine(effect->GetPosition());
        // A fixed spiral, so a paused picture and its snapshot agree.
        for (int k = 0; k < PARTICLES_PER_EFFECT; ++k)
        {
            const float t = static_cast<float>(k) / PARTICLES_PER_EFFECT;
            const float angle = static_cast<float>(k) * 2.39996f;
            PushUnlit(points, origin + cVec3{std::cos(angle) * 60.0f * t, std::sin(angle) * 60.0f * t, 250.0f * t},
                      puff, 40.0f + 60.0f * t);
        }
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    mUnlit.Draw(GL_POINTS, points, UNLIT_FLOATS);

    // The sprite batches (fake muzzle flashes, tracer trails), each in its pass's blending.
    glUniform1i(glGetUniformLocation(mUnlitProgram, "uRound"), 0);
    for (const VisFrameMeshDraw& draw : VisRenderLoopHelper_cl::GetFrameDraws())
    {
        std::vector<float>& corners = mScratch;
        corners.clear();
        PushMeshDraw(corners, draw);
        if (corners.empty())
            continue;
        if (draw.mTransparency == VCompiledShaderPass::TRANSPARENCY_ADDITIVE)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        mUnlit.Draw(GL_TRIANGLES, corners, UNLIT_FLOATS);
        ++gMeshDrawsRendered;
    }

    points.clear();
    for (int i = 0; i < VisLightSource_cl::GetLiveCount(); ++i)
    {
        const VisLightSource_cl* light = VisLightSource_cl::GetLive(i);
        if (!light || light->GetType() == LIGHT_TYPE_DIRECTIONAL || !(light->GetVisibleBitmask() & contextBit))
            continue;
        VColorRef glow = light->GetColor();
        glow.SetAlpha(static_cast<uint8_t>(std::clamp(light->GetIntensity() * 160.0f, 0.0f, 255.0f)));
        const float size = std::clamp(light->GetRadius() * 0.25f, 20.0f, 400.0f);
        PushUnlit(points, FromEngine(light->GetPosition()), glow, size);
        if (light->GetUseCorona())
        {
            glow.SetAlpha(230);
            PushUnlit(points, FromEngine(light->GetPosition()), glow, 30.0f * light->GetCoronaScale());
        }
    }
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    mUnlit.Draw(GL_POINTS, points, UNLIT_FLOATS);
    DrawWallmarks(viewProjection);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_PROGRAM_POINT_SIZE);
}

void cGLRenderer::cState::DrawWater(const cCamera& camera, const cMat4& viewProjection,
                                    const VDeferredShadingDepthFog* fog, const cSkyHaze& haze, bool openSea)
{
    const VisScene_cl& scene = VisScene_cl::Get();
    if (!scene.HasWater())
        return;
    cVec3 sunDirection;
    cVec3 sunColor;
    FindSun(sunDirection, sunColor);
    const float square = std::max(-sunDirection.z, 0.0f);
    cWaterPlane::cLook look;
    look.mViewProjection = viewProjection.m;
    const float sun[3] = {sunColor.x, sunColor.y, sunColor.z};
    for (int i = 0; i < 3; ++i)
    {
        look.mSunLight[i] = sun[i] * square;
        look.mAmbient[i] = AMBIENT_RGB[i];
    }
    if (fog)
    {
        const unsigned int colour = fog->SampleColor(1.0f);
        look.mFogRange[0] = fog->GetStart();
        look.mFogRange[1] = fog->GetEnd();
        look.mFogColor[0] = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
        look.mFogColor[1] = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
        look.mFogColor[2] = static_cast<float>(colour & 0xFF) / 255.0f;
        look.mFogColor[3] = static_cast<float>(colour >> 24) / 255.0f;
    }
    look.mEye[0] = camera.mPosition.x;
    look.mEye[1] = camera.mPosition.y;
    look.mEye[2] = camera.mPosition.z;
    for (int corner = 0; corner < 4; ++corner)
    {
        const cVec3 ray = camera.mForward + camera.mLeft * (corner & 1 ? camera.mTanHalfX : -camera.mTanHalfX) +
                          camera.mUp * (corner & 2 ? camera.mTanHalfY : -camera.mTanHalfY);
        look.mCorners[corner][0] = ray.x;
        look.mCorners[corner][1] = ray.y;
        look.mCorners[corner][2] = ray.z;
    }
    look.mFar = camera.mFar;
    look.mHaze = haze;
    const VTerrainSectorManager* terrain = scene.GetTerrain();
    const bool grid = terrain && terrain->HasGrid();
    mWater.Draw(grid ? terrain : nullptr, grid ? TerrainMeshStep(*terrain) : 1, VisScene_cl::GetTerrainGeneration(),
                scene.GetWaterHeight(), look, openSea);
}

void cGLRenderer::cState::DrawWallmarks(const cMat4& viewProjection)
{
    std::vector<cWallmarkQuad>& quads = mWallmarkQuads;
    quads.clear();
    WallmarkQuads_Collect(quads);
    if (quads.empty())
        return;
    glUseProgram(mWallmarkProgram);
    glUniformMatrix4fv(glGetUniformLocation(mWallmarkProgram, "uViewProj"), 1, GL_FALSE, viewProjection.m);
    glUniform1i(glGetUniformLocation(mWallmarkProgram, "uPicture"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, mWallmarkSampler);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // A mark whose picture cannot be read is left out: a filled square would stand for a thin cable.
    std::vector<float>& corners = mScratch;
    size_t first = 0;
    while (first < quads.size())
    {
        const GLuint texture = FindTexture(quads[first].mTexture);
        size_t next = first;
        corners.clear();
        for (; next < quads.size() && std::strcmp(quads[next].mTexture, quads[first].mTexture) == 0; ++next)
            WallmarkQuads_Push(quads[next], corners);
        if (texture)
        {
            glBindTexture(GL_TEXTURE_2D, texture);
            mWallmarks.Draw(GL_TRIANGLES, corners, WALLMARK_FLOATS);
        }
        first = next;
    }
    glBindSampler(0, 0);
    glUseProgram(mUnlitProgram);
}

void cGLRenderer::cState::AddSurfaceBoxes(const cPlacedBox& box)
{
    const VisBaseEntity_cl& entity = *box.mEntity;
    const VisShaderSet_cl* shaders = entity.GetActiveShaderSet();
    const VisMatrix3x3_cl& rotation = entity.GetRotationMatrix();
    const cVec3 scaling = FromEngine(entity.GetScaling());
    const cVec3 position = FromEngine(entity.GetPosition());
    const cVec3 modelColor = box.mModel->mHasColor
                                 ? cVec3{box.mModel->mColor.GetRed() / 255.0f, box.mModel->mColor.GetGreen() / 255.0f,
                                         box.mModel->mColor.GetBlue() / 255.0f}
                                 : ClassColor(entity.GetTypeId()->GetClassName());
    // A skinned entity wears its own set's pictures.
    const VisSurfaceTextureSet_cl* skin = VisSurfaceTextureSet_cl::GetForEntity(entity);
    for (size_t row = 0; row < box.mModel->mSurfaces.size(); ++row)
    {
        const VModelSurface& surface = box.mModel->mSurfaces[row];
        if (!surface.mHasBox)
            continue;
        // The entity's pass of that surface gives the offset and, when it takes one, the
        // glow; else the entity's own glow.
        const VCompiledShaderPass* pass = shaders ? shaders->GetPass(shaders->FindSurface(surface.mName.AsChar())) : nullptr;
        const float* offset = pass ? pass->GetRegister(pass->FindRegister("UVOffset")) : nullptr;
        const float* ambient = pass ? pass->GetRegister(pass->FindRegister("MaterialAmbient")) : nullptr;
        VisVector_cl glow = entity.HasShaderColor() ? entity.GetShaderColor() : VisVector_cl(0.0f, 0.0f, 0.0f, 0.0f);
        if (ambient)
            glow = VisVector_cl(ambient[0], ambient[1], ambient[2], ambient[3]);
        const char* picture = skin ? skin->GetDiffuseTexture(static_cast<int>(row)) : surface.mTexture.AsChar();
        const GLuint texture = picture[0] == '\0' ? 0 : FindTexture(picture);
        // Without its picture a surface shows in the model's colour.
        const cVec3 color = texture ? cVec3{1.0f, 1.0f, 1.0f} : AddGlow(modelColor, glow);
        cSurfaceBox& added = mSurfaceBoxes.emplace_back();
        added.mTexture = texture;
        added.mBox = MakeBox(FromEngine(surface.mBoxMin), FromEngine(surface.mBoxMax), rotation, scaling, position,
                             color);
        added.mBox.mGlow[0] = glow.x;
        added.mBox.mGlow[1] = glow.y;
        added.mBox.mGlow[2] = glow.z;
        added.mBox.mUVOffset[0] = offset ? offset[0] : 0.0f;
        added.mBox.mUVOffset[1] = offset ? offset[1] : 0.0f;
    }
}

void cGLRenderer::cState::AddToRuns(const cBoxInstance& box, GLuint texture, bool cullBack)
{
    if (mBoxRuns.empty() || mBoxRuns.back().mTexture != texture || mBoxRuns.back().mCullBack != cullBack)
        mBoxRuns.push_back({mFrameFaces.GetFaceCount(), 0, texture, cullBack});
    const float eye[3] = {mEye.x, mEye.y, mEye.z};
    mBoxRuns.back().mCount += static_cast<size_t>(mFrameFaces.Add(box, cullBack, eye));
}

void cGLRenderer::cState::CollectFrameBoxes(const std::vector<cPlacedBox>& placed, const cCamera& camera)
{
    // Boxes without a picture together, then one draw a picture. A building and the crates in
    // it are drawn solid as every other box: its walls hide what stands inside.
    mFrameFaces.Clear();
    mBoxRuns.clear();
    mEye = camera.mPosition;
    // How far from the eye the near plane's corners lie.
    const float nearReach = camera.mNear * std::sqrt(1.0f + camera.mTanHalfX * camera.mTanHalfX +
                                                     camera.mTanHalfY * camera.mTanHalfY);
    std::vector<cBoxInstance>& plain = mPlainBoxes;
    plain.clear();
    mSurfaceBoxes.clear();
    for (const cPlacedBox& box : placed)
    {
        if (IsDrawnByModelFile(box))
        {
            mModels.Add(*box.mEntity, *box.mModel->mFile, false);
            continue;
        }
        WarnOfMissingModelFile(box.mModel);
        if (IsDrawnBySurfaces(box))
            AddSurfaceBoxes(box);
        else
            AddEntityBoxes(plain, box);
    }
    AddStaticMeshes(plain, camera.mPosition, mModels);
    for (cSurfaceBox& surface : mSurfaceBoxes)
        surface.mCullBack = MayCullBack(surface.mBox, camera.mPosition, nearReach);
    for (const cBoxInstance& box : plain)
        mSurfaceBoxes.push_back({0, MayCullBack(box, camera.mPosition, nearReach), box});
    // Sorted by small keys: a box is too large to be moved about.
    mSortKeys.clear();
    for (size_t index = 0; index < mSurfaceBoxes.size(); ++index)
    {
        const cSurfaceBox& surface = mSurfaceBoxes[index];
        const cVec3 offset = cVec3{surface.mBox.mPosition[0], surface.mBox.mPosition[1], surface.mBox.mPosition[2]} -
                             camera.mPosition;
        mSortKeys.push_back({surface.mTexture, surface.mCullBack, Dot(offset, offset), static_cast<uint32_t>(index)});
    }
    std::stable_sort(mSortKeys.begin(), mSortKeys.end(), [](const cSolidSortKey& a, const cSolidSortKey& b) {
        if (a.mTexture != b.mTexture)
            return a.mTexture < b.mTexture;
        return a.mCullBack != b.mCullBack ? a.mCullBack > b.mCullBack : a.mDistance < b.mDistance;
    });
    for (const cSolidSortKey& key : mSortKeys)
    {
        const cSurfaceBox& surface = mSurfaceBoxes[key.mIndex];
        AddToRuns(surface.mBox, surface.mTexture, surface.mCullBack);
    }
}

void cGLRenderer::cState::UploadFrameFaces()
{
    const size_t faces = mFrameFaces.GetFaceCount();
    if (faces == 0)
        return;
    glBindVertexArray(mBoxArray);
    if (faces > mFaceIndexCapacity)
    {
        size_t capacity = std::max<size_t>(mFaceIndexCapacity, 1024);
        while (capacity < faces)
            capacity *= 2;
        std::vector<unsigned int>& indices = mIndexScratch;
        indices.clear();
        indices.reserve(capacity * 6);
        for (size_t face = 0; face < capacity; ++face)
            for (const int corner : cBoxFaces::FACE_INDICES)
                indices.push_back(static_cast<unsigned int>(face * 4 + static_cast<size_t>(corner)));
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(unsigned int)),
                     indices.data(), GL_STATIC_DRAW);
        mFaceIndexCapacity = capacity;
    }
    const std::vector<cBoxFaceVertex>& vertices = mFrameFaces.GetVertices();
    mBoxVertices.Fill(vertices.data(), static_cast<GLsizeiptr>(vertices.size() * sizeof(cBoxFaceVertex)));
    const int sizes[] = {3, 3, 4, 2, 3};
    uintptr_t offset = 0;
    for (GLuint k = 0; k < std::size(sizes); ++k)
    {
        glVertexAttribPointer(k, sizes[k], GL_FLOAT, GL_FALSE, sizeof(cBoxFaceVertex), reinterpret_cast<const void*>(offset));
        offset += static_cast<uintptr_t>(sizes[k]) * sizeof(float);
    }
}

void cGLRenderer::cState::DrawFrameBoxes()
{
    if (mFrameFaces.GetFaceCount() == 0)
        return;
    glBindVertexArray(mBoxArray);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, mSurfaceSampler);
    for (const cBoxRun& run : mBoxRuns)
    {
        if (run.mCount == 0)
            continue;
        if (run.mCullBack)
            glEnable(GL_CULL_FACE);
        else
            glDisable(GL_CULL_FACE);
        glUseProgram(run.mTexture ? mSurfaceProgram : mBoxProgram);
        glBindTexture(GL_TEXTURE_2D, run.mTexture);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(run.mCount * 6), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(run.mFirst * 6 * sizeof(unsigned int)));
    }
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindSampler(0, 0);
}

void cGLRenderer::cState::CreateBoxArray()
{
    glGenVertexArrays(1, &mBoxArray);
    glGenBuffers(1, &mFaceIndices);
    glBindVertexArray(mBoxArray);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, mFaceIndices);
    for (GLuint location = 0; location < 5; ++location)
        glEnableVertexAttribArray(location);
    glBindVertexArray(0);
}

namespace
{
// The node's depth texture is the scene's depth just drawn, seen between the camera's clip planes.
void SetPostFxDepth(VisRendererNode_cl& node, const cCamera& camera, cPostFxRenderer::cView& view)
{
    view.mDepthTexture = node.GetGBuffer(1);
    view.mNear = camera.mNear;
    view.mFar = camera.mFar;
}
}  // namespace

void cGLRenderer::cState::DrawPostProcessing(const VisRenderContext_cl& context, int x, int y)
{
    const std::vector<VPostProcessCommand>& commands = VPostProcessFrame::GetCommands();
    VisRendererNode_cl* node = VisRendererNode_cl::GetRendererNode(0);
    if (commands.empty() || !node)
        return;
    const cCamera camera = ContextCamera(context);
    cPostFxRenderer::cView view;
    view.mX = x;
    view.mY = y;
    view.mWidth = context.GetViewportWidth();
    view.mHeight = context.GetViewportHeight();
    const cMat4 viewProjection = ViewProjection(camera);
    std::copy(std::begin(viewProjection.m), std::end(viewProjection.m), view.mViewProjection);
    view.mTanHalfX = camera.mTanHalfX;
    view.mTanHalfY = camera.mTanHalfY;
    SetPostFxDepth(*node, camera, view);
    mPostFx.Draw(commands, {node->GetColorTarget(), node->GetGBuffer(0)}, view);
    glEnable(GL_SCISSOR_TEST);
}

bool cGLRenderer::cState::DrawMaskTechnique(const VisDrawItem2D& item, const VisRenderContext_cl& context,
                                            bool textured)
{
    cMaskTechniquePrograms::cFrame frame;
    frame.mViewportWidth = static_cast<float>(context.GetViewportWidth());
    frame.mViewportHeight = static_cast<float>(context.GetViewportHeight());
    frame.mTime = Vision::GetTimer()->GetTime();
    frame.mRange[0] = item.mU0;
    frame.mRange[1] = item.mV0;
    frame.mRange[2] = item.mU1;
    frame.mRange[3] = item.mV1;
    frame.mTextured = textured;
    bool drawn = false;
    for (int i = 0; i < item.mTechnique->GetShaderCount(); ++i)
        if (mMaskTechniques.Use(*item.mTechnique->GetShader(i), frame))
        {
            mOverlay.Draw(GL_TRIANGLES, mScratch, OVERLAY_FLOATS);
            drawn = true;
        }
    // The plain masks after this one draw with the overlay's own program and blending.
    glUseProgram(mOverlayProgram);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    return drawn;
}

void cGLRenderer::cState::DrawOverlay(const VisRenderContext_cl& context)
{
    const VisDrawList_cl& drawList = VisDrawList_cl::Frame();
    if (drawList.GetItemCount() == 0)
        return;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(mOverlayProgram);
    glUniform2f(glGetUniformLocation(mOverlayProgram, "uViewport"), static_cast<float>(context.GetViewportWidth()),
                static_cast<float>(context.GetViewportHeight()));
    glActiveTexture(GL_TEXTURE0);
    glUniform1i(glGetUniformLocation(mOverlayProgram, "uPicture"), 0);
    const GLint modeLocation = glGetUniformLocation(mOverlayProgram, "uMode");

    drawList.GetPaintOrder(mPaintOrder);
    std::vector<float>& quads = mScratch;
    const float viewWidth = static_cast<float>(context.GetViewportWidth());
    const float viewHeight = static_cast<float>(context.GetViewportHeight());
    const double viewPixels = static_cast<double>(viewWidth) * viewHeight;
    for (int index : mPaintOrder)
    {
        const VisDrawItem2D& item = *drawList.GetItem(index);
        if (!(item.mContextMask & context.GetRenderFilterMask()))
            continue;
        // Text that cannot reach the view is neither drawn nor pictured.
        const bool isText = item.mKind == VisDrawItem2D::KIND_TEXT;
        const cPixelRect itemView = isText ? ViewInItemPixels(item, viewWidth, viewHeight) : cPixelRect{};
        if (isText && !Meets(TextReach(item), itemView))
            continue;
        // A face's line draws only the glyphs that can reach the view.
        const VisFont_cl::cLineClip lineShown{itemView.mLeft - item.mX, itemView.mTop - item.mY,
                                              itemView.mRight - item.mX, itemView.mBottom - item.mY};
        const VColorRef c = item.mColor;
        const float rgba[4] = {c.GetRed() / 255.0f, c.GetGreen() / 255.0f, c.GetBlue() / 255.0f, c.GetAlpha() / 255.0f};
        const float radians = item.mAngle * 0.017453292f;
        const float cosA = std::cos(radians);
        const float sinA = std::sin(radians);
        auto pushQuad = [&](float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
            // No quad covers more of the view than the view itself.
            mQueuedOverlayPixels += std::min(std::abs(static_cast<double>(x1 - x0) * (y1 - y0)), viewPixels);
            const float corners[6][4] = {{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x1, y1, u1, v1},
                                         {x0, y0, u0, v0}, {x1, y1, u1, v1}, {x0, y1, u0, v1}};
            for (const auto& corner : corners)
            {
                // y grows downwards, so a positive angle turns clockwise on the screen.
                const float dx = corner[0] - item.mPivotX;
                const float dy = corner[1] - item.mPivotY;
                const float px = item.mAngle != 0.0f ? item.mPivotX + dx * cosA - dy * sinA : corner[0];
                const float py = item.mAngle != 0.0f ? item.mPivotY + dx * sinA + dy * cosA : corner[1];
                quads.insert(quads.end(), {px, py, corner[2], corner[3], rgba[0], rgba[1], rgba[2], rgba[3]});
            }
        };
        quads.clear();
        if (item.mKind == VisDrawItem2D::KIND_MASK || item.mKind == VisDrawItem2D::KIND_QUAD)
        {
            // A picture the renderer cannot read shows as the mask's colour over its rectangle.
            const GLuint texture = FindTexture(item.mTexture.AsChar());
            pushQuad(item.mX, item.mY, item.mX + item.mWidth, item.mY + item.mHeight, item.mU0, item.mV0, item.mU1,
                     item.mV1);
            glBindTexture(GL_TEXTURE_2D, texture);
            if (texture)
            {
                const GLint wrap = item.mWrap ? GL_REPEAT : GL_CLAMP_TO_EDGE;
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
                glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
            }
            glUniform1i(modeLocation, texture ? 2 : 0);
            if (item.mTechnique && item.mKind == VisDrawItem2D::KIND_MASK &&
                DrawMaskTechnique(item, context, texture != 0))
                continue;
        }
        else if (item.mFontSlot >= 0 &&
                 VisFont_cl::RasterizeLine(item.mFontSlot, item.mText.AsChar(), item.mHeight, mLinePicture, &lineShown))
        {
            // A line in one of the game's faces: its coverage as a texture of its own. The
            // picture reaches out of the text's box by its origin: an outline's ring lies
            // centred on the fill drawn at the same place.
            const float x0 = item.mX - static_cast<float>(mLinePicture.mOriginX);
            const float y0 = item.mY - static_cast<float>(mLinePicture.mOriginY);
            // Only the part that can show is kept: the view's pixels read the same texels.
            int left = 0, right = 0, top = 0, bottom = 0;
            if (!ShownSpan(itemView.mLeft, itemView.mRight, x0, mLinePicture.mWidth, left, right) ||
                !ShownSpan(itemView.mTop, itemView.mBottom, y0, mLinePicture.mHeight, top, bottom))
                continue;
            const int width = right - left;
            const int height = bottom - top;
            glBindTexture(GL_TEXTURE_2D, TakeLineTexture(static_cast<size_t>(width) * static_cast<size_t>(height)));
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, mLinePicture.mWidth);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, left);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, top);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE,
                         mLinePicture.mCoverage.data());
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            pushQuad(x0 + static_cast<float>(left), y0 + static_cast<float>(top), x0 + static_cast<float>(right),
                     y0 + static_cast<float>(bottom), 0.0f, 0.0f, 1.0f, 1.0f);
            glUniform1i(modeLocation, 1);
        }
        else
        {
            // The built-in font, a cell of the line's height a character: only the cells that
            // can reach the view take a quad, so a long line that shows a part costs what it
            // shows, as a face's line does.
            const float cell = item.mHeight;
            float x = item.mX;
            float y = item.mY;
            for (const char* ch = item.mText.AsChar(); *ch; ++ch)
            {
                if (*ch == '\n')
                {
                    x = item.mX;
                    y += cell;
                    continue;
                }
                if (Meets({x, y, x + cell, y + cell}, itemView))
                {
                    float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
                    cBitmapFont::GetGlyphRange(*ch, u0, v0, u1, v1);
                    pushQuad(x, y, x + cell, y + cell, u0, v0, u1, v1);
                }
                x += cell;
            }
            if (quads.empty())
                continue;
            glBindTexture(GL_TEXTURE_2D, mFontTexture);
            glUniform1i(modeLocation, 1);
        }
        mOverlay.Draw(GL_TRIANGLES, quads, OVERLAY_FLOATS);
        if (mQueuedOverlayPixels > MAX_QUEUED_OVERLAY_VIEWS * viewPixels)
            FinishQueuedDraws();
    }
    glDisable(GL_BLEND);
}
