// The engine entity methods of module "game" on the outpost, reached through an area's
// reference: copies out, positions in, parents, and the messages of wrong calls.
#include "commands/cMissionCommandsFixture.h"

#include "ai/nav/cAiArea.h"
#include "ai/units/cUnitRegistry.h"

#include "Vision/VisBaseEntity_cl.h"
#include "Vision/VisVector_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Holds the same area twice, as mArea in C++ and as the global area in Lua, so a test can act on
// one side and check on the other.
class ScriptEntityMethods : public MissionCommands
{
protected:
    void SetUp() override
    {
        MissionCommands::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be asked
        // for here before the registry is used.
        if (HasFatalFailure())
            return;
        mArea = dynamic_cast<cAiArea*>(cUnitRegistry::Instance()->FindAreaByObjectKey("GuardPost"));
        ASSERT_NE(mArea, nullptr);
        ASSERT_TRUE(Run("area = self:FindArea('GuardPost')")) << LastError();
    }
    // The message a chunk raised, or "" when it ran through.
    std::string ErrorOf(const std::string& code)
    {
        // ok and err are globals, because Global reads them in a later chunk.
        if (!Run("ok, err = pcall(function() " + code + " end)"))
            return "<script failed>";
        // Global gives the value as text, hence the comparison with "true".
        return Global("ok") == "true" ? "" : Global("err");
    }

    // Found in the unit registry and not owned by the fixture.
    cAiArea* mArea = nullptr;
};

TEST_F(ScriptEntityMethods, AnAreaAnswersTheEntityMethods)
{
    // Copied before the script runs, as the reference for both comparisons below.
    const VisVector_cl start = mArea->GetPosition();
    // p is a global so that the later chunks can go on using it.
    ASSERT_TRUE(Run("p = area:GetPosition() p.x = p.x + 500")) << LastError();
    // The vector is the script's own copy: changing it moves nothing.
    EXPECT_EQ(mArea->GetPosition().x, start.x);
    EXPECT_EQ(Global("swig_type(p)"), "VisVector_cl *");
    EXPECT_EQ(Global("swig_equals(p, area:GetPosition())"), "false");

    ASSERT_TRUE(Run("area:SetPosition(p)")) << LastError();
    // Only SetPosition moves the area, by exactly the 500 added to the copy.
    EXPECT_EQ(mArea->GetPosition().x, start.x + 500);
    EXPECT_EQ(Global("area:GetPosition().x"), Global("p.x"));

    EXPECT_EQ(Global("swig_type(area:GetRotationMatrix())"), "VisMatrix3x3_cl *");
    EXPECT_EQ(Global("swig_type(area)"), "cAiArea *");
}

TEST_F(ScriptEntityMethods, ParentsAreEntitiesOrNil)
{
    ASSERT_TRUE(Run("heli = self:FindEntity('PLAYER_HELI')")) << LastError();
    ASSERT_TRUE(Run("area:AttachToParent(heli)")) << LastError();
    // Read from the C++ side, so the attachment is proved on the entity and not just in the
    // script.
    EXPECT_NE(mArea->GetParent(), nullptr);
    ASSERT_TRUE(Run("area:DetachFromParent()")) << LastError();
    EXPECT_EQ(mArea->GetParent(), nullptr);
    // nil attaches nothing.
    ASSERT_TRUE(Run("area:AttachToParent(nil)")) << LastError();
    // The area was already detached above, so this shows that nil is accepted without an error and
    // sets no parent.
    EXPECT_EQ(mArea->GetParent(), nullptr);
}

TEST_F(ScriptEntityMethods, WrongCallsRaiseTheWrapperMessages)
{
    // Arguments count from the entity, so with a colon the first written argument is arg 2, and
    // GetPosition(1) has got 2. A wrong count or Lua type is reported under the plain method name,
    // an object of the wrong class under the name with the VisBaseEntity_cl_ prefix.
    const struct
    {
        const char* mCode;
        const char* mMessage;
    } cases[] = {
        {"area:GetPosition(1)", "Error in GetPosition expected 1..1 args, got 2"},
        {"area.GetRotationMatrix({})", "Error in GetRotationMatrix (arg 1), expected 'VisBaseEntity_cl const *' got 'table'"},
        {"area.DetachFromParent(self)", "Error in VisBaseEntity_cl_DetachFromParent (arg 1), expected 'VisBaseEntity_cl *' got 'cMission *'"},
        {"area:SetPosition(nil)", "Error in SetPosition (arg 2), expected 'VisVector_cl const &' got 'nil'"},
        {"area:SetPosition(area)", "Error in VisBaseEntity_cl_SetPosition (arg 2), expected 'VisVector_cl *' got 'cAiArea *'"},
        {"area:AttachToParent(5)", "Error in AttachToParent (arg 2), expected 'VisObject3D_cl *' got 'number'"},
        {"area:AttachToParent(Vision.VisVector_cl())", "Error in VisBaseEntity_cl_AttachToParent (arg 2), expected 'VisObject3D_cl *' got 'VisVector_cl *'"},
        {"area:SetVisible(1)", "Error in SetVisible (arg 2), expected 'bool' got 'number'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.mCode), c.mMessage) << c.mCode;
    // The counterpart of the last case: a real boolean passes where the number 1 is refused.
    EXPECT_EQ(ErrorOf("area:SetVisible(false)"), "");
}

// nil in the entity's place reads nil and changes nothing.
TEST_F(ScriptEntityMethods, ANilEntityIsNil)
{
    // The dot call puts nil where the colon would have passed the entity.
    EXPECT_EQ(Global("area.GetPosition(nil)"), "nil");
    // Both calls run in one chunk, so an error in either would show up as its message.
    EXPECT_EQ(ErrorOf("area.SetPosition(nil, Vision.VisVector_cl(1, 2, 3)) area.DetachFromParent(nil)"), "");
}
}
