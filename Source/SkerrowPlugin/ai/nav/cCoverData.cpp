/*
 * Fills a cover graph and places its nodes in the world. Nodes are kept in the owner's local frame
 * as whole tenths and go through the owner's matrix only when a world position is asked for, so a
 * moved owner needs just a new SetTransform. Nodes must be added before the edges that name them.
 */
#include "ai/nav/cCoverData.h"

namespace
{
// Stored as v x 10 + 0.5 truncated: negative coordinates move up to a tenth toward zero.
int16_t EncodeCoordinate(float value)
{
    // 1.26 becomes 13.1 and is stored as 13, read back as 1.3. The limits keep the cast in range,
    // so coordinates end at 3276.7 either way; NaN takes the lower limit.
    float scaled = value * 10.0f + 0.5f;
    if (!(scaled > -32767.0f))
        scaled = -32767.0f;
    if (scaled > 32767.0f)
        scaled = 32767.0f;
    return static_cast<int16_t>(scaled);
}
}

cCoverData::cCoverData()
{
    // Identity until SetTransform is called, so local and world positions agree.
    mTransform[0] = mTransform[5] = mTransform[10] = mTransform[15] = 1.0f;
}

void cCoverData::SetFileName(const char* fileName)
{
    mFileName = fileName ? fileName : "";
    mFileNameKey = cStringKey64(mFileName);
}

void cCoverData::SetCustomType(const char* customType, const char* helperModel)
{
    mCustomType = customType ? customType : "";
    mCustomTypeKey = cStringKey64(mCustomType);
    mHelperModel = helperModel ? helperModel : "";
}

void cCoverData::AddNode(int32_t flags, float x, float y, float z, float armor)
{
    if (mNodeCount >= MAX_NODES)
        return;
    cCoverNode& node = mNodes[mNodeCount++];
    node = cCoverNode();
    node.mFlags = flags;
    node.mPos[0] = EncodeCoordinate(x);
    node.mPos[1] = EncodeCoordinate(y);
    node.mPos[2] = EncodeCoordinate(z);
    node.mArmor = armor;
}

void cCoverData::AddFacingNode(int32_t flags, float x, float y, float z, float fx, float fy, float fz, float armor)
{
    // AddNode drops a node silently when full; without this check the facing would overwrite that
    // of the last node.
    if (mNodeCount >= MAX_NODES)
        return;
    AddNode(flags, x, y, z, armor);
    cCoverNode& node = mNodes[mNodeCount - 1];
    node.mHasFacing = 1;
    node.mFacing = VisVector_cl(fx, fy, fz, 1.0f);
}

cCoverEdge* cCoverData::AddEdge(int32_t kind, int32_t from, int32_t to)
{
    // The path search and the drawing index the nodes by the edge's ends.
    if (mEdgeCount >= MAX_EDGES || from < 0 || to < 0 || from >= mNodeCount || to >= mNodeCount)
        return nullptr;
    cCoverEdge& edge = mEdges[mEdgeCount++];
    edge = cCoverEdge{kind, from, to};
    return &edge;
}

void cCoverData::SetTransform(const float matrix[16])
{
    for (int i = 0; i < 16; ++i)
        mTransform[i] = matrix[i];
}

VisVector_cl cCoverData::GetNodeWorldPosition(int32_t index) const
{
    const cCoverNode& node = mNodes[index];
    const float p[4] = {node.mPos[0] * 0.1f, node.mPos[1] * 0.1f, node.mPos[2] * 0.1f, 1.0f};
    float world[3] = {};
    // The fourth column holds the translation, reached because p[3] is 1.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            world[row] += mTransform[row * 4 + column] * p[column];
    return VisVector_cl(world[0], world[1], world[2]);
}

