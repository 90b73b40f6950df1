/*
 * Drives the loading of animation sequence sets and of the transition tables built on them, using
 * JSON files written to a temporary data folder. A set is loaded first, since a table's blends
 * name sequences that must exist in it; the table then answers lengths, loop flags and blend
 * times. Refused input must give null and a warning with the file's name and the fault, which the
 * fixture catches. Results and refusals are remembered between calls, so the tests also cover when
 * a file is shared, read again or warned about again.
 */
#include "Vision/VTransitionManager.h"

#include "platform/cSpecialFiles.h"
#include "platform/cTempFolder.h"
#include "core/cWarningCounter.h"

#include "Vision/VTransitionStateMachine.h"
#include "Vision/VisAnimSequenceSet_cl.h"
#include "Vision/VisFile_cl.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A temporary data folder as the engine's only data directory; warnings are caught.
class VTransitionManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before adding and again in TearDown, so names are looked up in this test's
        // folder alone.
        VisFile_cl::Get().RemoveAllDataDirectories();
        ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(mFolder.Path().c_str()));
    }
    void TearDown() override { VisFile_cl::Get().RemoveAllDataDirectories(); }

    // The single warning of the last load, or why there was not exactly one.
    std::string OnlyWarning() const
    {
        if (mWarnings.GetCount() != 1)
            return "(" + std::to_string(mWarnings.GetCount()) + " warnings)";
        return mWarnings.GetTexts()[0];
    }
    // For loads where other warnings may come before the refusal.
    std::string LastWarning() const { return mWarnings.GetCount() ? mWarnings.GetTexts().back() : "(no warning)"; }

    // gtest builds a new fixture object for each test, so folder and warnings start afresh.
    cTempFolder mFolder;
    cWarningCounter mWarnings;
};

// "Walk" and "walk" differ in case alone and have different lengths, 1.5 and 2 seconds, so a
// lookup that ignored case would return a wrong number.
constexpr const char* GOOD_SET = R"({"sequences": [
    {"name": "Walk", "seconds": 1.5, "looped": true},
    {"name": "die", "seconds": 0.75, "looped": false},
    {"name": "walk", "seconds": 2, "looped": true}]})";

// Joins copies with commas and puts none at the ends: "0" three times gives "0,0,0".
std::string Repeated(const std::string& item, int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? "," : "") + item;
    return list;
}

// The names s0, s1 and so on are all different, so a list that is too long cannot be refused for a
// repeated name instead.
std::string NamedSequences(int count)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += std::string(i ? "," : "") + R"({"name":"s)" + std::to_string(i) + R"(","seconds":1,"looped":true})";
    return R"({"sequences":[)" + list + "]}";
}
}

TEST_F(VTransitionManagerTest, ReadsASetAndItsTableAndSharesThemWhileTheFileIsTheSame)
{
    mFolder.WriteFile("data/units/men.anim", GOOD_SET);
    mFolder.WriteFile("data/units/men.vtransition", R"({"defaultBlendSeconds": 0.3,
        "blends": [{"from": "Walk", "to": "die", "seconds": 0}, {"from": "die", "to": "Walk", "seconds": 1.25}]})");

    // The file was written as data/units/men.anim: paths ignore case and the kind of slash, unlike
    // sequence names.
    VisAnimSequenceSet_cl* set = VTransitionManager::LoadAnimSequenceSet("data\\Units\\Men.anim");
    ASSERT_NE(set, nullptr) << OnlyWarning();
    ASSERT_EQ(set->GetSequenceCount(), 3);
    const VisAnimSequence_cl* die = set->FindSequence("die");
    ASSERT_NE(die, nullptr);
    EXPECT_FLOAT_EQ(die->mSeconds, 0.75f);
    EXPECT_FALSE(die->mLooped);
    EXPECT_EQ(set->FindSequence("Die"), nullptr) << "names match exactly";
    // The index equal to the count is already outside and gives null.
    EXPECT_EQ(set->GetSequence(3), nullptr);

    const VTransitionTable* table = VTransitionManager::LoadTransitionTable(set, "data/units/MEN.vTransition");
    ASSERT_NE(table, nullptr) << OnlyWarning();
    EXPECT_FLOAT_EQ(table->GetSequenceLength("walk"), 2.0f);
    EXPECT_FLOAT_EQ(table->GetSequenceLength("Walk"), 1.5f);
    EXPECT_FALSE(table->IsSequenceLooped("die"));
    EXPECT_FALSE(table->HasSequence("Run"));
    // A listed time of 0 is a real value, an immediate change, and must not fall back to the
    // default of 0.3.
    EXPECT_FLOAT_EQ(table->GetBlendTime("Walk", "die"), 0.0f);
    EXPECT_FLOAT_EQ(table->GetBlendTime("die", "Walk"), 1.25f);
    EXPECT_FLOAT_EQ(table->GetBlendTime("walk", "die"), 0.3f) << "any other pair: the default";
    EXPECT_EQ(mWarnings.GetCount(), 0);

    // Other spellings of the path give the same objects.
    EXPECT_EQ(VTransitionManager::LoadAnimSequenceSet("data/units/men.anim"), set);
    // The same pointer means the file was not made into a second table; callers can share it.
    EXPECT_EQ(VTransitionManager::LoadTransitionTable(set, "data\\units\\men.vtransition"), table);

    // A changed file is a new set; what was made from the old one lives on for its users.
    mFolder.WriteFile("data/units/men.anim", R"({"sequences": [{"name": "Walk", "seconds": 3, "looped": true}]})");
    VisAnimSequenceSet_cl* changed = VTransitionManager::LoadAnimSequenceSet("data/units/men.anim");
    ASSERT_NE(changed, nullptr);
    EXPECT_NE(changed, set);
    // Both sets are in use at once: the new one has the single sequence, and the old pointer must
    // still be valid with its three.
    EXPECT_EQ(changed->GetSequenceCount(), 1);
    EXPECT_EQ(set->GetSequenceCount(), 3);
    EXPECT_FLOAT_EQ(table->GetBlendTime("die", "Walk"), 1.25f);
    // The old table's pairs name a sequence the new set lacks.
    EXPECT_EQ(VTransitionManager::LoadTransitionTable(changed, "data/units/men.vtransition"), nullptr);
    // blends[0] goes from "Walk", which the new set has, to "die", which it lacks, so "to" is the
    // field named. It also shows that a table is tied to its set: the one cached for the old set
    // is not handed out for the new one.
    EXPECT_NE(OnlyWarning().find("blends[0].to names no sequence of the sequence set"), std::string::npos)
        << OnlyWarning();
}

TEST_F(VTransitionManagerTest, HostileSequenceSetsAreRefusedWithTheFileAndTheFault)
{
    // mText is the file's content and mFault a fragment the warning must contain; mWhat only
    // labels the failing case.
    struct cCase
    {
        const char* mWhat;
        std::string mText;
        const char* mFault;
    };
    // A valid entry, so the cases that use it can fail only for what is put around it.
    const std::string item = R"({"name":"a","seconds":1,"looped":true})";
    const cCase cases[] = {
        {"not JSON", "{\"sequences\": [", "not valid JSON"},
        {"a list", "[]", "not a JSON object"},
        {"nested past the limit", "{\"sequences\":" + std::string(100, '[') + std::string(100, ']') + "}",
         "deeper than 64"},
        {"no sequences", "{}", "sequences is missing or not a list"},
        {"sequences an object", R"({"sequences": {}})", "sequences is missing or not a list"},
        {"empty list", R"({"sequences": []})", "does not hold 1 to 1024"},
        {"too many", NamedSequences(VTransitionManager::MAX_SEQUENCES + 1), "does not hold 1 to 1024"},
        {"entry a number", R"({"sequences": [5]})", "sequences[0] is not an object"},
        {"name a number", R"({"sequences": [{"name":5,"seconds":1,"looped":true}]})", "sequences[0].name"},
        {"name empty", R"({"sequences": [{"name":"","seconds":1,"looped":true}]})", "sequences[0].name"},
        {"name too long", R"({"sequences": [{"name":")" + std::string(64, 'x') + R"(","seconds":1,"looped":true}]})",
         "sequences[0].name"},
        {"name with a control character", R"({"sequences": [{"name":"a\u0001","seconds":1,"looped":true}]})",
         "sequences[0].name"},
        {"name twice", R"({"sequences": [)" + item + "," + item + "]}", "sequences[1].name names a sequence twice"},
        {"seconds missing", R"({"sequences": [{"name":"a","looped":true}]})", "sequences[0].seconds"},
        {"seconds text", R"({"sequences": [{"name":"a","seconds":"1","looped":true}]})", "sequences[0].seconds"},
        {"seconds true", R"({"sequences": [{"name":"a","seconds":true,"looped":true}]})", "sequences[0].seconds"},
        {"seconds negative", R"({"sequences": [{"name":"a","seconds":-1,"looped":true}]})", "sequences[0].seconds"},
        {"seconds zero", R"({"sequences": [{"name":"a","seconds":0,"looped":true}]})", "sequences[0].seconds"},
        {"seconds past an hour", R"({"sequences": [{"name":"a","seconds":3601,"looped":true}]})",
         "sequences[0].seconds"},
        {"seconds overflowing", R"({"sequences": [{"name":"a","seconds":1e999,"looped":true}]})", "refused"},
        {"looped missing", R"({"sequences": [{"name":"a","seconds":1}]})", "sequences[0].looped"},
        {"looped a number", R"({"sequences": [{"name":"a","seconds":1,"looped":1}]})", "sequences[0].looped"},
        {"larger than 1 MiB", R"({"sequences": [)" + item + "]," + R"("pad":")" +
                                  std::string(VTransitionManager::MAX_FILE_BYTES, ' ') + "\"}",
         "larger than 1 MiB"},
    };
    int index = 0;
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        // A file name of its own for each case keeps what is remembered about one file from
        // affecting the next.
        const std::string name = "data/hostile_" + std::to_string(index++) + ".anim";
        mFolder.WriteFile(name, c.mText);
        // OnlyWarning counts from the last Clear, so without this the second case would already
        // see two warnings.
        mWarnings.Clear();
        EXPECT_EQ(VTransitionManager::LoadAnimSequenceSet(name.c_str()), nullptr);
        EXPECT_NE(OnlyWarning().find("Animation sequence set '" + name + "' refused"), std::string::npos)
            << OnlyWarning();
        EXPECT_NE(OnlyWarning().find(c.mFault), std::string::npos) << OnlyWarning();
    }

    // Missing, and things that are not files: refused at once, without blocking (the file
    // manager may say more about the latter first).
    mWarnings.Clear();
    EXPECT_EQ(VTransitionManager::LoadAnimSequenceSet("data/nowhere.anim"), nullptr);
    EXPECT_NE(OnlyWarning().find("'data/nowhere.anim' refused: the file is missing"), std::string::npos)
        << OnlyWarning();
    for (const cSpecialFile& kind : SpecialFiles())
    {
        SCOPED_TRACE(kind.mKind);
        // The index runs on from the loop above, so these names are new as well.
        const std::string name = std::string("special_") + std::to_string(index++) + ".anim";
        ASSERT_TRUE(kind.mMake(mFolder / name));
        mWarnings.Clear();
        EXPECT_EQ(VTransitionManager::LoadAnimSequenceSet(name.c_str()), nullptr);
        // Looks at the last warning, not the only one, so the refusal must be the final word
        // whatever was said before it.
        EXPECT_NE(LastWarning().find("Animation sequence set '" + name + "' refused"), std::string::npos)
            << LastWarning();
    }
}

TEST_F(VTransitionManagerTest, HostileTransitionTablesAreRefusedWithTheFileAndTheFault)
{
    mFolder.WriteFile("data/men.anim", GOOD_SET);
    // The set has to be valid, because a table asked for with a null set is refused for that
    // reason alone.
    VisAnimSequenceSet_cl* set = VTransitionManager::LoadAnimSequenceSet("data/men.anim");
    ASSERT_NE(set, nullptr);

    struct cCase
    {
        const char* mWhat;
        std::string mText;
        const char* mFault;
    };
    // Valid by itself; listed twice, it leaves the repeated pair as the only fault.
    const std::string blend = R"({"from":"Walk","to":"die","seconds":0.1})";
    // Entries that test blends carry a valid default of 0.2, so the fault has to come from the
    // list. The overlong list is made of plain numbers, yet its size is the fault expected: the
    // count is checked before the entries. "DIE" is refused because names must match the set's
    // exactly. Unlike a sequence's length, a blend time may be 0, but not negative.
    const cCase cases[] = {
        {"not JSON", "{", "not valid JSON"},
        {"a number", "7", "not a JSON object"},
        {"no default", R"({"blends": []})", "defaultBlendSeconds is not a number of seconds from 0 to 3600"},
        {"default negative", R"({"defaultBlendSeconds": -0.1})", "defaultBlendSeconds"},
        {"default text", R"({"defaultBlendSeconds": "0.2"})", "defaultBlendSeconds"},
        {"default null", R"({"defaultBlendSeconds": null})", "defaultBlendSeconds"},
        {"default past an hour", R"({"defaultBlendSeconds": 1e6})", "defaultBlendSeconds"},
        {"blends an object", R"({"defaultBlendSeconds": 0.2, "blends": {}})", "blends is not a list"},
        {"too many blends",
         R"({"defaultBlendSeconds": 0.2, "blends": [)" + Repeated("0", VTransitionManager::MAX_BLENDS + 1) + "]}",
         "blends is not a list of at most 16384"},
        {"blend a number", R"({"defaultBlendSeconds": 0.2, "blends": [0]})", "blends[0] is not an object"},
        {"from missing", R"({"defaultBlendSeconds": 0.2, "blends": [{"to":"die","seconds":0.1}]})", "blends[0].from"},
        {"to a list", R"({"defaultBlendSeconds": 0.2, "blends": [{"from":"Walk","to":[],"seconds":0.1}]})",
         "blends[0].to"},
        {"from unknown", R"({"defaultBlendSeconds": 0.2, "blends": [{"from":"Run","to":"die","seconds":0.1}]})",
         "blends[0].from names no sequence of the sequence set"},
        {"to in another case", R"({"defaultBlendSeconds": 0.2, "blends": [{"from":"Walk","to":"DIE","seconds":0.1}]})",
         "blends[0].to names no sequence"},
        {"seconds negative", R"({"defaultBlendSeconds": 0.2, "blends": [{"from":"Walk","to":"die","seconds":-1}]})",
         "blends[0].seconds"},
        {"seconds missing", R"({"defaultBlendSeconds": 0.2, "blends": [{"from":"Walk","to":"die"}]})",
         "blends[0].seconds"},
        {"a pair twice", R"({"defaultBlendSeconds": 0.2, "blends": [)" + blend + "," + blend + "]}",
         "blends[1] repeats an earlier pair"},
    };
    int index = 0;
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.mWhat);
        const std::string name = "data/hostile_" + std::to_string(index++) + ".vTransition";
        mFolder.WriteFile(name, c.mText);
        // Drops the previous case's warning, so that exactly one is expected again.
        mWarnings.Clear();
        EXPECT_EQ(VTransitionManager::LoadTransitionTable(set, name.c_str()), nullptr);
        EXPECT_NE(OnlyWarning().find("Transition table '" + name + "' refused"), std::string::npos) << OnlyWarning();
        EXPECT_NE(OnlyWarning().find(c.mFault), std::string::npos) << OnlyWarning();
    }

    mWarnings.Clear();
    EXPECT_EQ(VTransitionManager::LoadTransitionTable(set, "data/nowhere.vTransition"), nullptr);
    EXPECT_NE(OnlyWarning().find("the file is missing"), std::string::npos) << OnlyWarning();
    // The file is there and readable, so the null set below is what the refusal must name.
    mFolder.WriteFile("data/good.vTransition", R"({"defaultBlendSeconds": 0})");
    mWarnings.Clear();
    EXPECT_EQ(VTransitionManager::LoadTransitionTable(nullptr, "data/good.vTransition"), nullptr);
    EXPECT_NE(OnlyWarning().find("no sequence set"), std::string::npos) << OnlyWarning();
    // A file mended after a refusal is read.
    mFolder.WriteFile("data/hostile_0.vTransition", R"({"defaultBlendSeconds": 0.5})");
    // This name was used by the first case above, whose text was a lone brace. The refusal
    // remembered for it must give way to the new content. The file has no blends, which is
    // allowed: every pair then gets the default of 0.5.
    const VTransitionTable* mended = VTransitionManager::LoadTransitionTable(set, "data/hostile_0.vTransition");
    ASSERT_NE(mended, nullptr);
    EXPECT_FLOAT_EQ(mended->GetBlendTime("Walk", "die"), 0.5f);
}

// Every soldier and building part that comes asks for its files again: a refused or missing
// file is warned about once, however often it is asked for; a mended one is read.
TEST_F(VTransitionManagerTest, ARefusedOrMissingFileAskedForAgainIsWarnedAboutOnce)
{
    mFolder.WriteFile("data/men.anim", GOOD_SET);
    VisAnimSequenceSet_cl* set = VTransitionManager::LoadAnimSequenceSet("data/men.anim");
    ASSERT_NE(set, nullptr);
    // Two kinds of failure for each loader: a file with bad content, and a name for which no file
    // exists.
    mFolder.WriteFile("data/broken.anim", "{");
    mFolder.WriteFile("data/broken.vTransition", R"({"defaultBlendSeconds": -1})");
    for (int unit = 0; unit < 500; ++unit)
    {
        EXPECT_EQ(VTransitionManager::LoadAnimSequenceSet("data/broken.anim"), nullptr);
        EXPECT_EQ(VTransitionManager::LoadAnimSequenceSet("data/absent.anim"), nullptr);
        EXPECT_EQ(VTransitionManager::LoadTransitionTable(set, "data/broken.vTransition"), nullptr);
        EXPECT_EQ(VTransitionManager::LoadTransitionTable(set, "data/absent.vTransition"), nullptr);
    }
    // 500 rounds of four failing loads make 2000 refusals but only 4 warnings. ASSERT is needed
    // here, since the loop below reads texts 0 to 3 and would run past the end if fewer had come.
    ASSERT_EQ(mWarnings.GetCount(), 4);
    const std::string named[] = {"broken.anim", "absent.anim", "broken.vTransition", "absent.vTransition"};
    // The warnings stand in the order of the first round's calls; later rounds add none.
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(mWarnings.GetTexts()[i].find(named[i]), std::string::npos) << mWarnings.GetTexts()[i];
    // Remembering that a file is missing must not hide it once it appears, even after 500 failed
    // requests.
    mFolder.WriteFile("data/absent.anim", GOOD_SET);
    EXPECT_NE(VTransitionManager::LoadAnimSequenceSet("data/absent.anim"), nullptr) << "a file that came is read";
}
