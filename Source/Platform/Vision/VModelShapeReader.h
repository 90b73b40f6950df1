#pragma once
#include <nlohmann/json_fwd.hpp>

#include <string>
#include <vector>

#include "Vision/VModelShape.h"

// Reads the shape lists of one model-table entry: "physicsShapes" (the physics
// description) and "collisionShapes" (the collision model). A list is taken whole or not
// at all: a broken one is dropped with its fault and the model keeps its box.
// Each shape: {"kind": "box" | "sphere" | "capsule" | "convex", "position": [x, y, z],
// "rotation": [x, y, z, w], "halfExtents": [x, y, z] (box), "radius" (sphere, capsule),
// "height" (capsule, straight part along its z), "points": [[x, y, z], ...] (convex),
// "massShare", "material"}; position, rotation, share (1) and material are optional.
class VModelShapeReader
{
public:
    static constexpr int MAX_SHAPES = 256;
    static constexpr int MIN_HULL_POINTS = 4;
    static constexpr int MAX_HULL_POINTS = 1024;
    static constexpr int MAX_MATERIAL_CHARS = 31;

    struct cFault
    {
        const char* mList = "";      // the entry's field of the list
        std::string mField;          // within the list, with the shape's index
        std::string mProblem;
    };

    // Fills `lists` with the entry's valid lists; one fault per refused list.
    static void Read(const nlohmann::json& entry, std::vector<VModelShape> (&lists)[VMODEL_SHAPES_COUNT],
                     std::vector<cFault>& faults);
    static const char* GetListField(int list);   // "" outside the lists
};
