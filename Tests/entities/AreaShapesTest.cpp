/*
 * Checks the shapes the editor can place (areas, cover helper and pin, road tool, link nodes)
 * against the game classes behind them. ShapeCases ties a shape's name to its game class, to the
 * class whose variable list comes first and to the rows that follow; two tests walk that table,
 * one over the type records and lists, the other creating an entity by name. The last two tests
 * set the values an entity gets from the editor's defaults against those a plain constructor
 * leaves. The rows are ordered, so a variable added to or moved in a game list must change here in
 * the same place.
 */
#include "ai/nav/cAiArea.h"

#include "SkerrowModule.h"
#include "entities/StaticEntityTestSupport.h"
#include "entities/VariableTableTestSupport.h"
#include "ai/nav/cAiCircleArea.h"
#include "ai/nav/cAiCoverPin.h"
#include "ai/nav/cAiCrossArea.h"
#include "ai/nav/cAiPathAreaNode.h"
#include "ai/nav/cAiRectArea.h"
#include "ai/nav/cCircleRingArea.h"
#include "ai/nav/cCoverHelper.h"
#include "ai/nav/cQuadRingArea.h"
#include "ai/nav/cSplinePathArea.h"
#include "ai/nav/cStandingArea.h"
#include "ai/nav/cTrafficNode.h"
#include "entities/cBaseEntity.h"
#include "entities/cPathTool.h"
#include "entities/cRefTargetEntity.h"
#include "render/cWireNode.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VType.h"
#include "Vision/VisVariable_cl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Shared by the six neighbour rows of the cover helper. The Hungarian text tells the level
// designer that the two points get connected and that both must have the same parent. It is
// expected data, so its spelling must stay as it is.
const char* const NEIGHBOUR_HELP =
    "Allitsd be valami ertelmesre es a rendszer osszekoti ellel a ket pontot (mindkettonek uaz kell legyen a "
    "parentje, nyilvan)";

// Every area's list after the reference target's.
const std::vector<cVarRow> AREA_VARS = {
    {"mFollowTerrain", VVK_BOOL, "TRUE", "FollowTerrain", nullptr},
    {"mHeightTreshold", VVK_FLOAT, "10", "HeightTreshold", nullptr},
    {"mDebugDisplayColor", VVK_COLOR, "0,0,0,255", "DebugDisplayColor", nullptr},
    {"mDebugText", VVK_VSTRING, "", "DebugText", nullptr},
    {"mDisplayDebugText", VVK_BOOL, "TRUE", "DisplayDebugText", nullptr},
    {"mDebugDisplay", VVK_BOOL, "TRUE", "DebugDisplay", nullptr},
    {"mIgnoreRandom", VVK_BOOL, "FALSE", "mIgnoreRandom", nullptr},
    {"mAreaLandingBehavior", VVK_ENUM, "None", "AreaLandingBehavior",
     "None,Reload_Weapon,Restore_Hp,Reload_Weapon_Restore_Hp"},
    {"mAreaFunc", VVK_ENUM, "None", "Functionality", "None,LOD,RVO,Action,AUTOCOVER,BurningMan"},
    {"mCoverObjectKeys", VVK_VSTRING, "", "Cover object keys", nullptr},
};

// Puts the ten common area rows first and the shape's own after them, the order in which the list
// is compared. The circle, with one variable of its own, gets 11 rows. The common table is copied,
// so it stays unchanged for the next shape.
std::vector<cVarRow> AreaPlus(std::vector<cVarRow> own)
{
    std::vector<cVarRow> all = AREA_VARS;
    all.insert(all.end(), own.begin(), own.end());
    return all;
}

// What one placeable shape must look like: its type record sits directly under mGameClass, and its
// variable list is the list of mListBase followed by mOwn.
struct cShapeCase
{
    const char* mShape;
    // Plays two parts: it is the parent type of the shape's record, and it carries the same
    // variable list itself, hidden from the editor.
    VType* mGameClass;
    VType* mListBase;                   // the class whose whole list comes first
    std::vector<cVarRow> mOwn;     // then these, in order
};

// Builds the table anew on each call, so the type ids are asked for while a test runs and not
// during static initialisation.
std::vector<cShapeCase> ShapeCases()
{
    // Three different list bases occur. The areas start from the reference target and not from
    // cAiArea, so the ten area rows are part of mOwn and get the full row check, where base
    // variables are compared by name only.
    VType* refTarget = cRefTargetEntity::GetClassTypeId();
    VType* engine = VisBaseEntity_cl::GetClassTypeId();
    VType* baseEntity = cBaseEntity::GetClassTypeId();
    // The traffic node and the wire node list the same two variables, an id and a comma-separated
    // list of links, but after different bases: the engine entity for one, cBaseEntity for the
    // other.
    const std::vector<cVarRow> nodeVars = {
        {"mID", VVK_UINT, "0", "Egyedi azonosito.", nullptr},
        {"mLinkList", VVK_VSTRING, "", "A kapcsolatok listaja vesszovel elvalasztva.", nullptr}};
    // Defaults are kept as the text in the list, with its spelling: the circle's radius is "1.0f"
    // and the path node's "1.0", though both give 1 once applied. The cover pin has no rows of its
    // own, so its list must end where the base list ends.
    return {
        {"Area_Circle", cAiCircleArea::GetClassTypeId(), refTarget,
         AreaPlus({{"mRadius", VVK_FLOAT, "1.0f", "mRadius", nullptr}})},
        {"Area_PathNode", cAiPathAreaNode::GetClassTypeId(), refTarget,
         AreaPlus({{"mLoop", VVK_BOOL, "FALSE", "Loop", nullptr}, {"mRadius", VVK_FLOAT, "1.0", "mRadius", nullptr}})},
        {"Area_Rect", cAiRectArea::GetClassTypeId(), refTarget,
         AreaPlus({{"mLength", VVK_FLOAT, "1.0f", "mLength", nullptr},
                   {"mWidth", VVK_FLOAT, "1.0f", "mWidth", nullptr}})},
        {"Area_Cross", cAiCrossArea::GetClassTypeId(), refTarget,
         AreaPlus({{"mLength", VVK_FLOAT, "1.0f", "mLength", nullptr},
                   {"mWidth", VVK_FLOAT, "1.0f", "mWidth", nullptr},
                   {"mLength2", VVK_FLOAT, "1.0f", "mLength2", nullptr},
                   {"mWidth2", VVK_FLOAT, "1.0f", "mWidth2", nullptr}})},
        {"Area_CircleRing", cCircleRingArea::GetClassTypeId(), refTarget,
         AreaPlus({{"mRadiusOuter", VVK_FLOAT, "2.0f", "mRadius", nullptr},
                   {"mRadiusInner", VVK_FLOAT, "1.0f", "mRadius", nullptr}})},
        {"Area_QuadRing", cQuadRingArea::GetClassTypeId(), refTarget,
         AreaPlus({{"mRingWidth", VVK_FLOAT, "1.0f", "mRingWidth", nullptr},
                   {"mLength", VVK_FLOAT, "1.0f", "mLength", nullptr},
                   {"mWidth", VVK_FLOAT, "1.0f", "mWidth", nullptr}})},
        {"Area_SplinePath", cSplinePathArea::GetClassTypeId(), refTarget,
         AreaPlus({{"mPathKey", VVK_VSTRING, "", "A path-nak az object key-je", nullptr},
                   {"mLoop", VVK_BOOL, "FALSE", "Loop", nullptr},
                   {"mWidth", VVK_FLOAT, "10.0", "A path szelessege", nullptr}})},
        {"Editor_CoverHelper", cCoverHelper::GetClassTypeId(), engine,
         {{"mIndex", VVK_INT, "-1", "Ne piszkalj hozza, koszi.", nullptr},
          {"mEntry", VVK_BOOL, "FALSE", "Ha TRUE akkor a node belepesi pontkent (is) szolgal.", nullptr},
          {"mShoot", VVK_BOOL, "FALSE", "Ha TRUE akkor a node-bol lehet loni (is)", nullptr},
          {"mFlee", VVK_BOOL, "FALSE", "Ha TRUE akkor a node felhasznalhato menekulesi pontkent (is).", nullptr},
          {"mAllowCivilians", VVK_BOOL, "FALSE", "Ha TRUE akkor a node felhasznalhato a civilek szamara.", nullptr},
          {"mArmor", VVK_FLOAT, "0", "A node armor erteke.", nullptr},
          {"mNeighbour1", VVK_INT, "-1", NEIGHBOUR_HELP, nullptr},
          {"mNeighbour2", VVK_INT, "-1", NEIGHBOUR_HELP, nullptr},
          {"mNeighbour3", VVK_INT, "-1", NEIGHBOUR_HELP, nullptr},
          {"mNeighbour4", VVK_INT, "-1", NEIGHBOUR_HELP, nullptr},
          {"mNeighbour5", VVK_INT, "-1", NEIGHBOUR_HELP, nullptr},
          {"mNeighbour6", VVK_INT, "-1", NEIGHBOUR_HELP, nullptr}}},
        {"Editor_RoadTool", cPathTool::GetClassTypeId(), refTarget,
         {{"mPathKey", VVK_VSTRING, "", "A felhasznalando path EntityKey-je", nullptr},
          {"mModelSet", VVK_ENUM, "None", "mModelSet", "None,Railroad,Road"},
          {"mError", VVK_FLOAT, "1.0", "mError", nullptr},
          {"mRecalculate", VVK_BOOL, "FALSE", "mRecalculate", nullptr}}},
        {"Cover_Pin", cAiCoverPin::GetClassTypeId(), baseEntity, {}},
        {"Traffic_Node", cTrafficNode::GetClassTypeId(), engine, nodeVars},
        {"Wire_Node", cWireNode::GetClassTypeId(), baseEntity, nodeVars},
    };
}

// Used by the tests that create entities by shape name. It needs a name other than AreaShapes,
// because GoogleTest does not allow TEST and TEST_F in one suite.
class AreaShapesFixture : public StaticEntityFixture
{
protected:
    AreaShapesFixture() : StaticEntityFixture("") {}
};
}

TEST(AreaShapes, EachShapeListsItsBaseChainThenItsOwnVariablesAsTheEditorOffersThem)
{
    for (const cShapeCase& shape : ShapeCases())
    {
        SCOPED_TRACE(shape.mShape);
        // The lookup goes by the name the editor uses, so a shape that was not registered shows up
        // here as null. An ASSERT ends the whole test, so the shapes after a failing one are not
        // looked at.
        const VType* type = VType::FindType(shape.mShape);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->GetParentType(), shape.mGameClass);
        EXPECT_EQ(type->GetSchema(), 0);
        EXPECT_EQ(type->GetModule(), &gSkerrowModule);
        const VARIABLE_LIST* list = type->GetVarList();
        const VARIABLE_LIST* baseList = shape.mListBase->GetVarList();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(baseList, nullptr);
        EXPECT_STREQ(list->GetDescription(), shape.mShape);
        EXPECT_EQ(list->GetClassFlags(), 0);
        EXPECT_STREQ(list->GetDefaultModel(), "");

        // The shape's own rows begin at the index equal to the base list's length: with a base of
        // n variables, the circle's 11 rows stand at n to n + 10.
        ExpectVariableRows(*list, baseList->GetCount(), shape.mOwn);
        for (int i = 0; i < baseList->GetCount(); ++i)
            EXPECT_STREQ(list->GetAt(i)->GetName(), baseList->GetAt(i)->GetName()) << "base variable " << i;

        // The game class offers the same list, hidden from placement.
        const VARIABLE_LIST* gameList = shape.mGameClass->GetVarList();
        ASSERT_NE(gameList, nullptr);
        EXPECT_TRUE(gameList->IsClassHidden());
        // The lengths must agree before the loop below, which runs to the length of one list while
        // indexing both.
        ASSERT_EQ(gameList->GetCount(), list->GetCount());
        for (int i = 0; i < list->GetCount(); ++i)
            EXPECT_STREQ(gameList->GetAt(i)->GetName(), list->GetAt(i)->GetName());
    }
}

// Covers the game classes themselves, including cAiArea and cStandingArea, which have no entry in
// the shape table. Each must be found by its own name, have the expected direct parent and be
// hidden, so that the editor offers the shape and not the class behind it.
TEST(AreaShapes, GameClassesAreSerialisableHiddenRecordsUnderTheirParents)
{
    struct cRecord
    {
        VType* mType;
        VType* mParent;
    };
    const cRecord records[] = {
        {cAiArea::GetClassTypeId(), cRefTargetEntity::GetClassTypeId()},
        {cAiCircleArea::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cAiCrossArea::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cAiPathAreaNode::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cAiRectArea::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cCircleRingArea::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cQuadRingArea::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cSplinePathArea::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cStandingArea::GetClassTypeId(), cAiArea::GetClassTypeId()},
        {cCoverHelper::GetClassTypeId(), VisBaseEntity_cl::GetClassTypeId()},
        {cTrafficNode::GetClassTypeId(), VisBaseEntity_cl::GetClassTypeId()},
        {cPathTool::GetClassTypeId(), cRefTargetEntity::GetClassTypeId()},
        {cWireNode::GetClassTypeId(), cBaseEntity::GetClassTypeId()},
        {cAiCoverPin::GetClassTypeId(), cBaseEntity::GetClassTypeId()},
    };
    for (const cRecord& record : records)
    {
        SCOPED_TRACE(record.mType->GetClassName());
        EXPECT_TRUE(record.mType->IsRegistered());
        // Looking up the type's own name must lead back to the very same record; another record
        // answering to that name would fail here.
        EXPECT_EQ(VType::FindType(record.mType->GetClassName()), record.mType);
        EXPECT_EQ(record.mType->GetParentType(), record.mParent);
        EXPECT_EQ(record.mType->GetSchema(), 0);
        EXPECT_EQ(record.mType->GetModule(), &gSkerrowModule);
        // Without a factory the record could describe the class but not build an object of it.
        EXPECT_NE(record.mType->GetFactory(), nullptr);
        EXPECT_TRUE(record.mType->IsClassHidden());
    }
    // The standing area and the area base have no shape but lists of their own.
    ASSERT_NE(cStandingArea::GetClassTypeId()->GetVarList(), nullptr);
    // The standing area adds no variable to the area list, and the area list is ten longer than
    // the reference target's. The cast keeps the sum signed, like GetCount in the loops above.
    EXPECT_EQ(cStandingArea::GetClassTypeId()->GetVarList()->GetCount(),
              cAiArea::GetClassTypeId()->GetVarList()->GetCount());
    EXPECT_EQ(cAiArea::GetClassTypeId()->GetVarList()->GetCount(),
              cRefTargetEntity::GetClassTypeId()->GetVarList()->GetCount() + static_cast<int>(AREA_VARS.size()));
}

TEST_F(AreaShapesFixture, EachShapeCreatedByNameIsItsGameClassUnderTheShapeRecord)
{
    for (const cShapeCase& shape : ShapeCases())
    {
        SCOPED_TRACE(shape.mShape);
        VisBaseEntity_cl* entity = Vision::Game().CreateEntity(shape.mShape, VisVector_cl(0.0f, 0.0f, 0.0f));
        ASSERT_NE(entity, nullptr);
        // Handed to the fixture's list only after the null check, so this test adds no null entry.
        mEntities.push_back(entity);
        // The entity reports the shape's record as its type, not the game class's. IsOfType still
        // accepts the game class and the list base, since both are ancestors of that record.
        EXPECT_EQ(entity->GetTypeId(), VType::FindType(shape.mShape));
        EXPECT_TRUE(entity->IsOfType(shape.mGameClass));
        EXPECT_TRUE(entity->IsOfType(shape.mListBase));
    }
}

TEST_F(AreaShapesFixture, PlacedShapesStartWithTheEditorDefaults)
{
    auto* circle = Create<cAiCircleArea>("Area_Circle");
    auto* pathNode = Create<cAiPathAreaNode>("Area_PathNode");
    auto* spline = Create<cSplinePathArea>("Area_SplinePath");
    auto* helper = Create<cCoverHelper>("Editor_CoverHelper");
    auto* traffic = Create<cTrafficNode>("Traffic_Node");
    auto* wire = Create<cWireNode>("Wire_Node");
    auto* road = Create<cPathTool>("Editor_RoadTool");
    // Creation alone is not enough here: the default texts of the variable lists take effect
    // through ApplyVariableDefaults. Without this loop the spline's width would still be the
    // constructor's 1 and not 10, and the debug display would be 0 and not 1.
    for (VisBaseEntity_cl* entity : mEntities)
        ASSERT_TRUE(entity && entity->ApplyVariableDefaults());

    EXPECT_FLOAT_EQ(circle->mRadius, 1.0f);
    EXPECT_EQ(circle->mAreaFunc, AreaFunc_None);
    EXPECT_EQ(circle->mAreaLandingBehavior, AreaLanding_None);
    EXPECT_EQ(circle->mFollowTerrain, 1);
    EXPECT_FLOAT_EQ(circle->mHeightTreshold, 10.0f);
    EXPECT_EQ(circle->mDebugDisplay, 1);
    // The default text "0,0,0,255" becomes opaque black, while a merely constructed area has 0 in
    // all four channels.
    EXPECT_EQ(circle->mDebugDisplayColor, VColorRef(0, 0, 0, 255));
    EXPECT_FLOAT_EQ(pathNode->mRadius, 1.0f);
    EXPECT_EQ(pathNode->mLoop, 0);
    EXPECT_FLOAT_EQ(spline->mWidth, 10.0f);
    EXPECT_EQ(helper->mIndex, -1);
    for (int neighbour : {helper->mNeighbour1, helper->mNeighbour2, helper->mNeighbour3, helper->mNeighbour4,
                          helper->mNeighbour5, helper->mNeighbour6})
        EXPECT_EQ(neighbour, -1);
    EXPECT_EQ(traffic->mID, 0u);
    EXPECT_TRUE(traffic->mLinkList.IsEmpty());
    EXPECT_EQ(wire->mID, 0u);
    EXPECT_TRUE(wire->mLinkList.IsEmpty());
    EXPECT_EQ(road->mModelSet, cPathTool::MODEL_SET_NONE);
    EXPECT_FLOAT_EQ(road->mError, 1.0f);
    // The class name is that of the shape, not of the game class cWireNode, while the settings key
    // falls back to the general "BaseEntity".
    EXPECT_STREQ(wire->GetEntityClassName(), "Wire_Node");
    EXPECT_STREQ(wire->GetDefaultSettingsKey(), "BaseEntity");
}

// Counterpart of the test above: these objects are built directly, with no variable defaults
// applied. The values differ on purpose, so bringing constructor and editor default into line
// would break one of the two tests.
TEST(AreaShapes, ConstructedAreasKeepTheirOwnValuesUntilPlacedOrLoaded)
{
    // A loaded area has its editor display off and no colour; the quad ring has no size yet.
    cQuadRingArea ring;
    EXPECT_EQ(ring.mDebugDisplay, 0);
    EXPECT_EQ(ring.mDebugDisplayColor.GetARGB(), 0u);
    EXPECT_EQ(ring.mDisplayDebugText, 1);
    EXPECT_EQ(ring.mFollowTerrain, 1);
    EXPECT_FLOAT_EQ(ring.mHeightTreshold, 10.0f);
    // The editor's default for the ring width and the length is 1, so a 0 here shows that the list
    // has not been applied.
    EXPECT_FLOAT_EQ(ring.mRingWidth, 0.0f);
    EXPECT_FLOAT_EQ(ring.mLength, 0.0f);
    cSplinePathArea spline;
    // The editor would give 10.
    EXPECT_FLOAT_EQ(spline.mWidth, 1.0f);
    cCircleRingArea circleRing;
    // The ring's radii are the same either way: 2 and 1 are also the defaults in its variable
    // list.
    EXPECT_FLOAT_EQ(circleRing.mRadiusOuter, 2.0f);
    EXPECT_FLOAT_EQ(circleRing.mRadiusInner, 1.0f);
}
