/*
 * Compares the type registry with a hand-written table of the plug-in's serialisable classes. Each
 * row gives a class, its direct parent, whether it can be created by name and what kind of
 * variable table it has; one test walks all rows and looks each class up by name. Row order
 * matters, because the editor shapes fill the end of the table from FIRST_SHAPE on and get one
 * more check. Two shorter tests cover the engine classes that the plug-in derives from and the
 * load task's record, which has no row in the table.
 */
#include "SkerrowModule.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VModule.h"
#include "Vision/VType.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// NONE and HIDDEN are different things: a hidden class still has a variable table that can be
// read, while a class with NONE has a null one.
enum class eTable
{
    NONE,       // no variable table
    OFFERED,    // class flags 0: the editor offers it for placement
    HIDDEN,     // the hide-class flag
};

struct cRecordRow
{
    const char* name;
    // The direct parent only. Longer chains follow from the parents' own rows: cTankAI leads to
    // cAiUnit, then cBaseEntity, cPhysXEntity, cRefTargetEntity and at last the engine's
    // VisBaseEntity_cl.
    const char* parent;
    // False means that the record has no factory. This is separate from being offered:
    // cRandomPosition and cRandomPoint are offered yet cannot be created. cRandomPoint and
    // cEventActivator have shapes, Random_Point and Helper_EventActivator, that can be.
    bool creatable;
    eTable table;
};

// Short names keep each row on one line. NONE is written out, as just two rows use it.
constexpr eTable H = eTable::HIDDEN;
constexpr eTable O = eTable::OFFERED;

// Every serialisable class of the plug-in with its parent, as levels, the editor and the
// type system must see them.
const cRecordRow RECORDS[] = {
    {"cRefTargetEntity", "VisBaseEntity_cl", true, H},
    {"cAutoRotate", "VisBaseEntity_cl", true, H},
    {"cBoneAttachEntity", "VisBaseEntity_cl", true, H},
    {"cCoverHelper", "VisBaseEntity_cl", true, H},
    {"cHeightMap", "VisBaseEntity_cl", true, H},
    {"cTreeGenerator", "VisBaseEntity_cl", true, H},
    {"DestructibleChild_KillEffect", "VisBaseEntity_cl", true, O},
    {"cTrafficNode", "VisBaseEntity_cl", true, H},
    {"cObjectivePosition", "VisBaseEntity_cl", true, H},
    {"cRandomPosition", "VisBaseEntity_cl", false, O},
    {"cDecal", "VisBaseEntity_cl", true, H},
    {"cEventActivator", "VisBaseEntity_cl", false, H},
    {"cMoveCurveEditor", "VisBaseEntity_cl", true, H},
    {"cPhysXEntity", "cRefTargetEntity", true, H},
    {"cAiArea", "cRefTargetEntity", true, H},
    {"cAnimationSequence", "cRefTargetEntity", true, H},
    {"cPathTool", "cRefTargetEntity", true, H},
    {"cSoundEntity", "cRefTargetEntity", true, H},
    {"cBaseEntity", "cPhysXEntity", true, H},
    {"cBullet", "cPhysXEntity", true, H},
    {"cChaff", "cPhysXEntity", true, H},
    {"cBuildingParts", "cPhysXEntity", true, H},
    {"cIndestructibleStatic", "cPhysXEntity", true, H},
    {"cAiUnit", "cBaseEntity", true, H},
    {"cAiCoverPin", "cBaseEntity", true, H},
    {"cAirPlaneOnPath", "cBaseEntity", true, H},
    {"cVornHelper", "cBaseEntity", true, H},
    {"cTree", "cBaseEntity", true, H},
    {"cWireNode", "cBaseEntity", true, H},
    {"cStaticBaseEntity", "cBaseEntity", true, H},
    {"cTargetEntity", "cBaseEntity", true, H},
    {"cStaticCover", "cStaticBaseEntity", true, H},
    {"cArtilleryAI", "cAiUnit", true, H},
    {"cCritterAI", "cAiUnit", true, H},
    {"cHeliAI", "cAiUnit", true, H},
    {"cMachineGunAI", "cAiUnit", true, H},
    {"cTankAI", "cAiUnit", true, H},
    {"cTrainAI", "cAiUnit", true, H},
    {"cMine", "cAiUnit", true, H},
    {"cOilField", "cAiUnit", true, H},
    {"cAiCircleArea", "cAiArea", true, H},
    {"cAiCrossArea", "cAiArea", true, H},
    {"cAiPathAreaNode", "cAiArea", true, H},
    {"cAiRectArea", "cAiArea", true, H},
    {"cCircleRingArea", "cAiArea", true, H},
    {"cQuadRingArea", "cAiArea", true, H},
    {"cSplinePathArea", "cAiArea", true, H},
    {"cStandingArea", "cAiArea", true, H},
    {"cRandomPoint", "cRandomPosition", false, O},
    {"cFXAAPostProcessor", "VPostProcessingBaseComponent", true, eTable::NONE},
    {"cHeatHazePostProcessor", "VPostProcessingBaseComponent", true, eTable::NONE},
    {"cSSAOPostProcessor", "VPostProcessingBaseComponent", true, O},
    {"cMission", "VisTypedEngineObject_cl", true, O},
    // The editor shapes, in registration order, each on its game class.
    {"Area_Circle", "cAiCircleArea", true, O},
    {"Area_PathNode", "cAiPathAreaNode", true, O},
    {"Area_Rect", "cAiRectArea", true, O},
    {"Area_Cross", "cAiCrossArea", true, O},
    {"Area_CircleRing", "cCircleRingArea", true, O},
    {"Area_QuadRing", "cQuadRingArea", true, O},
    {"Area_SplinePath", "cSplinePathArea", true, O},
    {"Cover_Building", "cStaticBaseEntity", true, O},
    {"Cover_Static", "cStaticCover", true, O},
    {"Editor_CoverHelper", "cCoverHelper", true, O},
    {"Unit_AirPlaneOnPath", "cAirPlaneOnPath", true, O},
    {"Unit_Artillery", "cArtilleryAI", true, O},
    {"Unit_Helicopter", "cHeliAI", true, O},
    {"Unit_Infantry", "cMachineGunAI", true, O},
    {"Unit_Critter", "cCritterAI", true, O},
    {"Unit_LandVehicle", "cTankAI", true, O},
    {"Unit_Train", "cTrainAI", true, O},
    {"Unit_Mine", "cMine", true, O},
    {"Unit_OilField", "cOilField", true, O},
    {"Destructible_Static", "cStaticBaseEntity", true, O},
    {"Indestructible_Static", "cIndestructibleStatic", true, O},
    {"Editor_Helper", "cVornHelper", true, O},
    {"Destructible_Dynamic", "cBaseEntity", true, O},
    {"Tree_Dynamic", "cTree", true, O},
    {"Tree_Generator", "cTreeGenerator", true, O},
    {"Editor_RoadTool", "cPathTool", true, O},
    {"Indestructible_Dynamic", "cPhysXEntity", true, O},
    {"Editor_AutoRotate", "cAutoRotate", true, O},
    {"Editor_BoneAttach", "cBoneAttachEntity", true, O},
    {"Editor_TargetEntity", "cTargetEntity", true, O},
    {"Cover_Pin", "cAiCoverPin", true, O},
    {"Animation_Sequence", "cAnimationSequence", true, O},
    {"Sound_Entity", "cSoundEntity", true, O},
    {"Editor_Heightmap", "cHeightMap", true, O},
    {"Editor_MoveOnPathTester", "cMoveCurveEditor", true, O},
    {"Decal", "cDecal", true, O},
    {"Script_Position", "cObjectivePosition", true, O},
    {"Traffic_Node", "cTrafficNode", true, O},
    {"Wire_Node", "cWireNode", true, O},
    {"Random_Point", "cRandomPoint", true, O},
    {"Helper_EventActivator", "cEventActivator", true, O},
};
// Stops the build when a row is added or dropped without this count being changed as well, which
// is also the moment to look at FIRST_SHAPE.
static_assert(std::size(RECORDS) == 94, "the plug-in has 94 serialisable classes");
// Index of Area_Circle, the first shape: 53 game classes fill 0 to 52 and the 41 shapes fill 53 to
// 93. A game class added above the shapes moves this by one; left behind, the description check
// would fall on a class that is not a shape.
constexpr size_t FIRST_SHAPE = 53;

// The default model of a class's table: none for the mission, the display name for SSAO.
const char* ExpectedDefaultModel(const char* name)
{
    // A null result means that the table has no default model at all, which is not the same as
    // having one whose text is empty. The caller tests the two separately.
    if (std::strcmp(name, "cMission") == 0)
        return nullptr;
    if (std::strcmp(name, "cSSAOPostProcessor") == 0)
        return "SAO postprocessing";
    return "";
}
} // namespace

// Each check runs for every row, with the class name in the trace. A missing record, parent or
// table ends the whole test, because the checks after it would read through a null pointer.
TEST(EntityTypeRegistration, EverySerialisableClassHasItsRecordParentFactoryAndTable)
{
    for (size_t i = 0; i < std::size(RECORDS); ++i)
    {
        const cRecordRow& row = RECORDS[i];
        SCOPED_TRACE(row.name);
        const VType* type = VType::FindType(row.name);
        ASSERT_NE(type, nullptr) << "not registered";
        EXPECT_STREQ(type->GetClassName(), row.name);
        ASSERT_NE(type->GetParentType(), nullptr);
        EXPECT_STREQ(type->GetParentType()->GetClassName(), row.parent);
        // The name was compared just above. This compares addresses, so a second record carrying
        // the parent's name would be caught.
        EXPECT_EQ(type->GetParentType(), VType::FindType(row.parent)) << "the parent's registered record";
        EXPECT_EQ(type->GetSchema(), 0);
        // The record must belong to the plug-in's module. EveryClassLeakTest picks out its classes
        // by this same comparison.
        EXPECT_EQ(type->GetModule(), &gSkerrowModule);
        EXPECT_EQ(type->GetFactory() != nullptr, row.creatable);
        if (!row.creatable)
        {
            // Creation by name must answer null for a class without a factory. Classes that have
            // one are not created here, so this test makes no entities.
            EXPECT_EQ(VType::CreateObject(row.name), nullptr);
        }

        const VARIABLE_LIST* table = type->GetVarList();
        if (row.table == eTable::NONE)
        {
            // The two post-processors without a table must give null, and the remaining checks are
            // skipped since they all read the table.
            EXPECT_EQ(table, nullptr);
            continue;
        }
        ASSERT_NE(table, nullptr);
        // Compares the whole flag word, so an offered class must have no flag set and a hidden one
        // no flag besides the hide flag.
        EXPECT_EQ(table->GetClassFlags(), row.table == eTable::HIDDEN ? VCLASS_FLAG_HIDE : 0);
        const char* defaultModel = ExpectedDefaultModel(row.name);
        // Asked first, so the text is compared only where a model is expected. For cMission the
        // expected answer is false and GetDefaultModel is not called.
        EXPECT_EQ(table->HasDefaultModel(), defaultModel != nullptr);
        if (defaultModel)
        {
            EXPECT_STREQ(table->GetDefaultModel(), defaultModel);
        }
        // Only shapes promise a description equal to their name, and they are told apart by their
        // place in RECORDS.
        if (i >= FIRST_SHAPE)
        {
            EXPECT_STREQ(table->GetDescription(), row.name) << "a shape's table is described by its name";
        }
    }
    // This class is offered under its own name without a separate shape. It sits before
    // FIRST_SHAPE, so the loop did not check its description.
    EXPECT_STREQ(VType::FindType("DestructibleChild_KillEffect")->GetVarList()->GetDescription(),
                 "DestructibleChild_KillEffect");
}

TEST(EntityTypeRegistration, EngineParentsAreTheEnginesOwnRecords)
{
    // These are the three engine classes named as parents in RECORDS. Their records must come from
    // the engine's module, so the plug-in may not register copies of them.
    for (const char* engineClass : {"VisBaseEntity_cl", "VPostProcessingBaseComponent", "VisTypedEngineObject_cl"})
    {
        SCOPED_TRACE(engineClass);
        const VType* type = VType::FindType(engineClass);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetModule(), &VModule::GetEngineModule());
    }
    // Follows the chain past the direct parent: RECORDS ties cMission only to
    // VisTypedEngineObject_cl, and VTypedObject lies further up.
    EXPECT_TRUE(VType::FindType("cMission")->IsDerivedFrom(VType::FindType("VTypedObject")));
    // The mission is an engine object but not an entity, so code that selects types by
    // VisBaseEntity_cl passes over it.
    EXPECT_FALSE(VType::FindType("cMission")->IsDerivedFrom(VType::FindType("VisBaseEntity_cl")));
    // VPostProcessingBaseComponent stands between the two, so this also proves the link between
    // two engine records.
    EXPECT_TRUE(VType::FindType("cSSAOPostProcessor")->IsDerivedFrom(VType::FindType("VisTypedEngineObject_cl")));
}

TEST(EntityTypeRegistration, BackgroundLoadTaskRecordNamesThePluginsModule)
{
    // Looked up by name alone, so the test needs no header of the task.
    const VType* type = VType::FindType("cZipLoadTask");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetModule(), &gSkerrowModule);
    ASSERT_NE(type->GetParentType(), nullptr);
    EXPECT_STREQ(type->GetParentType()->GetClassName(), "VThreadedTask");
}
