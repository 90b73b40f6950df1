#pragma once
#include <cstddef>
#include <vector>

class VArchive;
class VisBaseEntity_cl;

// Whole entities saved inside another entity's record (the objects an editor entity made and
// owns), and the scene loader's side of reading them.
//
// An entity is written as its class name, model file name, scaling, world position and
// rotation (nine floats, rows), then a u32 byte count and the entity's own Serialize output.
// An empty class name is no entity.
class VSceneRecord
{
public:
    static constexpr size_t MAX_ENTITY_BYTES = 1u << 20;

    static void WriteEntity(VArchive& archive, const VisBaseEntity_cl* entity);
    // Creates the entity by class name and reads it. Null with the archive untouched for no
    // entity; null with the archive in error for a class that is not a registered entity, a
    // placement that is not finite, or a record its Serialize refused or did not read whole.
    // While a scene loads, the scene takes the entity (it is initialised with the scene's
    // own); otherwise it is initialised at once, as a scene would.
    static VisBaseEntity_cl* ReadEntity(VArchive& archive);

    // The scene loader collects the entities records create while it reads them.
    static void BeginCollecting(std::vector<VisBaseEntity_cl*>* created);
    static void EndCollecting();
};
