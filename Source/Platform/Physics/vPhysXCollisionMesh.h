#pragma once

#include <memory>
#include <string>
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VisVector_cl.h"

class btCollisionShape;

// A model's collision mesh, cooked for the physics once and shared by every actor built from it:
// its triangles in one bounding-volume tree, which an actor that stands still collides with, and
// the convex hull of each of its pieces (triangles joined through shared corners), which a moving
// actor collides with. Counted: whoever made it and every actor built from it hold a reference.
class vPhysXCollisionMesh : public VRefCounter
{
public:
    static constexpr int MAX_TRIANGLES = 100000;
    // A moving actor is a compound of the hulls; a mesh of more pieces serves still actors only.
    static constexpr int MAX_PIECES = 256;
    // Corners beyond this many units from the model's origin are no model's.
    static constexpr float MAX_COORDINATE = 1.0e6f;

    // The mesh of a triangle soup in game units: x, y and z a corner, three corners a triangle.
    // Null, with the reason in one line, when the numbers are not whole triangles, one is not
    // finite or out of range, there are more than MAX_TRIANGLES, or no triangle has any area.
    // Triangles without area are left out.
    [[nodiscard]] static vPhysXCollisionMesh* Create(const std::vector<float>& corners, std::string& reason);
    ~vPhysXCollisionMesh() override;
    vPhysXCollisionMesh(const vPhysXCollisionMesh&) = delete;
    vPhysXCollisionMesh& operator=(const vPhysXCollisionMesh&) = delete;

    int GetTriangleCount() const;
    int GetPieceCount() const;
    // False for a mesh of more than MAX_PIECES pieces: a moving actor cannot be built of it.
    bool CanMove() const;
    void GetBoundingBox(VisVector_cl& min, VisVector_cl& max) const;

    // Inside the physics layer: a new shape an actor collides with, at the scale per axis (no
    // factor zero), and in `parts` what it is made of that the actor frees along with it; null
    // for a scale with a zero factor, or a moving actor and a mesh that cannot move.
    btCollisionShape* MakeActorShape(bool moving, const VisVector_cl& scale,
                                     std::vector<std::unique_ptr<btCollisionShape>>& parts) const;
    // True for the compound of a moving actor's hulls, whose children are pieces, not shapes of
    // the actor's description.
    static bool IsPieceCompound(const btCollisionShape& shape);

private:
    struct cCooked;
    vPhysXCollisionMesh();
    std::unique_ptr<cCooked> mCooked;
};
