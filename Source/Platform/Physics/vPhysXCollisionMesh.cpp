#include "Physics/vPhysXCollisionMesh.h"

#include "Physics/vPhysXUnits.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
using vPhysXUnits::ToMetres;
using vPhysXUnits::ToUnits;

// Bullet rounds a hull's corners by its collision margin: each hull is cooked that much smaller,
// so hull and margin together meet the drawn faces. A thin piece shrinks by at most half the
// distance from its middle to its nearest face.
constexpr btScalar HULL_SHRINK_CLAMP = 0.5f;
// Twice a triangle's area, in square metres, below which it has none.
constexpr btScalar MIN_DOUBLE_AREA = 1e-12f;
// Marks the compound a moving actor's hulls make.
constexpr int PIECE_COMPOUND_MARK = 0x6d657368;

int Root(std::vector<int>& parents, int point)
{
    while (parents[static_cast<size_t>(point)] != point)
    {
        const int grand = parents[static_cast<size_t>(parents[static_cast<size_t>(point)])];
        parents[static_cast<size_t>(point)] = grand;
        point = grand;
    }
    return point;
}

bool IsScale(const VisVector_cl& scale)
{
    for (float value : {scale.x, scale.y, scale.z})
        if (!std::isfinite(value) || std::fabs(value) < 1e-6f)
            return false;
    return true;
}

// The hull of the points (metres), cooked smaller by the margin Bullet adds back.
btConvexHullShape* CookHull(const std::vector<btVector3>& points)
{
    auto* hull = new btConvexHullShape();
    btConvexHullComputer computer;
    const btScalar shrunk = computer.compute(&points[0].x(), static_cast<int>(sizeof(btVector3)),
                                             static_cast<int>(points.size()), hull->getMargin(), HULL_SHRINK_CLAMP);
    // A hull the margin would empty keeps its own corners.
    const btAlignedObjectArray<btVector3>& corners = computer.vertices;
    if (shrunk >= 0.0f && corners.size() >= 3)
        for (int i = 0; i < corners.size(); ++i)
            hull->addPoint(corners[i], false);
    else
        for (const btVector3& point : points)
            hull->addPoint(point, false);
    hull->recalcLocalAabb();
    // Its faces make contacts steadier and give the debug drawer its edges.
    hull->initializePolyhedralFeatures();
    return hull;
}
}

struct vPhysXCollisionMesh::cCooked
{
    std::vector<btScalar> mVertices;                 // metres, three a point
    std::vector<int> mIndices;                       // three a triangle
    std::unique_ptr<btTriangleIndexVertexArray> mArrays;
    std::unique_ptr<btBvhTriangleMeshShape> mTriangles;
    std::vector<std::vector<btVector3>> mPiecePoints;  // each piece's points, metres, as drawn
    std::vector<std::unique_ptr<btConvexHullShape>> mHulls;   // of the pieces at scale 1
    int mPieceCount = 0;
    VisVector_cl mBoxMin;
    VisVector_cl mBoxMax;
};

vPhysXCollisionMesh::vPhysXCollisionMesh() : mCooked(std::make_unique<cCooked>()) {}

vPhysXCollisionMesh::~vPhysXCollisionMesh() = default;

vPhysXCollisionMesh* vPhysXCollisionMesh::Create(const std::vector<float>& corners, std::string& reason)
{
    reason.clear();
    if (corners.empty() || corners.size() % 9 != 0)
    {
        reason = "is not made of whole triangles";
        return nullptr;
    }
    if (corners.size() / 9 > static_cast<size_t>(MAX_TRIANGLES))
    {
        reason = "has more than " + std::to_string(MAX_TRIANGLES) + " triangles";
        return nullptr;
    }
    for (float value : corners)
        if (!std::isfinite(value) || std::fabs(value) > MAX_COORDINATE)
        {
            reason = "has a corner that is not a finite number within a million units";
            return nullptr;
        }

    // Corners at the same place are one point: that is how triangles join into pieces.
    const size_t cornerCount = corners.size() / 3;
    std::vector<uint32_t> order(cornerCount);
    std::iota(order.begin(), order.end(), 0u);
    auto before = [&corners](uint32_t a, uint32_t b) {
        const float* p = &corners[a * 3u];
        const float* q = &corners[b * 3u];
        return std::lexicographical_compare(p, p + 3, q, q + 3);
    };
    std::sort(order.begin(), order.end(), before);
    std::vector<int> pointOf(cornerCount);
    std::vector<btVector3> points;
    for (size_t i = 0; i < order.size(); ++i)
    {
        if (i == 0 || before(order[i - 1], order[i]))
        {
            const float* p = &corners[order[i] * 3u];
            points.push_back(ToMetres(VisVector_cl(p[0], p[1], p[2])));
        }
        pointOf[order[i]] = static_cast<int>(points.size()) - 1;
    }

    std::unique_ptr<vPhysXCollisionMesh> mesh(new vPhysXCollisionMesh());
    cCooked& cooked = *mesh->mCooked;
    std::vector<int> parents(points.size());
    std::iota(parents.begin(), parents.end(), 0);
    for (size_t t = 0; t < cornerCount; t += 3)
    {
        const int a = pointOf[t];
        const int b = pointOf[t + 1];
        const int c = pointOf[t + 2];
        const btVector3& pa = points[static_cast<size_t>(a)];
        if ((points[static_cast<size_t>(b)] - pa).cross(points[static_cast<size_t>(c)] - pa).length2() <=
            MIN_DOUBLE_AREA * MIN_DOUBLE_AREA)
            continue;
        cooked.mIndices.insert(cooked.mIndices.end(), {a, b, c});
        parents[static_cast<size_t>(Root(parents, b))] = Root(parents, a);
        parents[static_cast<size_t>(Root(parents, c))] = Root(parents, a);
    }
    if (cooked.mIndices.empty())
    {
        reason = "has no triangle of any area";
        return nullptr;
    }

    // Only points a kept triangle uses, renumbered, go into the tree and the pieces.
    std::vector<int> kept(points.size(), -1);
    std::vector<int> pieceOf(points.size(), -1);
    btVector3 low(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT);
    btVector3 high = -low;
    for (int& index : cooked.mIndices)
    {
        const size_t point = static_cast<size_t>(index);
        if (kept[point] < 0)
        {
            kept[point] = static_cast<int>(cooked.mVertices.size() / 3);
            cooked.mVertices.insert(cooked.mVertices.end(), {points[point].x(), points[point].y(), points[point].z()});
            low.setMin(points[point]);
            high.setMax(points[point]);
            const size_t root = static_cast<size_t>(Root(parents, static_cast<int>(point)));
            if (pieceOf[root] < 0)
                pieceOf[root] = cooked.mPieceCount++;
            if (cooked.mPieceCount <= MAX_PIECES)
            {
                cooked.mPiecePoints.resize(static_cast<size_t>(cooked.mPieceCount));
                cooked.mPiecePoints[static_cast<size_t>(pieceOf[root])].push_back(points[point]);
            }
        }
        index = kept[point];
    }
    cooked.mBoxMin = ToUnits(low);
    cooked.mBoxMax = ToUnits(high);
    if (cooked.mPieceCount > MAX_PIECES)
        cooked.mPiecePoints.clear();
    for (const std::vector<btVector3>& piece : cooked.mPiecePoints)
        cooked.mHulls.emplace_back(CookHull(piece));

    cooked.mArrays = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(cooked.mIndices.size() / 3), cooked.mIndices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(cooked.mVertices.size() / 3), cooked.mVertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    cooked.mTriangles = std::make_unique<btBvhTriangleMeshShape>(cooked.mArrays.get(), true);
    return mesh.release();
}

int vPhysXCollisionMesh::GetTriangleCount() const { return static_cast<int>(mCooked->mIndices.size() / 3); }

int vPhysXCollisionMesh::GetPieceCount() const { return mCooked->mPieceCount; }

bool vPhysXCollisionMesh::CanMove() const { return !mCooked->mHulls.empty(); }

void vPhysXCollisionMesh::GetBoundingBox(VisVector_cl& min, VisVector_cl& max) const
{
    min = mCooked->mBoxMin;
    max = mCooked->mBoxMax;
}

btCollisionShape* vPhysXCollisionMesh::MakeActorShape(bool moving, const VisVector_cl& scale,
                                                      std::vector<std::unique_ptr<btCollisionShape>>& parts) const
{
    if (!IsScale(scale))
        return nullptr;
    const btVector3 scaling(scale.x, scale.y, scale.z);
    if (!moving)
    {
        // The tree is shared; only the scale is the actor's own.
        return new btScaledBvhTriangleMeshShape(mCooked->mTriangles.get(), scaling);
    }
    if (!CanMove())
        return nullptr;
    const bool unscaled = scaling == btVector3(1.0f, 1.0f, 1.0f);
    auto* compound = new btCompoundShape(true, static_cast<int>(mCooked->mHulls.size()));
    compound->setUserIndex(PIECE_COMPOUND_MARK);
    btTransform place;
    place.setIdentity();
    for (size_t i = 0; i < mCooked->mHulls.size(); ++i)
    {
        btCollisionShape* hull = mCooked->mHulls[i].get();
        if (!unscaled)
        {
            // A scaled hull is cooked at its scale, so the margin still meets the faces.
            std::vector<btVector3> points = mCooked->mPiecePoints[i];
            for (btVector3& point : points)
                point *= scaling;
            parts.emplace_back(CookHull(points));
            hull = parts.back().get();
        }
        compound->addChildShape(place, hull);
    }
    return compound;
}

bool vPhysXCollisionMesh::IsPieceCompound(const btCollisionShape& shape)
{
    return shape.isCompound() && shape.getUserIndex() == PIECE_COMPOUND_MARK;
}
