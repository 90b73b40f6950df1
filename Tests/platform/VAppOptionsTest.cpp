#include "Vision/VAppOptions.h"

#include <gtest/gtest.h>

#include <vector>

TEST(VAppOptions, SeparatesFrameFlagsFromGameWords)
{
    const char* argv[] = {"game", "afg3", "--frames", "600", "cook", "--frame-time", "0.016667", "--headless", "pc"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(9, argv, error)) << error.AsChar();
    EXPECT_EQ(options.mFrames, 600);
    EXPECT_DOUBLE_EQ(options.mFrameTime, 0.016667);
    EXPECT_TRUE(options.mHeadless);
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "afg3 cook pc");
}

TEST(VAppOptions, RefusesBadFlags)
{
    const std::vector<std::vector<const char*>> cases = {
        {"game", "--frames"},
        {"game", "--frames", "-3"},
        {"game", "--frames", "12x"},
        {"game", "--frame-time", "0"},
        {"game", "--frame-time", "nan"},
        {"game", "--frame-time", "1e9"},
        {"game", "--data-root", ""},
        {"game", "--input-script"},
        {"game", "--input-script", ""},
        {"game", "--fullscreen"},
        {"game", "--port", "65536"},
        {"game", "--peer-port", "-1"},
        {"game", "--join"},
        {"game", "--net-probe", "x"},
        {"game", "--host", "--join", "127.0.0.1"},
    };
    for (const auto& argv : cases)
    {
        SCOPED_TRACE(argv.back());
        VAppOptions options;
        VString error;
        EXPECT_FALSE(options.Parse(static_cast<int>(argv.size()), argv.data(), error));
        EXPECT_FALSE(error.IsEmpty());
    }
}

TEST(VAppOptions, RunsAFewSecondsOfGameTimeByDefault)
{
    const char* argv[] = {"game"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(1, argv, error));
    EXPECT_EQ(options.mFrames, 180);
    EXPECT_NEAR(options.mFrames * options.mFrameTime, 3.0, 1e-9);
    EXPECT_FALSE(options.mRealTime);
}

TEST(VAppOptions, TakesAnInputScriptPathAsGiven)
{
    const char* argv[] = {"game", "--input-script", "runs/title.txt", "afg3"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(4, argv, error)) << error.AsChar();
    EXPECT_STREQ(options.mInputScript.AsChar(), "runs/title.txt");
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "afg3");
}

TEST(VAppOptions, TakesTheNetworkTestsOptions)
{
    const char* argv[] = {"game", "outpost", "--join", "10.0.0.2", "--port", "0", "--peer-port", "60001",
                          "--net-trace", "/tmp/join.trace", "--net-probe", "100"};
    VAppOptions options;
    VString error;
    ASSERT_TRUE(options.Parse(12, argv, error)) << error.AsChar();
    EXPECT_FALSE(options.mNetHost);
    EXPECT_STREQ(options.mNetJoinAddress.AsChar(), "10.0.0.2");
    EXPECT_EQ(options.mNetPort, 0);
    EXPECT_EQ(options.mNetPeerPort, 60001);
    EXPECT_STREQ(options.mNetTraceFile.AsChar(), "/tmp/join.trace");
    EXPECT_EQ(options.mNetProbeFrame, 100);
    EXPECT_STREQ(options.mGameCommandLine.AsChar(), "outpost");

    VAppOptions plain;
    ASSERT_TRUE(plain.Parse(1, argv, error));
    EXPECT_EQ(plain.mNetPort, -1) << "the settings' ports stay unless asked";
    EXPECT_EQ(plain.mNetProbeFrame, -1);
}
