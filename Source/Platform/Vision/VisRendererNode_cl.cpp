/*
 * Stores depth fog settings, turns their colour curves into packed colours, and looks up renderer
 * nodes by slot. The setters check their input first and leave the old values alone when it fails,
 * so sampling works on finite points. BuildColorLookup takes a snapshot of the colour curves,
 * while SampleColor reads them directly; both share Sample and Channel, so they agree at equal
 * positions.
 */
#include "Vision/VisRendererNode_cl.h"

#include <algorithm>
#include <cmath>

namespace
{
// The pointers are not owned. Entry 0 stays null because slot 0 is answered by a static node.
VisRendererNode_cl* gNodes[VisRendererNode_cl::MAX_NODES] = {};

// Gives the curve getters something to refer to for a bad index; the static outlives the call.
const std::vector<VDeferredShadingDepthFog::cPoint>& NoPoints()
{
    static const std::vector<VDeferredShadingDepthFog::cPoint> none;
    return none;
}

bool AllFinite(const VDeferredShadingDepthFog::cPoint* points, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(points[i].mPosition) || !std::isfinite(points[i].mValue) ||
            !std::isfinite(points[i].mTangentIn[0]) || !std::isfinite(points[i].mTangentIn[1]) ||
            !std::isfinite(points[i].mTangentOut[0]) || !std::isfinite(points[i].mTangentOut[1]))
            return false;
    return true;
}

// The curve's value at t: linear between its points, held flat beyond them; 0 without any.
float Sample(const std::vector<VDeferredShadingDepthFog::cPoint>& curve, float t)
{
    if (curve.empty())
        return 0.0f;
    if (t <= curve.front().mPosition)
        return curve.front().mValue;
    // Expects the points in rising order of position; the first one at or beyond t closes the
    // segment. Points (0, 0) and (0.5, 1) give 0.5 at t = 0.25. Two points at one position make a
    // step: t exactly there takes the first one's value. The tangents play no part.
    for (size_t i = 1; i < curve.size(); ++i)
        if (t <= curve[i].mPosition)
        {
            const float span = curve[i].mPosition - curve[i - 1].mPosition;
            const float f = span > 0.0f ? (t - curve[i - 1].mPosition) / span : 1.0f;
            return curve[i - 1].mValue + f * (curve[i].mValue - curve[i - 1].mValue);
        }
    return curve.back().mValue;
}

unsigned int Channel(float value)
{
    // Clamping comes first because a value outside 0 to 255 would spill into the neighbouring
    // channels once shifted. 0.5 becomes 127.5 and rounds to 128.
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<unsigned int>(std::lround(clamped * 255.0f));
}
}

void VDeferredShadingDepthFog::SetDistances(float start, float end)
{
    if (!std::isfinite(start) || !std::isfinite(end))
        return;
    mStart = start;
    mEnd = end;
}

void VDeferredShadingDepthFog::SetCurve(int curve, const cPoint* points, int count)
{
    // The count is checked before AllFinite reads the points. A count of 0 is valid, even with a
    // null pointer, and empties the curve.
    if (curve < 0 || curve >= CURVE_COUNT || count < 0 || count > MAX_CURVE_POINTS || (count > 0 && !points) ||
        !AllFinite(points, count))
        return;
    // Copies the points, so the caller's array need not outlive the call.
    mCurves[curve].assign(points, points + count);
}

void VDeferredShadingDepthFog::SetColorCurve(int channel, const cPoint* points, int count)
{
    if (channel < 0 || channel >= CHANNEL_COUNT || count < 0 || count > MAX_CURVE_POINTS || (count > 0 && !points) ||
        !AllFinite(points, count))
        return;
    mColorCurves[channel].assign(points, points + count);
}

const std::vector<VDeferredShadingDepthFog::cPoint>& VDeferredShadingDepthFog::GetCurve(int curve) const
{
    return curve >= 0 && curve < CURVE_COUNT ? mCurves[curve] : NoPoints();
}

const std::vector<VDeferredShadingDepthFog::cPoint>& VDeferredShadingDepthFog::GetColorCurve(int channel) const
{
    return channel >= 0 && channel < CHANNEL_COUNT ? mColorCurves[channel] : NoPoints();
}

bool VDeferredShadingDepthFog::BuildColorLookup(int entries)
{
    if (entries < 1 || entries > MAX_LOOKUP_ENTRIES)
        return false;
    mLookup.assign(static_cast<size_t>(entries), 0u);
    for (int i = 0; i < entries; ++i)
    {
        // Dividing by entries - 1 puts the first entry at 0 and the last at 1, so 256 entries step
        // by 1/255. A single entry sits at 0, which avoids dividing by zero.
        const float t = entries > 1 ? static_cast<float>(i) / static_cast<float>(entries - 1) : 0.0f;
        // Alpha is channel 3 but goes in the top byte: red 1, green 0.5, blue 0 and alpha 1 pack
        // to 0xFFFF8000.
        mLookup[static_cast<size_t>(i)] = Channel(Sample(mColorCurves[3], t)) << 24 |
                                          Channel(Sample(mColorCurves[0], t)) << 16 |
                                          Channel(Sample(mColorCurves[1], t)) << 8 | Channel(Sample(mColorCurves[2], t));
    }
    ++mRebuilds;
    return true;
}

void VDeferredShadingDepthFog::ResetSettings()
{
    mEnabled = true;
    mStart = mEnd = 0.0f;
    for (std::vector<cPoint>& curve : mCurves)
        curve.clear();
    for (std::vector<cPoint>& curve : mColorCurves)
        curve.clear();
    // The lookup was built from the old curves, so it is emptied with them until the next build.
    mLookup.clear();
}

unsigned int VDeferredShadingDepthFog::SampleColor(float t) const
{
    // Clamping would let NaN through, so it is tested first; infinities also take the colour at 0.
    const float at = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    return Channel(Sample(mColorCurves[3], at)) << 24 | Channel(Sample(mColorCurves[0], at)) << 16 |
           Channel(Sample(mColorCurves[1], at)) << 8 | Channel(Sample(mColorCurves[2], at));
}

VisRendererNode_cl* VisRendererNode_cl::GetRendererNode(int slot)
{
    static VisRendererNode_cl mainNode;
    // The static's initialiser runs once, so a fog removed from the main node later is not put
    // back by the next lookup.
    static const bool mainReady = [] {
        mainNode.AddDepthFog();
        return true;
    }();
    (void)mainReady;
    if (slot == 0)
        return &mainNode;
    return slot > 0 && slot < MAX_NODES ? gNodes[slot] : nullptr;
}

void VisRendererNode_cl::SetRendererNode(int slot, VisRendererNode_cl* node)
{
    // The node that was in the slot is dropped, not deleted; freeing it is up to its owner.
    if (slot > 0 && slot < MAX_NODES)
        gNodes[slot] = node;
}

void VisRendererNode_cl::SetClipPlanes(float nearClip, float farClip)
{
    // The pair is refused as a whole, so the stored planes keep 0 < near < far.
    if (!std::isfinite(nearClip) || !std::isfinite(farClip) || nearClip <= 0.0f || farClip <= nearClip)
        return;
    mNearClip = nearClip;
    mFarClip = farClip;
}

void VisRendererNode_cl::AddDepthFog()
{
    // An existing fog stays with its settings, and pointers from GetDepthFog remain valid.
    if (!mDepthFog)
        mDepthFog = std::make_unique<VDeferredShadingDepthFog>();
}
