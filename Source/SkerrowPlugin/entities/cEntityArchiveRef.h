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
class cEntityArchiveRef
{
public:
    static constexpr int32_t NONE = -1;
    static constexpr size_t SAVED_BYTES = 4;

    cEntityArchiveRef() = default;

    static void Write(VArchive& archive, const VisBaseEntity_cl* entity);
    // False (and the archive in error) for a truncated record or an index below NONE.
    [[nodiscard]] bool Read(VArchive& archive);

    bool IsNone() const { return mEntityIndex == NONE; }
    int32_t GetEntityIndex() const { return mEntityIndex; }
    // The entity when it exists and is of the type (or derived from it); null otherwise.
    VisBaseEntity_cl* Resolve(const VType* type) const;

private:
    int32_t mEntityIndex = NONE;
};
