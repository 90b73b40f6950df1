/*
 * Drives the in-game overlay frame by frame and checks its subtitles, hints, messages, objectives,
 * awards, bars, clock and letterbox, both in its queues and in what is drawn. The Overlay fixture
 * loads a small text table, makes the overlay with a fake voice source, and fixes the time each
 * Draw() adds, so that fades and waits can be worked out exactly. Tests change the settings before
 * Make(), then queue something, draw, and look at the texts and masks. TakeTexts() empties what
 * was drawn, so each look covers the frames since the last one.
 */
#include "text/cTextFixture.h"

#include "Vision/VisScreenMask_cl.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "mission/cMission.h"
#include "net/cNetworkManager.h"
#include "player/cPlayer.h"
#include "ui/ControlTokens.h"
#include "ui/cFontCache.h"
#include "ui/cGuiOverlay.h"
#include "ui/cMenuSystem.h"
#include "ui/cPlayerHud.h"
#include "ui/cRichText.h"
#include "Vision/VInputControl.h"
#include "Vision/VInputDeviceManagerPC.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// A radio line of a fixed length for every file that "exists".
class cFakeVoiceSeam : public iVoiceSeam
{
public:
    void StartRadioLine(cGuiOverlay& overlay, const char* fileName, cSoundInstance& instance) override
    {
        // Every request is recorded, also when mLength is 0 and the line counts as having no
        // sound.
        mFiles.push_back(fileName);
        instance.Start(cGuiOverlay::RADIO_EVENT);
        // The overlay first hears whether there is a sound, then how long it is. Without a sound
        // the second report is left out.
        overlay.OnRadioSoundCreated(mLength > 0.0f);
        if (mLength > 0.0f)
            overlay.OnRadioSoundLength(mLength);
    }
    bool IsRadioLinePlaying(const cSoundInstance&) const override { return mPlaying; }
    std::vector<std::string> mFiles;
    float mLength = 0.0f;
    bool mPlaying = true;
};

std::u16string LongHintRow()
{
    std::u16string row = u"LONG_HINT\t-\t";
    // 80 tokens of 4 characters make 320, well beyond the length a hint keeps.
    for (int i = 0; i < 80; ++i)
        row += u"#Up#";
    return row + u"\tru5\n";
}

// The overlay on a scripted clock, a menu system that shows no menu and the texts below.
class Overlay : public cTextFixture
{
protected:
    void SetUp() override
    {
        cTextFixture::SetUp();
        // The tests name a text by its place in this table: 1 and 2 are the MAX lines, 3 the hint,
        // 4 the place and 5 the long row. A row added in between would shift them all.
        LoadTexts(u"AFG1_START_MAX_02\t-\t123456789012345678901234567890\tru\n"
                  u"AFG1_START_MAX_03\t-\tSecond line\tru2\n"
                  u"AFG1_HINT_FIRE_MG\t-\tFire #FirePrimary#\tru3\n"
                  u"LOC_WHERE\t-\tthe bridge\tru4\n" +
                  LongHintRow());
        mMenus = std::make_unique<cMenuSystem>();
        mFonts = std::make_unique<cFontCache>();
    }
    void TearDown() override
    {
        // Taken down in the reverse of the order they were made, all before the base fixture
        // clears its own part.
        mOverlay.reset();
        mFonts.reset();
        mMenus.reset();
        cTextFixture::TearDown();
    }
    cSettingsGroup& Settings(const char* group) { return MyGameManager::GlobalManager().GetSettings()->GetGroup(group); }
    cGuiOverlay& Make()
    {
        mOverlay = std::make_unique<cGuiOverlay>();
        // The overlay gets a pointer to the fixture's own mSeam. That member is destroyed before
        // mOverlay, which is why TearDown() must have let the overlay go by then.
        mOverlay->SetVoiceSeam(&mSeam);
        mOverlay->SetFrameTimeOverride(FRAME);
        return *mOverlay;
    }
    // An eighth of a second is exact in binary, so sums of frames hit times such as 2.0 without
    // rounding error.
    static constexpr float FRAME = 0.125f;
    void Run(float seconds)
    {
        // Rounds to the nearest whole frame: 1.5 s gives 12 frames, 0.625 s gives 5.
        for (int i = 0; i < static_cast<int>(seconds / FRAME + 0.5f); ++i)
        {
            // The texts of each frame are dropped, so a test that wants the last frame's texts
            // runs one frame less and calls Draw() itself.
            mOverlay->Draw();
            TakeTexts();
        }
    }
    std::unique_ptr<cMenuSystem> mMenus;
    std::unique_ptr<cFontCache> mFonts;
    std::unique_ptr<cGuiOverlay> mOverlay;
    cFakeVoiceSeam mSeam;
};
}

TEST_F(Overlay, SubtitleTimesComeFromTheTextAndTheSettings)
{
    Settings("GUI").SetString("SubtitleMinimumTime", "1.5");
    cGuiOverlay& overlay = Make();
    struct cCase
    {
        float time;
        float expected;
        int queued;
    } cases[] = {{0.0f, 3.0f, 1}, {-4.0f, 4.0f, 1}, {0.2f, 1.5f, 2}, {-1.0f, 3.0f, 1}};
    // The cases build on one another. 0 takes the time from the text, 30 characters at 0.1 s being
    // 3.0. -4 empties the queue and lasts 4.0. 0.2 joins it as the second and is raised to the
    // minimum of 1.5. -1 empties the queue again but is timed from the text, so it gives 3.0 and
    // not 1.0.
    for (const cCase& c : cases)
    {
        overlay.ShowSubtitle(1, c.time);   // AFG1_START_MAX_02: 30 characters
        ASSERT_EQ(overlay.GetSubtitleCount(), c.queued) << c.time;
        EXPECT_FLOAT_EQ(overlay.GetSubtitle(c.queued - 1)->mTotal, c.expected) << c.time;
    }
}

TEST_F(Overlay, ASpeakerInTheKeyGivesThePortraitAndConsecutiveLinesDoNotSlide)
{
    cGuiOverlay& overlay = Make();
    overlay.ShowSubtitle(1, 0.0f);
    overlay.ShowSubtitle(2, 0.0f);
    overlay.ShowSubtitle(4, 0.0f);   // no speaker in the key
    ASSERT_EQ(overlay.GetSubtitleCount(), 3);
    EXPECT_STREQ(overlay.GetSubtitle(0)->mSpeaker, "_MAX_");
    EXPECT_STREQ(overlay.GetSubtitle(0)->mPortrait.AsChar(), "data\\gui\\subtitle\\max.dds");
    EXPECT_STREQ(overlay.GetSubtitle(0)->mText.ToUtf8().AsChar(), "123456789012345678901234567890");
    EXPECT_TRUE(overlay.GetSubtitle(0)->mSlideIn);
    // The first line slides in, and because another follows it doesn't slide out.
    EXPECT_FALSE(overlay.GetSubtitle(0)->mSlideOut);
    EXPECT_FALSE(overlay.GetSubtitle(1)->mSlideIn);
    EXPECT_STREQ(overlay.GetSubtitle(2)->mSpeaker, "");
    // Without a speaker the line still gets a picture, the general one.
    EXPECT_STREQ(overlay.GetSubtitle(2)->mPortrait.AsChar(), "data\\gui\\subtitle\\char1.dds");

    // Drawn: the text, wrapped at 500 from x 230, over its black outline (the same letters a
    // pixel around it), with the portrait, chat background and line.
    overlay.Draw();
    const auto texts = TakeTexts();
    // Eight outline copies, one for each neighbouring pixel, and the fill. The fill is drawn last
    // so that it lies on top.
    ASSERT_EQ(texts.size(), 9u);
    const cText& fill = texts.back();
    EXPECT_EQ(fill.mText, "123456789012345678901234567890");
    EXPECT_FLOAT_EQ(fill.mX, 230.0f);
    for (size_t i = 0; i + 1 < texts.size(); ++i)
    {
        EXPECT_EQ(texts[i].mText, fill.mText);
        EXPECT_EQ(texts[i].mColour & 0x00FFFFFFu, 0u) << "the outline is black";
        // The sum rules out a copy exactly under the fill, and the maximum keeps the others within
        // one pixel, diagonals included.
        EXPECT_GT(std::fabs(texts[i].mX - fill.mX) + std::fabs(texts[i].mY - fill.mY), 0.0f);
        EXPECT_LE(std::max(std::fabs(texts[i].mX - fill.mX), std::fabs(texts[i].mY - fill.mY)), 1.0f);
    }
    // Masks reach the draw list only when gathered, so this has to come before the count.
    VisDrawList_cl::Frame().GatherScreenMasks();
    int subtitleMasks = 0;
    for (int i = 0; i < VisDrawList_cl::Frame().GetItemCount(); ++i)
        if (std::string(VisDrawList_cl::Frame().GetItem(i)->mTexture.AsChar()).find("gui\\subtitle\\") != std::string::npos)
            ++subtitleMasks;
    EXPECT_EQ(subtitleMasks, 3);
    EXPECT_EQ(mSeam.mFiles.at(0), "data/sound/radio/AFG1_START_MAX_02.wav");
}

TEST_F(Overlay, AShortSubtitleFadesInAndOutOverHalfItsTime)
{
    cGuiOverlay& overlay = Make();
    overlay.ShowSubtitle(2, 1.5f);
    // The alpha of the last of the frames; -1 when it drew nothing.
    auto alphaAfter = [&](int frames) {
        std::vector<cText> texts;
        // Frames add up from call to call: 1, 3, 6, 8 and 12 frames, which are 0.125, 0.375, 0.75,
        // 1.0 and 1.5 s.
        for (int i = 0; i < frames; ++i)
        {
            overlay.Draw();
            texts = TakeTexts();
        }
        return texts.empty() ? -1 : static_cast<int>(texts.back().mColour >> 24);
    };
    EXPECT_EQ(alphaAfter(1), 42) << "0.125 of 0.75 s";
    // 0.375 of 0.75 s is half of 255, cut down to 127.
    EXPECT_EQ(alphaAfter(2), 127);
    EXPECT_EQ(alphaAfter(3), 255) << "0.75 s shown, 0.75 s left";
    EXPECT_NEAR(alphaAfter(2), 170, 1) << "0.5 s left of a 0.75 s fade";
    EXPECT_EQ(alphaAfter(4), -1) << "1.5 s: gone";
    EXPECT_EQ(overlay.GetSubtitleCount(), 0);
}

TEST_F(Overlay, ARadioLineTimesItsSubtitle)
{
    Settings("GUI").SetString("SubtitleMinimumTime", "1.5");
    cGuiOverlay& overlay = Make();
    mSeam.mLength = 1.05f;
    overlay.ShowSubtitle(2, 10.0f);
    overlay.Draw();
    // The file does not exist: the sound's report still times the line.
    EXPECT_FLOAT_EQ(overlay.GetSubtitle(0)->mTotal, 10.0f) << "only a waiting line takes the sound's length";
    // An empty queue lets the next line be at index 0 and start at once.
    overlay.ClearSubtitles();

    // Now the radio file is found, so the line waits for its sound and takes the length reported.
    // The 1.05 s replace the 10 s asked for, and the minimum then raises them to 1.5.
    ASSERT_TRUE(VisFile_cl::Get().AddDataDirectory(VALDRAKE_SOURCE_DIR "/Tests/text/data"));
    overlay.ShowSubtitle(2, 10.0f);
    overlay.Draw();
    ASSERT_EQ(overlay.GetSubtitleCount(), 1);
    EXPECT_EQ(overlay.GetSubtitle(0)->mState, 2);
    EXPECT_FLOAT_EQ(overlay.GetSubtitle(0)->mTotal, 1.5f) << "a 1.05 s recording keeps the minimum";
    Run(1.5f);
    EXPECT_EQ(overlay.GetSubtitleCount(), 0);
}

TEST_F(Overlay, AHintWaitsForItsTimeFadesAndRunsItsCommandOnce)
{
    cGuiOverlay& overlay = Make();
    overlay.ShowHint(3, 2.0f, true, "", cGuiOverlay::HT_DEFAULT);
    overlay.ShowHint(3, 0.0f, false, "", cGuiOverlay::HT_DEFAULT);
    ASSERT_EQ(overlay.GetHintCount(), 2);
    // "Fire " and one icon: 5 + 10 reading characters at 0.2 s.
    EXPECT_FLOAT_EQ(overlay.GetHint(1)->mTime, 3.0f);
    // Exactly 16 frames, enough for the first hint's 2 s; the second starts its own time only
    // after that.
    Run(2.0f);
    ASSERT_EQ(overlay.GetHintCount(), 1) << "the first is gone after its 2 s";
    Run(10.0f);
    EXPECT_EQ(overlay.GetHintCount(), 1) << "without auto-hide it stays";
    // The timer stops at 1.0 while the hint is held, however long that lasts.
    EXPECT_FLOAT_EQ(overlay.GetHintTimer(), 1.0f);
    overlay.CloseCurrentHint();
    // The closed hint's timer runs on from 1.0: to 2.5 here, short of its 3.0 s, and to 3.125
    // after the next five frames.
    Run(1.5f);
    EXPECT_EQ(overlay.GetHintCount(), 1);
    Run(0.625f);
    EXPECT_EQ(overlay.GetHintCount(), 0) << "hidden, it runs out its time";

    overlay.ShowHint(4, 1.0f, true, "", cGuiOverlay::HT_LOCATION);
    std::vector<cText> frames[2];
    // Two frames in a row are kept so that their positions can be compared; a sliding hint would
    // have moved between them.
    for (auto& frame : frames)
    {
        overlay.Draw();
        // Only the large font's texts count, which leaves exactly one for each frame.
        for (const cText& text : TakeTexts())
            if (text.mSlot == cFontCache::BOLD36)
                frame.push_back(text);
        ASSERT_EQ(frame.size(), 1u);
    }
    EXPECT_EQ(frames[1][0].mText, "THE BRIDGE");
    EXPECT_EQ(frames[1][0].mColour & 0x00FFFFFFu, 0x00FFDD00u) << "yellow";
    EXPECT_FLOAT_EQ(frames[0][0].mX, frames[1][0].mX) << "no slide";
    overlay.ShowHint(4, -5.0f, true, "", cGuiOverlay::HT_DEFAULT);
    EXPECT_EQ(overlay.GetHintCount(), 1) << "a negative time clears the queue first";
    EXPECT_FLOAT_EQ(overlay.GetHint(0)->mTime, 5.0f);
}

TEST_F(Overlay, QueuesAreBoundedAndALongTokenHintIsCut)
{
    cGuiOverlay& overlay = Make();
    // Nothing is drawn in this loop, so no entry can run out and the bound alone holds the counts
    // down.
    for (int i = 0; i < cGuiOverlay::MAX_QUEUED + 10; ++i)
    {
        overlay.ShowSubtitle(1, 1.0f);
        overlay.ShowHint(3, 1.0f, true, "", 0);
        overlay.AddMessage("radio", 0);
    }
    EXPECT_EQ(overlay.GetSubtitleCount(), cGuiOverlay::MAX_QUEUED);
    EXPECT_EQ(overlay.GetHintCount(), cGuiOverlay::MAX_QUEUED);
    EXPECT_EQ(overlay.GetMessageCount(), cGuiOverlay::MAX_QUEUED);
    overlay.RemoveAllHints();
    EXPECT_EQ(overlay.GetHintCount(), 0);

    // 320 characters of "#Up#": cut at 255, laid out and drawn without harm.
    SetKeyboardMode(true);
    // A cut at 255 doesn't fall between tokens: 63 of them take 252 characters, and the three left
    // are an unclosed "#Up" that the layout has to cope with.
    overlay.ShowHint(5, 1.0f, true, "", 0);
    ASSERT_EQ(overlay.GetHintCount(), 1);
    // The widest case, as if every character kept were an icon.
    EXPECT_LE(overlay.GetHint(0)->mText->GetReadingLength(), 255 * cRichText::ICON_READING_LENGTH);
    Run(0.5f);
}

TEST_F(Overlay, AMessageLivesItsTimeAndTheDebugLinesKeepTen)
{
    cGuiOverlay& overlay = Make();
    overlay.AddMessage("first", 0);
    overlay.AddMessage("second", 3);
    // 34 frames are 4.25 s, 35 are 4.375 s: past 4.327869.
    Run(34 * FRAME);
    EXPECT_EQ(overlay.GetMessageCount(), 2);
    // The 35th frame ends the first message, and the 0.047131 s left over (4.375 - 4.327869)
    // already count for the second.
    overlay.Draw();
    ASSERT_EQ(overlay.GetMessageCount(), 1);
    EXPECT_STREQ(overlay.GetMessage(0), "second");
    EXPECT_NEAR(overlay.GetMessageAge(), 0.047131f, 1e-4f);
    // Slid in from the right, the line is on the screen a second later.
    Run(8 * FRAME);
    // Nine frames after the change, 1.125 s, so the slide is over when the texts are looked at.
    overlay.Draw();
    const auto texts = TakeTexts();
    bool red = false;
    for (const auto& text : texts)
        red = red || (text.mText == "SECOND" && (text.mColour & 0x00FFFFFFu) == 0x00FF2900u);
    EXPECT_TRUE(red) << "upper case, in the kind's red";

    for (int i = 1; i <= 11; ++i)
        overlay.AddDebugMessage(("line " + std::to_string(i)).c_str(), i % 5);
    ASSERT_EQ(overlay.GetDebugMessageCount(), cGuiOverlay::DEBUG_LINES);
    EXPECT_STREQ(overlay.GetDebugMessage(0), "line 2");
    EXPECT_EQ(overlay.GetDebugMessageColour(0).GetARGB(), 0xFFFFFF00u) << "kind 2 yellow";
    EXPECT_EQ(overlay.GetDebugMessageColour(2).GetARGB(), 0xFFFF8000u) << "kind 4 orange";
}

TEST_F(Overlay, VoiceEventsFollowTheirChanceSpacingAndSpeaker)
{
    cSettingsGroup& sound = Settings("Sound");
    sound.SetString("VOEvent_MaxCrankle_Onhit", "VO/ONHIT_A");
    sound.SetString("VOEvent_MaxVessa_Onhit", "VO/ONHIT_B");
    sound.SetString("VODelay_Onhit", "5");
    sound.SetString("VOEvent_MaxCrankle_Boost", "VO/BOOST_A");
    sound.SetString("VOPercent_Boost", "0");
    cGuiOverlay& overlay = Make();
    // Indices into the overlay's voice events, which answer to the names Boost and Onhit in the
    // settings above.
    constexpr int BOOST = 0;
    constexpr int ONHIT = 13;

    overlay.SetMissionTimeOverride(10.0f);
    overlay.PlayVoiceEvent(BOOST);
    EXPECT_FALSE(overlay.IsAnyVoiceEventPlaying()) << "0 percent never plays";

    overlay.PlayVoiceEvent(ONHIT);
    EXPECT_TRUE(overlay.IsVoiceEventPlaying(ONHIT));
    EXPECT_STREQ(overlay.GetVoiceInstance(ONHIT, true).GetEventName(), "VO/ONHIT_A");
    EXPECT_TRUE(overlay.IsDucking());
    // The line and its ducking are ended by hand, so that the silence checked next comes from the
    // spacing and not from a line still in progress.
    overlay.StopAllVoiceEvents();

    overlay.SetMissionTimeOverride(13.0f);
    overlay.PlayVoiceEvent(ONHIT);
    EXPECT_FALSE(overlay.IsAnyVoiceEventPlaying()) << "3 s after the last: within the 5 s spacing";

    // Queued behind a subtitle the event is dropped, and its time is still taken.
    overlay.SetMissionTimeOverride(16.0f);
    overlay.ShowSubtitle(1, 5.0f);
    overlay.PlayVoiceEvent(ONHIT);
    EXPECT_FALSE(overlay.IsAnyVoiceEventPlaying());
    overlay.ClearSubtitles();
    // 9 s after the last line heard, but only 3 s after the dropped one. Silence here shows that a
    // dropped event starts the spacing anew.
    overlay.SetMissionTimeOverride(19.0f);
    overlay.PlayVoiceEvent(ONHIT);
    EXPECT_FALSE(overlay.IsAnyVoiceEventPlaying()) << "16 s counted as its last play";

    // The speaker decides which setting names the event, so the same call now starts the second
    // sound. 30 is far enough from the last time for the spacing to let it through.
    overlay.SetFirstSpeaker(false);
    overlay.SetMissionTimeOverride(30.0f);
    overlay.PlayVoiceEvent(ONHIT);
    EXPECT_TRUE(overlay.IsVoiceEventPlaying(ONHIT));
    EXPECT_STREQ(overlay.GetVoiceInstance(ONHIT, false).GetEventName(), "VO/ONHIT_B");

    overlay.SetHidden(true);
    EXPECT_FALSE(overlay.IsAnyVoiceEventPlaying()) << "hiding the overlay stops it";
    overlay.SetHidden(false);
    overlay.SetMissionTimeOverride(40.0f);
    overlay.PlayVoiceEvent(ONHIT);
    EXPECT_TRUE(overlay.IsAnyVoiceEventPlaying());
    // The line ends with the step (no sound device): ducking ends once its time has run.
    overlay.StepUpdate();
    // The query stays true while the ducking runs, even after the sound itself has ended.
    EXPECT_TRUE(overlay.IsAnyVoiceEventPlaying()) << "until the ducking time has run";
    Run(1.0f);
    EXPECT_FALSE(overlay.IsAnyVoiceEventPlaying());
    EXPECT_FALSE(overlay.IsDucking());
    // Each call counts, played or not: at 10, 13, 16, 19, 30 and 40.
    EXPECT_EQ(overlay.GetVoiceEventRequests(ONHIT), 6);
}

namespace
{
// The visible masks whose picture's name ends as given.
std::vector<const VisScreenMask_cl*> ShownMasks(const std::string& ending)
{
    // The masks belong to the overlay and others, so the pointers are good only as long as those
    // masks live. Callers use them before the next change.
    std::vector<const VisScreenMask_cl*> masks;
    for (int i = 0; i < VisScreenMask_cl::GetLiveCount(); ++i)
    {
        const VisScreenMask_cl* mask = VisScreenMask_cl::GetLive(i);
        const std::string name = mask->GetTextureFileName();
        // The length is checked first, since the subtraction below would wrap round for a name
        // shorter than the ending.
        if (mask->IsVisible() && name.size() >= ending.size() &&
            name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
            masks.push_back(mask);
    }
    return masks;
}
}

TEST_F(Overlay, ACompletedObjectiveBlendsToGreenHoldsFadesAndLeaves)
{
    cGuiOverlay& overlay = Make();
    overlay.AddMessage("Take the bridge", 0, 1, true, true, -1);
    EXPECT_EQ(overlay.GetMessageCount(), 0) << "a negative score keeps it off the message line";
    ASSERT_EQ(overlay.GetObjectiveCount(), 1);
    Run(2.0f);
    overlay.AddMessage("Take the bridge", 0, 1, true, true, -1);
    EXPECT_FALSE(overlay.GetObjective(0)->mChanging) << "the same state changes nothing";

    overlay.AddMessage("Take the bridge", 0, 2, true, true, -1);
    // The entry is found again by its text, so the new state changes it instead of adding a second
    // one.
    ASSERT_EQ(overlay.GetObjectiveCount(), 1);
    EXPECT_EQ(overlay.GetObjective(0)->mPreviousState, 1);
    Run(1.0f);
    // The colour goes from white to 40F028 over 2 s. After 1 s each part is midway and cut down:
    // (255 + 64) / 2 gives 9F, (255 + 240) / 2 gives F7, (255 + 40) / 2 gives 93.
    EXPECT_EQ(overlay.GetObjectiveColour(*overlay.GetObjective(0)).GetARGB(), 0xFF9FF793u) << "half way to green";
    // One frame short of the second, as the Draw() below supplies the last one and leaves its
    // texts to be counted.
    Run(1.0f - FRAME);
    overlay.Draw();
    int drawn = 0;
    int outlined = 0;
    for (const cText& text : TakeTexts())
    {
        drawn += text.mText == "TAKE THE BRIDGE" && text.mSlot == cFontCache::BOLD36 && text.mColour == 0xFF40F028u;
        outlined += text.mText == "TAKE THE BRIDGE" && text.mSlot == cFontCache::BOLD36STROKE;
    }
    EXPECT_EQ(drawn, 1) << "green after 2 s, drawn once";
    EXPECT_EQ(outlined, 1) << "over one outline";
    EXPECT_EQ(ShownMasks("objective_check.dds").size(), 1u);
    // The hold hasn't begun to run yet; it starts once the blend is complete.
    EXPECT_FLOAT_EQ(overlay.GetObjective(0)->mHold, 3.5f);

    Run(3.5f);
    ASSERT_EQ(overlay.GetObjectiveCount(), 1);
    EXPECT_EQ(overlay.GetObjective(0)->mState, cGuiOverlay::OBJECTIVE_STATE_GONE) << "held 3.5 s, now fading";
    // The entry stays listed through its 2 s fade and is removed only at the end of it.
    Run(2.0f);
    EXPECT_EQ(overlay.GetObjectiveCount(), 0);
    EXPECT_TRUE(ShownMasks("objective_check.dds").empty());

    // A new exclusive root takes the primary entries away and keeps the others.
    overlay.AddMessage("Primary", 0, 1, true, true, -1);
    // The false here makes it a sub-entry, which is what RemovePrimaryObjectives() spares.
    overlay.AddMessage("Secondary", 0, 4, false, true, -1);
    overlay.RemovePrimaryObjectives();
    ASSERT_EQ(overlay.GetObjectiveCount(), 1);
    EXPECT_TRUE(overlay.GetObjective(0)->mSubEntry);
}

TEST_F(Overlay, TheSecondBarShowsItsFillOrOneAnimationPicture)
{
    cGuiOverlay& overlay = Make();
    overlay.SetBar2Text(4);
    struct cCase
    {
        int mode;
        float percent;
        size_t parts;           // HpBar<colour>1..3 shown
        const char* animation;  // the one animation picture shown, or null
    } cases[] = {
        {1, 3.0f, 0, "HpBarRedAnim2.dds"},
        {1, -5.0f, 0, "HpBarRedAnim4.dds"},
        {1, 5.0f, 0, "HpBarRedAnim1.dds"},
        {2, 100.0f, 3, nullptr},
        {2, 52.5f, 3, nullptr},
    };
    // One overlay runs through all the cases, so each also shows that the pictures of the one
    // before are gone. The last case, 52.5, leaves the bar as the checks after the loop need it.
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.percent);
        overlay.SetBar2Visible(c.mode);
        overlay.SetBar2Value(c.percent);
        overlay.Draw();
        const char* colour = c.mode == 1 ? "Red" : "Green";
        size_t parts = 0;
        for (int part = 1; part <= 3; ++part)
            parts += ShownMasks("HpBar" + std::string(colour) + std::to_string(part) + ".dds").size();
        EXPECT_EQ(parts, c.parts);
        // The endings fit either colour, so an animation picture left over in the other colour
        // would be counted as well.
        EXPECT_EQ(ShownMasks("Anim1.dds").size() + ShownMasks("Anim2.dds").size() + ShownMasks("Anim3.dds").size() +
                      ShownMasks("Anim4.dds").size(),
                  c.animation ? 1u : 0u);
        if (c.animation)
        {
            EXPECT_EQ(ShownMasks(c.animation).size(), 1u);
        }
        EXPECT_EQ(ShownMasks("HpFrame2.dds").size(), 1u);
        bool caption = false;
        for (const cText& text : TakeTexts())
            caption = caption || text.mText == "THE BRIDGE";
        EXPECT_TRUE(caption) << "the caption, upper case";
    }
    // Half full: the middle part is cut and the right cap moves left by the missing part. The
    // right cap's place when full is x 595, the bar standing right of the radar's ring.
    const VisScreenMask_cl* middle = ShownMasks("HpBarGreen2.dds").at(0);
    // Both masks have to come from the same drawn frame, because the cap's place depends on the
    // middle part.
    const VisScreenMask_cl* right = ShownMasks("HpBarGreen3.dds").at(0);
    // 5 to 100 percent is spread over 0.02 to 1. For 52.5: 0.475 * 1.0526316 is 0.5, times 0.98 is
    // 0.49, plus 0.02 is 0.51.
    const float fill = (0.525f - 0.05f) * 1.0526316f * 0.98f + 0.02f;
    // The drawn width divided by the fill is the full width; times fill - 1, here -0.49, it is the
    // distance the cap moves left.
    EXPECT_NEAR(right->GetPosX(), 595.0f - 0.5f + middle->GetTargetWidth() / fill * (fill - 1.0f), 0.01f);
    overlay.SetBar2Visible(0);
    overlay.Draw();
    EXPECT_TRUE(ShownMasks("HpFrame2.dds").empty());
    EXPECT_TRUE(ShownMasks("HpBarGreen2.dds").empty());
}

TEST_F(Overlay, AwardsTurnAndGrowAndScoredCompletionsBecomeAwards)
{
    Settings("Global").SetString("ObjectiveScorePrimary", "30");
    cGuiOverlay& overlay = Make();
    // A direct award shows its number as given. Only the points that come in through AddMessage()
    // are scaled.
    overlay.ShowAward(4, VColorRef(255, 255, 255, 255), "250", VColorRef(255, 255, 255, 255));
    EXPECT_EQ(std::u16string(overlay.GetAward(0)->mTitle), u"THE BRIDGE");
    // The fixture's mission plays on difficulty 2: points show doubled.
    overlay.AddMessage("Take the bridge", 0, 2, true, false, 0);
    overlay.AddMessage("Take the bridge", 0, 2, false, false, 250);
    EXPECT_EQ(overlay.GetMessageCount(), 0) << "a scored completion is an award, not a line";
    ASSERT_EQ(overlay.GetAwardCount(), 3);
    // The 30 from the settings stands in for the 0 points and is then doubled like any other
    // score.
    EXPECT_EQ(std::u16string(overlay.GetAward(1)->mNumber), u"60") << "0 points: the setting's";
    EXPECT_EQ(std::u16string(overlay.GetAward(2)->mNumber), u"500");
    EXPECT_EQ(overlay.GetAward(1)->mTitleColour.GetARGB(), 0xFF40F028u);
    EXPECT_EQ(overlay.GetAward(1)->mNumberColour.GetARGB(), 0xFFFFDD00u);

    Run(0.5f);
    VisDrawList_cl& list = VisDrawList_cl::Frame();
    // Empties the shared list, so that the count below covers one frame. Run() isn't used for that
    // frame, because it would take the texts away before they could be flushed into the list.
    list.Clear();
    overlay.Draw();
    VisFont_cl::FlushAllTextEntries(list);
    list.GatherScreenMasks();
    int turned = 0;
    for (int i = 0; i < list.GetItemCount(); ++i)
    {
        const VisDrawItem2D& item = *list.GetItem(i);
        // The outline of the number is in another font slot and so isn't counted.
        if (item.mKind == VisDrawItem2D::KIND_TEXT && item.mText == "250")
            turned += item.mAngle != 0.0f && item.mFontSlot == cFontCache::BOLD36;
        const bool splatter = std::string(item.mTexture.AsChar()).find("splatter.dds") != std::string::npos;
        if (item.mKind == VisDrawItem2D::KIND_MASK && splatter)
            turned += item.mAngle != 0.0f && item.mWidth > 0.0f;
    }
    EXPECT_EQ(turned, 2) << "the number line and the splatter, turned";
    list.Clear();
    // Seventeen frames in all, 2.125 s, so the first award has had its 2 s and the other two are
    // still queued.
    Run(1.5f);
    EXPECT_EQ(overlay.GetAwardCount(), 2) << "2 s each, one after the other";
    overlay.SetHidden(true);
    EXPECT_EQ(overlay.GetAwardCount(), 0) << "hiding clears the awards";
    overlay.ShowAward(4, VColorRef(255, 255, 255, 255), "250", VColorRef(255, 255, 255, 255));
    overlay.AddMessage("Take the bridge", 0, 2, false, false, 250);
    EXPECT_EQ(overlay.GetAwardCount(), 0) << "none while hidden";
}

TEST_F(Overlay, TheClockPulsesInItsLastSecondsAndAnnouncesThem)
{
    cGuiOverlay& overlay = Make();
    // Gives the clock's line height in a new frame, or -1 when the clock wasn't drawn.
    auto clockHeight = [&] {
        overlay.Draw();
        for (const cText& text : TakeTexts())
            if (text.mText == "00:20" && text.mSlot == cFontCache::THIN50)
                return text.mLineHeight;
        return -1.0f;
    };
    overlay.SetTimerDisplay("00:20", 15.0f, 20.0f, -1, 2);
    // With 20 s left the clock doesn't pulse, so this height is the measure for the ratio below.
    const float plain = clockHeight();
    ASSERT_GT(plain, 0.0f);
    EXPECT_EQ(ShownMasks("data\\gui\\Time.dds").size(), 1u);
    // The fraction of the remaining second sets the size: 4.25 leaves 0.25, and the clock is drawn
    // 1.25 times as high.
    overlay.SetTimerDisplay("00:20", 15.0f, 4.25f, -1, 2);
    EXPECT_NEAR(clockHeight() / plain, 1.25f, 1e-3f) << "a quarter of the way through a second";
    overlay.SetTimerDisplay("00:20", 15.0f, 5.0f, -1, 2);
    (void)clockHeight();
    EXPECT_EQ(overlay.GetVoiceEventRequests(20), 1) << "Timeremain5";
    (void)clockHeight();
    // A second frame with the same 5.0 s left asks for nothing more, although the request comes
    // from drawing.
    EXPECT_EQ(overlay.GetVoiceEventRequests(20), 1) << "once a second";

    // Each step runs the times on; the mission's next setting replaces them.
    overlay.StepUpdate();
    // One step takes 0.05 s. The two frames drawn before haven't moved the times, so they run by
    // steps and not by frames.
    EXPECT_FLOAT_EQ(overlay.GetTimerRemaining(), 4.95f);
    EXPECT_FLOAT_EQ(overlay.GetTimerElapsed(), 15.05f);
    overlay.SetTimerDisplay("00:20", 15.0f, 20.0f, -1, 2);
    EXPECT_FLOAT_EQ(overlay.GetTimerRemaining(), 20.0f);
}

TEST_F(Overlay, TheClockSlidesInAndOutAgain)
{
    cGuiOverlay& overlay = Make();
    // Gives the clock's x in a new frame; -1000 stands for a clock that wasn't drawn.
    auto clockX = [&] {
        overlay.Draw();
        for (const cText& text : TakeTexts())
            if (text.mText == "01:00" && text.mSlot == cFontCache::THIN50)
                return text.mX;
        return -1000.0f;
    };
    overlay.SetTimerDisplay("01:00", 0.0f, 60.0f, -1, 1);
    // The first frame has to be taken before Run(), as it is the only one close to the start of
    // the slide.
    const float entering = clockX();
    Run(cGuiOverlay::CLOCK_SLIDE_TIME);
    const float placed = clockX();
    EXPECT_GT(entering, placed + 250.0f) << "in from the right, along the curve";
    EXPECT_EQ(ShownMasks("data\\gui\\Time.dds").size(), 1u);

    overlay.ClearTimerDisplay();
    // The clock no longer counts as shown from here on, while its text and picture go on being
    // drawn until the slide ends.
    EXPECT_FALSE(overlay.IsTimerShown());
    EXPECT_TRUE(overlay.IsTimerSlidingOut());
    Run(2.0f);
    // 17 frames after the clearing, 2.125 s. The next look is at 2.75 s and the last at 3.375 s,
    // past the end of the slide.
    const float leaving = clockX();
    EXPECT_LT(leaving, placed - 50.0f);
    Run(0.5f);
    EXPECT_LT(clockX(), leaving - 50.0f) << "out to the left";
    EXPECT_EQ(ShownMasks("data\\gui\\Time.dds").size(), 1u) << "the picture leaves with the text";
    Run(0.5f);
    EXPECT_EQ(clockX(), -1000.0f) << "gone after 3 s";
    EXPECT_TRUE(ShownMasks("data\\gui\\Time.dds").empty());
    EXPECT_STREQ(overlay.GetTimerClock(), "");

    // Set again, it slides in afresh; a clock never drawn, or an empty text, goes at once.
    overlay.SetTimerDisplay("01:00", 0.0f, 60.0f, -1, 1);
    // A finished slide leaves nothing behind: the clock starts at the right again and not where it
    // left.
    EXPECT_GT(clockX(), placed + 250.0f);
    overlay.SetTimerDisplay("", 0.0f, 60.0f, -1, 1);
    EXPECT_EQ(clockX(), -1000.0f);
    overlay.SetTimerDisplay("01:00", 0.0f, 60.0f, -1, 1);
    // No frame was drawn since the clock was set, so there is nothing on the screen to slide out.
    overlay.ClearTimerDisplay();
    EXPECT_FALSE(overlay.IsTimerSlidingOut());
    EXPECT_EQ(clockX(), -1000.0f);
}

TEST_F(Overlay, AHiddenOverlayShowsTheLetterbox)
{
    // The letterbox: the untextured masks of order 1100.
    auto bars = [] {
        // The order picks the letterbox out of all the live masks; the empty texture name is
        // checked separately below.
        std::vector<const VisScreenMask_cl*> masks;
        for (int i = 0; i < VisScreenMask_cl::GetLiveCount(); ++i)
            if (const VisScreenMask_cl* mask = VisScreenMask_cl::GetLive(i); mask->IsVisible() && mask->GetOrder() == 1100)
                masks.push_back(mask);
        return masks;
    };
    cGuiOverlay& overlay = Make();
    overlay.Draw();
    EXPECT_TRUE(bars().empty());
    cPlayerHud* hud = MyGameManager::GlobalManager().GetPlayer(0)->GetHud();
    ASSERT_NE(hud, nullptr);
    hud->SetMissionAreaWarning(true);
    overlay.SetHidden(true);
    EXPECT_FALSE(hud->IsMissionAreaWarningOn()) << "the HUD's warning ends with the view";
    // The bars follow the hidden state when the next frame is drawn, so each change needs a Draw()
    // before the count.
    overlay.Draw();
    const auto shown = bars();
    ASSERT_EQ(shown.size(), 2u);
    for (const VisScreenMask_cl* bar : shown)
    {
        EXPECT_STREQ(bar->GetTextureFileName(), "");
        EXPECT_FLOAT_EQ(bar->GetTargetWidth(), 1280.0f);
        EXPECT_FLOAT_EQ(bar->GetTargetHeight(), 88.0f) << "(720 - 544) / 2";
        EXPECT_EQ(bar->GetColor().GetARGB(), 0xFF000000u);
    }
    EXPECT_FLOAT_EQ(shown[0]->GetPosY(), 0.0f);
    // The lower bar ends at the bottom edge: 720 - 88 = 632.
    EXPECT_FLOAT_EQ(shown[1]->GetPosY(), 632.0f);
    overlay.SetHidden(false);
    overlay.Draw();
    EXPECT_TRUE(bars().empty());
}

TEST_F(Overlay, TheLastDeviceUsedChoosesKeyboardOrPadPictures)
{
    VInputDeviceManagerPC& devices = VInputDeviceManagerPC::Get();
    // The device manager is shared by the whole process, so it is reset here and again at the end
    // to keep key states from passing between tests.
    devices.Reset();
    int space = 0, padA = 0;
    ASSERT_TRUE(VInputControlFromName("CT_KB_SPACE", space));
    ASSERT_TRUE(VInputControlFromName("CT_PAD_A", padA));
    mMenus->FollowLastInputDevice();
    EXPECT_FALSE(IsKeyboardMode()) << "nothing pressed: the mode stays";
    EXPECT_FALSE(mMenus->HasInputDeviceChanged());

    ASSERT_TRUE(devices.GetKeyboard().SetKeyDown(space, true));
    // The key must still be down during this call, since the device in use is read from what is
    // pressed. It is let go only afterwards.
    mMenus->FollowLastInputDevice();
    ASSERT_TRUE(devices.GetKeyboard().SetKeyDown(space, false));
    EXPECT_TRUE(IsKeyboardMode());
    EXPECT_TRUE(mMenus->HasInputDeviceChanged());
    // Ends the frame's notice of a change without touching the mode itself.
    mMenus->UpdateInput();
    EXPECT_FALSE(mMenus->HasInputDeviceChanged()) << "for one frame";
    EXPECT_TRUE(IsKeyboardMode());

    // The same sequence with a pad button has to switch the mode back, so neither device keeps it
    // for good.
    ASSERT_TRUE(devices.GetPad(1)->SetButtonDown(padA, true));
    mMenus->FollowLastInputDevice();
    ASSERT_TRUE(devices.GetPad(1)->SetButtonDown(padA, false));
    EXPECT_FALSE(IsKeyboardMode());
    EXPECT_TRUE(mMenus->HasInputDeviceChanged());
    devices.Reset();
}

TEST_F(Overlay, ConnectionEventsAreGreenDebugLines)
{
    cGuiOverlay& overlay = Make();
    cNetworkManager* network = MyGameManager::GlobalManager().GetNetworkManager();
    ASSERT_NE(network, nullptr);
    // The events are called directly, with no connection made; the overlay has to exist by then to
    // receive the lines.
    network->OnHostCreated();
    network->OnConnectionAccepted();
    ASSERT_EQ(overlay.GetDebugMessageCount(), 2);
    EXPECT_STREQ(overlay.GetDebugMessage(0), "HOST Created");
    EXPECT_STREQ(overlay.GetDebugMessage(1), "Connection accepted !!!!!!!");
    EXPECT_EQ(overlay.GetDebugMessageColour(0).GetARGB(), 0xFF00FF00u);
    EXPECT_EQ(overlay.GetDebugMessageColour(1).GetARGB(), 0xFF00FF00u);
}

TEST_F(Overlay, QueuedSubtitlesReadInANewLanguage)
{
    cGuiOverlay& overlay = Make();
    overlay.ShowSubtitle(1, 0.0f);
    // The language changes while the line waits in the queue. The frame after it must show the
    // last column's "ru", so the text can't be fixed when it is queued.
    ASSERT_TRUE(cLocTable::Instance()->SetLanguage(2));
    overlay.Draw();
    ASSERT_EQ(overlay.GetSubtitleCount(), 1);
    EXPECT_STREQ(overlay.GetSubtitle(0)->mText.ToUtf8().AsChar(), "ru");
    EXPECT_STREQ(overlay.GetSubtitle(0)->mSpeaker, "_MAX_") << "the speaker comes from the key";
    bool drawn = false;
    for (const cText& text : TakeTexts())
        drawn = drawn || text.mText == "ru";
    EXPECT_TRUE(drawn);
}
