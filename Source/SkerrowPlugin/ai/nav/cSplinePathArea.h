#pragma once
#include "ai/nav/cAiArea.h"
#include "ai/nav/iPathAreaAnswers.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisMatrix4x4_cl.h"
#include "Vision/VisPath_cl.h"

#include <vector>

// One point of the sampled path in the area's own frame, and how much wider (or narrower)
// than the area's width the corridor is there.
struct cSplineSample
{
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
    float mWidthFactor = 1.0f;
};

// A corridor along an engine path that the area names by its object key (or holds as a
// child). The curve is sampled once into a polyline; every query works on that polyline.
// A path position is a float i + f: sample i and the fraction f of the way to sample i + 1.
class cSplinePathArea : public cAiArea, public iPathAreaAnswers
{
    V_DECLARE_DYNCREATE(cSplinePathArea)
    V_DECLARE_VARTABLE(cSplinePathArea)

public:
    // Samples beyond this are not made: a path that keeps bending would grow without end.
    static constexpr int MAX_SAMPLES = 4096;
    // A route walk appends at most this many samples before its final point.
    static constexpr unsigned MAX_WALK_POINTS = 127;

    cSplinePathArea() = default;

    // The area's record, then the path key, the loop flag and the width. Loading also
    // takes the area's local placement as the frame the path is sampled in.
    void Serialize(VArchive& archive) override;
    bool WantsDeserializationCallback() const override { return true; }
    // Finds the path once the scene holds it.
    void OnDeserializationCallback() override;
    // A new path key takes effect at once.
    void MessageFunction(int id, intptr_t paramA, intptr_t paramB) override;
    // The samples follow path edits live in the editor.
    void EditorThinkFunction() override;

    const VisMatrix4x4_cl& GetLocalTransform() const { return mLocalTransform; }
    // The world placement of the area's frame: the carrying entity's times the local one.
    VisMatrix4x4_cl GetAreaTransform() const;

    // The child path, else the scene's path of the key; then the samples are made again
    // (emptied without a path). A path found once stays.
    void ResolvePath();
    void RebuildSamples();
    int GetSampleCount() const { return static_cast<int>(mSamples.size()); }
    const cSplineSample* GetSample(int index) const;
    VisPath_cl* GetPath() const { return mPath.GetPtr(); }

    // The path position nearest the point in the ground plane; the nearest point is written
    // (left alone without samples, where the answer is 0).
    float FindNearestPathPosition(const VisVector_cl& point, VisVector_cl& nearest) const;
    // The point pulled into the corridor grown by the margin (never narrower than 1).
    void ClampToCorridor(const VisVector_cl& point, VisVector_cl& result, float margin) const;
    // The sample farthest from the point; the first of equals; 0 without samples.
    float FindFarthestSample(const VisVector_cl& point) const;
    // Whether the point is past the margin before the path's last sample.
    bool IsNearPathEnd(const VisVector_cl& point, float margin) const;
    // The walk from one path position to another through the samples between them, each
    // jittered inside the corridor, then the exact end. Direction +1, -1, or 0 to choose the
    // shorter (looped) or the plain way. False without samples.
    [[nodiscard]] bool PlanRouteBetween(float from, float to, cRoutePointList& route, int direction) const;
    // The route along the path toward its last (forward) or first sample, from the unit's
    // nearest place or, when restarting, from the path's other end.
    [[nodiscard]] bool PlanRouteFollowPath(cAiUnit& unit, bool forward, cRoutePointList& list, bool fromPathEnd);

    // Area queries on the corridor.
    float GetHeightAt(const VisVector_cl& point) const override;
    bool IsInside(const VisVector_cl& point) const override;
    bool IsInsideWithMargin(const VisVector_cl& point, float margin) const override;
    [[nodiscard]] bool GetNearestPointInside(const VisVector_cl& point, VisVector_cl& nearest) const override;
    // The first sample's world position.
    [[nodiscard]] bool GetEndPoint(VisVector_cl& point) const override;
    // The first sample; the area's position while there is none.
    VisVector_cl GetStartPoint() const override;
    // Each sample's circle, and each segment's two borders and centre line.
    void DebugRender() override;
    [[nodiscard]] bool PlanRouteToRandomPoint(cAiUnit& unit, const VisVector_cl& unitPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteAwayFrom(cAiUnit& unit, const VisVector_cl& unitPosition,
                                               const VisVector_cl& threatPosition, cRoutePointList& list) override;
    [[nodiscard]] bool PlanRouteToPoint(cAiUnit& unit, const VisVector_cl& from, const VisVector_cl& goal,
                                       cRoutePointList& list, float spread) override;
    [[nodiscard]] bool PlanRouteAlongPath(cAiUnit& unit, cRoutePointList& list, uint8_t* direction) override;

    // Path answers of the behaviours.
    bool IsLoop() const override { return mLoop == 1; }
    int GetFarPathEnd(const VisVector_cl& position) const override;
    bool IsUnitAtPathEnd(const cAiUnit& unit, bool forward) const override;

    VString mPathKey;
    int mLoop = 0;
    float mWidth = 1.0f;           // the editor places areas with its own default

private:
    VisVector_cl SampleWorld(const VisMatrix4x4_cl& transform, int index) const;
    float SampleRadius(int index) const;

    VSmartPtr<VisPath_cl> mPath;
    std::vector<cSplineSample> mSamples;
    VisMatrix4x4_cl mLocalTransform;
};

// The corridor width factor a path node's key text gives: the leading whole number when it
// is positive ("2.5" gives 2), else the decimal value when positive, else 1.
float SplinePath_WidthFactorFromKey(const char* key);
