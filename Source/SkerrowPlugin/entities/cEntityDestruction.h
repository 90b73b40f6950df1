#pragma once
#include <cstdint>

class VisVector_cl;
class cBaseEntity;
class cBaseEntityClass;
class cBuildingParts;
class cDelayedDieEffectComponent;
class cDestructionSettings;
class cPhysXEntity;
class cEntityHandle;
struct ZipLoadRequest;

// The death and destruction work of a base entity: picking the destruction block, making
// the building parts, queueing die effects, the destroy sound, the wreck (fix) model, and
// the delayed and chained kills. The entity's own operations hand over to it.
class cEntityDestruction
{
public:
    // Background-load kinds this work asks for and answers.
    static constexpr int KIND_PARTS_MODEL = 1;
    static constexpr int KIND_PERSISTENT_PART = 2;
    static constexpr int KIND_MATERIALS = 4;
    static constexpr int KIND_PARTS_EFFECT = 5;
    static constexpr int KIND_DIE_EFFECT = 6;
    static constexpr int KIND_COOKED_SHAPES = 8;
    static constexpr int KIND_FIX_MODEL = 9;

    static void Destroy(cBaseEntity& entity);
    static void LoadFixModel(cBaseEntity& entity);
    static void PrepareFixAndPartsModels(cBaseEntity& entity);
    static void OnEntityEvent(cBaseEntity& entity, const ZipLoadRequest& request);
    static void RequestDelayedKill(cBaseEntity& entity, float delaySeconds);
    static void SetChainExplosion(cBaseEntity& entity, cBaseEntity* const* targets, int count, float speed,
                                  float randomSpeedRatio);
    static cBuildingParts* GetBuildingPartsEntity(const cBaseEntity& entity);
    static cDelayedDieEffectComponent* GetDelayedDieEffect(const cBaseEntity& entity);

    // The block a destroy mode and the last weapon pick; null for "none".
    [[nodiscard]] static const cDestructionSettings* ChooseBlock(const cBaseEntityClass& configuration,
                                                                 int destroyMode, int lastWeaponType);
    // The parts generator's seed for a building at that position: the low 32 bits of the
    // integer part (toward zero) of x + 34103 y + 65498 z, summed in extended precision.
    [[nodiscard]] static uint32_t ComputeBuildingPartsSeed(const VisVector_cl& position);
    // The entity's box in world space: its model's box turned, scaled and placed.
    static void GetWorldBoundingBox(const cPhysXEntity& entity, VisVector_cl& boxMin, VisVector_cl& boxMax);

private:
    static void SetUpBuildingParts(cBuildingParts& parts, cBaseEntity& entity, const cBaseEntityClass& configuration,
                                   const cDestructionSettings& block, const char* partsModel);
    static cDelayedDieEffectComponent* GetOrCreateDelayedDieEffect(cBaseEntity& entity);
    static void QueueDieEffects(cBaseEntity& entity, const cDestructionSettings& block);
    // ---- The direction a script gives the entity's destruction, in place of the hit's.
public:
    static void SetDestroyDirection(cBaseEntity& entity, const VisVector_cl& direction);
    static const VisVector_cl& GetDestroyDirection(const cBaseEntity& entity);
};
