/*
 * Turns the shape lists of one parsed JSON entry into VModelShape values, one list for physics and
 * one for collision. Read walks the two lists in turn and gives each its own fault record and
 * cListReader, which checks the list, then each shape, and stops at the first problem. A list is
 * taken whole or not at all: one bad shape leaves that list empty and adds one fault, while the
 * other list is still read. An absent list is simply empty and raises no fault.
 */
#include "Vision/VModelShapeReader.h"

#include "Vision/VJsonFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>

namespace
{
// Indexed by VModelShapeList_e, so the order must match: 0 is the physics list, 1 the collision
// list.
constexpr const char* LIST_FIELDS[VMODEL_SHAPES_COUNT] = {"physicsShapes", "collisionShapes"};
// Shapes are centimetres in a model a few hundred metres across at most.
constexpr double MAX_COORDINATE = 1.0e5;
constexpr double MAX_MASS_SHARE = 1.0e6;

struct cShapeKind
{
    const char* mName;
    VModelShape::eKind mKind;
};
// Names are compared exactly, so "Box" is refused. A new kind needs a row here, a case in the
// switch of ReadShape and a new wording of the "kind" problem text.
constexpr cShapeKind SHAPE_KINDS[] = {{"box", VModelShape::eKind::Box},
                                      {"sphere", VModelShape::eKind::Sphere},
                                      {"capsule", VModelShape::eKind::Capsule},
                                      {"convex", VModelShape::eKind::Convex}};

// Reads one list and keeps a reference to the caller's fault, which must outlive the reader. The
// fault is written only on failure, and every failure path goes through Fail.
class cListReader
{
public:
    explicit cListReader(VModelShapeReader::cFault& fault) : mFault(fault) {}

    bool ReadList(const nlohmann::json& list, std::vector<VModelShape>& shapes)
    {
        if (!list.is_array())
            return Fail(-1, "", "is not a list");
        // A list that is present but empty is a fault, unlike one that is left out.
        if (list.empty())
            return Fail(-1, "", "holds no shape");
        // The problem texts spell out their limits, here and for hull points and material names,
        // so changing a constant means changing its text too.
        if (list.size() > static_cast<size_t>(VModelShapeReader::MAX_SHAPES))
            return Fail(-1, "", "holds more than 256 shapes");
        for (size_t index = 0; index < list.size(); ++index)
        {
            // A fresh shape each round keeps the defaults of optional fields from leaking between
            // shapes, and a half-read one is dropped on failure.
            VModelShape shape;
            if (!ReadShape(static_cast<int>(index), list[index], shape))
                return false;
            shapes.push_back(std::move(shape));
        }
        return true;
    }

private:
    // Returns false so that callers can fail in one statement. Index 3 with "radius" gives
    // "[3].radius", index 3 with an empty field gives "[3]", and index -1 names the list itself
    // with an empty string.
    bool Fail(int index, const char* field, const char* problem)
    {
        char name[64];
        if (index < 0)
            snprintf(name, sizeof(name), "%s", field);
        else
            snprintf(name, sizeof(name), "[%d]%s%s", index, field[0] ? "." : "", field);
        mFault.mField = name;
        mFault.mProblem = problem;
        return false;
    }

    // A size: present, a number, finite, above zero and within the world.
    bool ReadSize(int index, const nlohmann::json& shape, const char* field, float& out)
    {
        // The order matters: operator[] on a const JSON object requires the key to exist, so
        // contains is asked first here and for the other fields.
        if (!shape.contains(field) || !shape[field].is_number())
            return Fail(index, field, "is missing or not a number");
        const double value = shape[field].get<double>();
        if (!std::isfinite(value) || value <= 0.0 || value > MAX_COORDINATE)
            return Fail(index, field, "is not a positive size within range");
        out = static_cast<float>(value);
        return true;
    }

    // Checks kind first, since it decides which size fields are required; fields belonging to
    // another kind are not looked at. Position, rotation, massShare and material may be left out.
    bool ReadShape(int index, const nlohmann::json& shape, VModelShape& out)
    {
        if (!shape.is_object())
            return Fail(index, "", "is not an object");
        if (!shape.contains("kind") || !shape["kind"].is_string())
            return Fail(index, "kind", "is missing or not text");
        const std::string kind = shape["kind"].get<std::string>();
        const cShapeKind* known = nullptr;
        for (const cShapeKind& candidate : SHAPE_KINDS)
            if (kind == candidate.mName)
                known = &candidate;
        if (!known)
            return Fail(index, "kind", "is not box, sphere, capsule or convex");
        out.mKind = known->mKind;

        float position[3] = {};
        if (shape.contains("position") && !VJsonFile::ReadNumbers(shape["position"], 3, MAX_COORDINATE, position))
            return Fail(index, "position", "is not three finite coordinates within range");
        out.mPosition = VisVector_cl(position[0], position[1], position[2]);
        if (shape.contains("rotation"))
        {
            float rotation[4] = {};
            if (!VJsonFile::ReadNumbers(shape["rotation"], 4, 2.0, rotation))
                return Fail(index, "rotation", "is not a quaternion of four finite numbers");
            const float length = std::sqrt(rotation[0] * rotation[0] + rotation[1] * rotation[1] +
                                           rotation[2] * rotation[2] + rotation[3] * rotation[3]);
            // Allows for rounded decimals, then normalises. 0.71, 0, 0, 0.71 has length about
            // 1.004 and passes, becoming about 0.7071 in both places; 0.7, 0, 0, 0.7 has length
            // about 0.98995 and is refused. An all-zero rotation fails here too, so the division
            // below never meets a zero length.
            if (std::fabs(length - 1.0f) > 0.01f)
                return Fail(index, "rotation", "is not a unit quaternion");
            out.mRotation = VisQuaternion_cl(rotation[0] / length, rotation[1] / length, rotation[2] / length,
                                             rotation[3] / length);
        }

        switch (out.mKind)
        {
        case VModelShape::eKind::Box:
        {
            float half[3] = {};
            if (!shape.contains("halfExtents") || !VJsonFile::ReadNumbers(shape["halfExtents"], 3, MAX_COORDINATE, half))
                return Fail(index, "halfExtents", "is not three finite numbers within range");
            // Written as a negated "greater than" so that a NaN would fail as well.
            if (!(half[0] > 0.0f && half[1] > 0.0f && half[2] > 0.0f))
                return Fail(index, "halfExtents", "is not positive on every axis");
            out.mHalfExtents = VisVector_cl(half[0], half[1], half[2]);
            break;
        }
        case VModelShape::eKind::Sphere:
            if (!ReadSize(index, shape, "radius", out.mRadius))
                return false;
            break;
        case VModelShape::eKind::Capsule:
            if (!ReadSize(index, shape, "radius", out.mRadius) || !ReadSize(index, shape, "height", out.mHeight))
                return false;
            break;
        case VModelShape::eKind::Convex:
        {
            if (!shape.contains("points") || !shape["points"].is_array())
                return Fail(index, "points", "is missing or not a list");
            const nlohmann::json& points = shape["points"];
            if (points.size() < static_cast<size_t>(VModelShapeReader::MIN_HULL_POINTS))
                return Fail(index, "points", "holds fewer than 4 points");
            if (points.size() > static_cast<size_t>(VModelShapeReader::MAX_HULL_POINTS))
                return Fail(index, "points", "holds more than 1024 points");
            for (const nlohmann::json& point : points)
            {
                float xyz[3] = {};
                if (!VJsonFile::ReadNumbers(point, 3, MAX_COORDINATE, xyz))
                    return Fail(index, "points", "holds a point that is not three finite coordinates within range");
                out.mPoints.emplace_back(xyz[0], xyz[1], xyz[2]);
            }
            break;
        }
        }

        if (shape.contains("massShare"))
        {
            const nlohmann::json& share = shape["massShare"];
            // Anything but a number becomes -1 and so fails the range test below with the same
            // message.
            const double value = share.is_number() ? share.get<double>() : -1.0;
            if (!std::isfinite(value) || value <= 0.0 || value > MAX_MASS_SHARE)
                return Fail(index, "massShare", "is not a positive number within range");
            out.mMassShare = static_cast<float>(value);
        }
        // Set here because the struct's own name starts empty; a list that names no material must
        // give "default".
        out.mMaterial = "default";
        if (shape.contains("material"))
        {
            const nlohmann::json& material = shape["material"];
            // A value that is not text becomes an empty name, which the length test refuses.
            const std::string name = material.is_string() ? material.get<std::string>() : std::string();
            bool clean = !name.empty() && name.size() <= static_cast<size_t>(VModelShapeReader::MAX_MATERIAL_CHARS);
            // The cast keeps bytes from 0x80 up from turning negative where char is signed.
            // Refusing control characters also rules out an embedded zero, so c_str() below
            // carries the whole name.
            for (char c : name)
                clean = clean && static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
            if (!clean)
                return Fail(index, "material", "is not a name of 1 to 31 printable characters");
            out.mMaterial = name.c_str();
        }
        return true;
    }

    VModelShapeReader::cFault& mFault;
};
}

// Both lists are replaced, but faults are appended to what the caller already holds, at most one
// per list.
void VModelShapeReader::Read(const nlohmann::json& entry, std::vector<VModelShape> (&lists)[VMODEL_SHAPES_COUNT],
                             std::vector<cFault>& faults)
{
    for (int list = 0; list < VMODEL_SHAPES_COUNT; ++list)
    {
        lists[list].clear();
        if (!entry.is_object() || !entry.contains(LIST_FIELDS[list]))
            continue;
        cFault fault;
        fault.mList = LIST_FIELDS[list];
        cListReader reader(fault);
        if (!reader.ReadList(entry[LIST_FIELDS[list]], lists[list]))
        {
            // Shapes before the bad one were already added: if the third fails, two are in the
            // list and must go.
            lists[list].clear();
            faults.push_back(std::move(fault));
        }
    }
}

// An index outside the lists gives an empty string rather than reading past the table.
const char* VModelShapeReader::GetListField(int list)
{
    return list >= 0 && list < VMODEL_SHAPES_COUNT ? LIST_FIELDS[list] : "";
}
