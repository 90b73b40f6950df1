/*
 * Checks the registry of VType records: finding and creating classes by name, walking parents,
 * variable tables, and undoing registrations. The registry is one process-wide list that already
 * holds the engine's and the test classes' records, so tests that add records use names of their
 * own and compare counts against a starting value. Local records go out of scope with their test
 * and must leave the list by then. Lookup, listing and variable tables are checked separately,
 * because a record can exist without being registered and be registered without a table.
 */
#include "Vision/VType.h"

#include "Vision/VARIABLE_LIST.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisVariable_cl.h"
#include "platform/cTypeTestClasses.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Walks the registry's own links from the first record on, so the result shows the order of the
// list as well as its content.
std::vector<std::string> RegisteredNames()
{
    std::vector<std::string> names;
    for (VType* type = VType::GetFirstRegisteredType(); type; type = type->GetNextRegisteredType())
        names.push_back(type->GetClassName());
    return names;
}

// Searches the walked list instead of calling FindType, so a record that can no longer be found by
// name but is still linked would show.
bool IsListed(const char* name)
{
    for (const std::string& listed : RegisteredNames())
        if (listed == name)
            return true;
    return false;
}

// A class without a table gives an empty list, because the loop condition tests the pointer before
// it asks for the count.
std::vector<std::string> VariableNames(const VType* type)
{
    std::vector<std::string> names;
    const VARIABLE_LIST* varList = type->GetVarList();
    for (int i = 0; varList && i < varList->GetCount(); ++i)
        names.push_back(varList->GetAt(i)->GetName());
    return names;
}
} // namespace

TEST(VType, CreatesRegisteredClassesByName)
{
    struct Case
    {
        const char* name;
        const VType* expected;   // null: nothing may be created
    };
    const Case cases[] = {
        {"cTypeTestBase", cTypeTestBase::GetClassTypeId()},
        {"cTypeTestLeaf", cTypeTestLeaf::GetClassTypeId()},
        {"cTypeTestShape", cTypeTestShape::GetClassTypeId()},
        {"cTypeTestSerial", cTypeTestSerial::GetClassTypeId()},
        {"cTypeTestNoFactory", nullptr},   // registered, but without a factory
        {"VTypedObject", nullptr},
        {"cTypeTestUnknown", nullptr},
        {"cTypeTestleaf", nullptr},        // names are case-sensitive, as in level files
        {"", nullptr},
        {nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name ? c.name : "(null)");
        // The caller owns what CreateObject returns, so the smart pointer deletes it at the end of
        // each pass.
        std::unique_ptr<VTypedObject> object(VType::CreateObject(c.name));
        if (!c.expected)
        {
            EXPECT_EQ(object, nullptr);
            continue;
        }
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetTypeId(), c.expected);
        // Wrapped in a string so that the characters are compared and not the two pointers.
        EXPECT_EQ(std::string(object->GetTypeId()->GetClassName()), c.name);
    }
}

TEST(VType, FindsRecordsByExactName)
{
    EXPECT_EQ(VType::FindType("cTypeTestMiddle"), cTypeTestMiddle::GetClassTypeId());
    EXPECT_EQ(VType::FindType("cTypeTestNoFactory"), cTypeTestNoFactory::GetClassTypeId());
    EXPECT_EQ(VType::FindType("VTypedObject"), VTypedObject::GetClassTypeId());
    // Neither case nor a trailing blank is forgiven: the name has to match character for
    // character.
    EXPECT_EQ(VType::FindType("CTYPETESTMIDDLE"), nullptr);
    EXPECT_EQ(VType::FindType("cTypeTestMiddle "), nullptr);
}

TEST(VType, RecordsDescribeTheirClass)
{
    const VType* leaf = cTypeTestLeaf::GetClassTypeId();
    EXPECT_EQ(leaf->GetParentType(), cTypeTestMiddle::GetClassTypeId());
    EXPECT_EQ(cTypeTestBase::GetClassTypeId()->GetParentType(), VTypedObject::GetClassTypeId());
    // The root has no parent, and this null is what ends a walk up the parents.
    EXPECT_EQ(VTypedObject::GetClassTypeId()->GetParentType(), nullptr);
    EXPECT_EQ(leaf->GetInstanceSize(), sizeof(cTypeTestLeaf));
    EXPECT_EQ(leaf->GetModule(), &gTypeTestModule);
    EXPECT_EQ(VTypedObject::GetClassTypeId()->GetModule(), &gEngineModule);
    EXPECT_EQ(leaf->GetSchema(), VTYPE_SCHEMA_NONE);
    // Schema 0 is a real value for a class that has one, so it must differ from VTYPE_SCHEMA_NONE,
    // which marks the leaf as having none.
    EXPECT_EQ(cTypeTestSerial::GetClassTypeId()->GetSchema(), 0);
    EXPECT_EQ(cTypeTestNoFactory::GetClassTypeId()->GetFactory(), nullptr);
}

TEST(VType, GetTypeIdAnswersTheClassCreated)
{
    cTypeTestShape shape;
    cTypeTestLeaf leaf;
    // Asked through a reference to the root class, the object must still answer with its own
    // class, which works only if every class in between leaves the call virtual and the shape
    // overrides it.
    const VTypedObject& asLeaf = shape;
    EXPECT_EQ(asLeaf.GetTypeId(), cTypeTestShape::GetClassTypeId());
    EXPECT_EQ(leaf.GetTypeId(), cTypeTestLeaf::GetClassTypeId());
    EXPECT_EQ(cTypeTestShape::GetClassTypeId()->GetParentType(), cTypeTestLeaf::GetClassTypeId());
}

TEST(VType, IsOfTypeWalksEveryParent)
{
    cTypeTestShape shape;
    cTypeTestMiddle middle;
    struct Case
    {
        const char* name;
        const VTypedObject& object;
        const VType* type;
        bool expected;
    };
    // One shape is tested against each step of its chain, from shape through leaf, middle and base
    // to the root. The middle object then covers the ways to miss: a class below it, one beside
    // it, an unrelated one, and null.
    const Case cases[] = {
        {"shape is a shape", shape, cTypeTestShape::GetClassTypeId(), true},
        {"shape is a leaf", shape, cTypeTestLeaf::GetClassTypeId(), true},
        {"shape is a middle", shape, cTypeTestMiddle::GetClassTypeId(), true},
        {"shape is a base", shape, cTypeTestBase::GetClassTypeId(), true},
        {"shape is a typed object", shape, VTypedObject::GetClassTypeId(), true},
        {"middle is not a leaf", middle, cTypeTestLeaf::GetClassTypeId(), false},
        {"middle is not a sibling", middle, cTypeTestNoFactory::GetClassTypeId(), false},
        {"middle is not an unrelated class", middle, cTypeTestSerial::GetClassTypeId(), false},
        {"nothing is of a null type", middle, nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object.IsOfType(c.type), c.expected);
    }
}

TEST(VType, ShapeTableListsItsGameClassVariablesInOrder)
{
    // Variables of a parent come before those of the class itself, so the list reads from base to
    // leaf. The shape adds none, which is why it gives the same twelve names as the leaf.
    const std::vector<std::string> expected = {
        "mSaveId", "mSeed",                                   // base
        "mRadius", "mTeam", "mActive", "mLooping",            // middle
        "mRotationStrength", "mAxis", "mSettingsKey", "mBirthBuilding", "mEffectName", "mDebugColor",  // leaf
    };
    EXPECT_EQ(VariableNames(cTypeTestLeaf::GetClassTypeId()), expected);
    EXPECT_EQ(VariableNames(cTypeTestShape::GetClassTypeId()), expected);
    EXPECT_EQ(VariableNames(cTypeTestBase::GetClassTypeId()), std::vector<std::string>({"mSaveId", "mSeed"}));
}

TEST(VType, HideFlagKeepsGameClassesOutOfTheEditor)
{
    // The leaf and the shape list the same variables yet differ here, so the flag belongs to each
    // class's table and is not inherited with the variables.
    EXPECT_TRUE(cTypeTestLeaf::GetClassTypeId()->IsClassHidden());
    EXPECT_FALSE(cTypeTestShape::GetClassTypeId()->IsClassHidden());
    EXPECT_TRUE(cTypeTestSerial::GetClassTypeId()->IsClassHidden());   // no table at all
    EXPECT_STREQ(cTypeTestShape::GetClassTypeId()->GetVarList()->GetDescription(), "cTypeTestShape");
}

TEST(VType, RefusesASecondRecordUnderATakenName)
{
    // This record has the taken name but another address. The refusal must leave the first holder
    // in place, so FindType still has to return the real leaf's record while the impostor is
    // alive.
    VType impostor("cTypeTestLeaf", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr);
    V_REGISTER_CLASS registration(impostor);
    EXPECT_FALSE(registration.IsRegistered());
    EXPECT_FALSE(impostor.IsRegistered());
    EXPECT_EQ(VType::FindType("cTypeTestLeaf"), cTypeTestLeaf::GetClassTypeId());
    EXPECT_FALSE(VType::RegisterType(cTypeTestLeaf::GetClassTypeId()));   // already registered
    EXPECT_FALSE(VType::RegisterType(nullptr));
}

TEST(VType, UnregisteringTakesOnlyThatRecordOut)
{
    VType first("cTypeTestTempFirst", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr);
    VType second("cTypeTestTempSecond", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr);
    VType third("cTypeTestTempThird", nullptr, 8, VTYPE_SCHEMA_NONE, nullptr, nullptr);
    // Taken as a starting point because the registry already holds other classes; only the
    // difference can be tested.
    const int countBefore = VType::GetRegisteredTypeCount();
    ASSERT_TRUE(VType::RegisterType(&first));
    ASSERT_TRUE(VType::RegisterType(&second));
    ASSERT_TRUE(VType::RegisterType(&third));
    EXPECT_EQ(VType::GetRegisteredTypeCount(), countBefore + 3);

    EXPECT_TRUE(VType::UnregisterType(&second));      // from the middle of the list
    // A second removal finds nothing and must say so without touching the count or the neighbours'
    // links.
    EXPECT_FALSE(VType::UnregisterType(&second));
    EXPECT_EQ(VType::FindType("cTypeTestTempSecond"), nullptr);
    EXPECT_EQ(VType::FindType("cTypeTestTempFirst"), &first);
    EXPECT_EQ(VType::FindType("cTypeTestTempThird"), &third);
    EXPECT_EQ(VType::GetRegisteredTypeCount(), countBefore + 2);

    // The name is free again, and the registry still lists in registration order.
    ASSERT_TRUE(VType::RegisterType(&second));
    const std::vector<std::string> names = RegisteredNames();
    // The new records are the last three in the list. The second one was removed and added again,
    // so it now follows the third: first, third, second.
    const std::vector<std::string> tail(names.end() - 3, names.end());
    EXPECT_EQ(tail, std::vector<std::string>({"cTypeTestTempFirst", "cTypeTestTempThird", "cTypeTestTempSecond"}));
}

namespace
{
// Stands where a plug-in's statics sit between two classes' registrations: when it is
// destroyed, everything registered after it must already be undone.
struct cUnloadProbe
{
    std::vector<std::string>* mLog;
    const char* mLabel;
    // Writes one line per probe, such as "between cFakeBase:table cFakeDerived:gone". For each
    // name the result is "gone" when no record is found, "record" when it is found without a
    // table, and "table" when both are there.
    ~cUnloadProbe()
    {
        std::string entry = mLabel;
        for (const char* name : {"cFakeBase", "cFakeDerived"})
        {
            const VType* type = VType::FindType(name);
            entry += std::string(" ") + name + (type ? (type->GetVarList() ? ":table" : ":record") : ":gone");
        }
        mLog->push_back(entry);
    }
};

void BuildFakeBase(VARIABLE_LIST* varList)
{
    varList->AddVariable("mValue", "", VVK_INT, 0, sizeof(int), "1", 0, nullptr, nullptr);
}

// A plug-in image's statics, in their order of construction.
struct cFakePluginImage
{
    // The log must outlive the image, since the probes write to it from their destructors.
    explicit cFakePluginImage(std::vector<std::string>* log) : mStart{log, "start"}, mBetween{log, "between"} {}

    cUnloadProbe mStart;
    // C++ builds members in the order they are declared and destroys them in reverse, whatever the
    // constructor's list says, so the order of these declarations is the test itself. Both records
    // come before the registrations that refer to them, and the base comes before the derived
    // record that takes its address. Moving a probe changes what it sees.
    VType mBase{"cFakeBase", nullptr, 8, 0, nullptr, nullptr};
    VType mDerived{"cFakeDerived", nullptr, 8, 0, &mBase, nullptr};
    V_REGISTER_CLASS mRegisterBase{mBase};
    VVarTableRegistration mBaseTable{mBase, &BuildFakeBase, "cFakeBase", VCLASS_FLAG_HIDE, ""};
    // Destroyed after the derived class's table and registration but before those of the base, so
    // it sees the state halfway through the unload.
    cUnloadProbe mBetween;
    V_REGISTER_CLASS mRegisterDerived{mDerived};
    VVarTableRegistration mDerivedTable{mDerived, &BuildFakeBase, "cFakeDerived", 0, ""};
};
} // namespace

TEST(VType, UnloadUndoesRegistrationsInReverseOrder)
{
    std::vector<std::string> log;
    {
        // The inner scope plays the part of a loaded plug-in; its closing brace is the unload.
        cFakePluginImage image(&log);
        EXPECT_EQ(VType::FindType("cFakeDerived"), &image.mDerived);
        ASSERT_NE(image.mDerived.GetVarList(), nullptr);
        EXPECT_EQ(image.mDerived.GetVarList()->GetCount(), 1);
        EXPECT_TRUE(image.mDerived.IsDerivedFrom(&image.mBase));
    }
    // The probe declared later is destroyed first and so writes the first line. After it go the
    // base's table, the base's registration and both records, and only then does the start probe
    // run, which finds neither name.
    const std::vector<std::string> expected = {
        "between cFakeBase:table cFakeDerived:gone",   // the later class went first, table and record
        "start cFakeBase:gone cFakeDerived:gone",
    };
    EXPECT_EQ(log, expected);
    // The name must also be gone from the linked list, not just from the lookup.
    EXPECT_FALSE(IsListed("cFakeBase"));
}

TEST(VType, DeInitClearsAGivenTableOrDestroysTheOwnOne)
{
    VType type("cTypeTestDeInit", nullptr, 8, 0, nullptr, nullptr);
    // The type is never registered here; a table can be attached to a record that the registry
    // doesn't know.
    VVarTableRegistration table(type, &BuildFakeBase, "cTypeTestDeInit", 0, "");
    ASSERT_NE(type.GetVarList(), nullptr);

    VARIABLE_LIST other("other", 0, "");
    BuildFakeBase(&other);
    BuildFakeBase(type.GetVarList());    // a second build adds nothing: the name is taken
    ASSERT_EQ(other.GetCount(), 1);
    EXPECT_EQ(type.GetVarList()->GetCount(), 1);

    // Given a table, the call empties that one and leaves the type's own alone. Given null, it
    // destroys the type's own table, after which GetVarList returns null.
    type.DeInitVarList(&other);
    EXPECT_EQ(other.GetCount(), 0);
    ASSERT_NE(type.GetVarList(), nullptr);             // the class's own table stays
    EXPECT_EQ(type.GetVarList()->GetCount(), 1);

    type.DeInitVarList(nullptr);
    EXPECT_EQ(type.GetVarList(), nullptr);
    type.DeInitVarList(nullptr);                        // nothing left: nothing happens
    // The registration's clean-up at scope end copes with the table already gone.
}

TEST(VType, RecordDestroyedWhileRegisteredLeavesTheRegistry)
{
    {
        VType temporary("cTypeTestShortLived", nullptr, 8, 0, nullptr, nullptr);
        ASSERT_TRUE(VType::RegisterType(&temporary));
        EXPECT_TRUE(IsListed("cTypeTestShortLived"));
    }
    EXPECT_EQ(VType::FindType("cTypeTestShortLived"), nullptr);
    EXPECT_FALSE(IsListed("cTypeTestShortLived"));
}

TEST(VType, ParentLoopDoesNotHangTheTypeTest)
{
    VType a("cTypeTestLoopA", nullptr, 8, 0, nullptr, nullptr);
    VType b("cTypeTestLoopB", nullptr, 8, 0, &a, nullptr);
    // Closes the loop a, b, a. It has to be set afterwards because b needs the address of a when
    // it is built.
    a.SetParentType(&b);
    VType stranger("cTypeTestStranger", nullptr, 8, 0, nullptr, nullptr);
    EXPECT_TRUE(a.IsDerivedFrom(&b));
    // The stranger is nowhere in the loop and no null parent ends the walk, so only a guard inside
    // IsDerivedFrom lets this call return.
    EXPECT_FALSE(a.IsDerivedFrom(&stranger));
}
