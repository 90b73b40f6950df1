#pragma once
#include <cstddef>
#include <cstdint>

class VArchive;
class VType;
class VisBaseEntity_cl;

// A reference to another entity inside an entity's saved record. The archive keeps no
// table of objects, so a reference is the entity's place in the engine's entity list
// (creation order, the order a scene is written and read in), -1 for none. A record may
// name an entity that is read after it, so references are resolved once the scene exists.
// A tree a forest planted is named by its forest's place and its own place in the forest's
// saved order, packed below -1: a load makes planted trees in that order, after the scene's
// own entities, whatever the list held when they were planted.
class cEntityArchiveRef
{
public:
    static constexpr int32_t NONE = -1;
    static constexpr size_t SAVED_BYTES = 4;
    static constexpr int32_t PLANTED_PLACES = 1 << 20;   // places a forest's trees may take
    static constexpr int32_t MAX_FOREST_INDEX = 2046;    // the packed value stays an int32

    cEntityArchiveRef() = default;

    static void Write(VArchive& archive, const VisBaseEntity_cl* entity);
    // False (and the archive in error) for a truncated record.
    [[nodiscard]] bool Read(VArchive& archive);

    bool IsNone() const { return mEntityIndex == NONE; }
    int32_t GetEntityIndex() const { return mEntityIndex; }
    // The entity when it exists and is of the type (or derived from it); null otherwise.
    VisBaseEntity_cl* Resolve(const VType* type) const;

private:
    int32_t mEntityIndex = NONE;
};
