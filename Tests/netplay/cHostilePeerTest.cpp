/*
 * Starts the real game as a host in a child process and checks that it keeps running while joiners
 * on loopback send it junk, forged or meaningless packets, or come and go in every way.
 * cHostProcess owns the child, its port and its folder; cNetPeer and cRawEnetClient play the other
 * side. The host is watched from outside, through its trace and output files, which are read again
 * and again until an expected line turns up or a deadline passes. Two tests bring a joiner into
 * play first, by introduction, level loading, ready and start in that order; the last one stops at
 * the introduction, as it is about the joiner slot. Each test then lets the host run out its frame
 * count and reads its exit report.
 */
#include "msggen/msGenAllPlayerNetworkInfoFromHost.h"
#include "msggen/msGenChangeAreaOnEnter.h"
#include "msggen/msGenChangeNetEntityID.h"
#include "msggen/msGenLevelLoadingReady.h"
#include "msggen/msGenMultiGameSettings.h"
#include "msggen/msGenPlayerNetworkInfo.h"
#include "msggen/msGenSetUnitBehaviour.h"
#include "msggen/msGenSetUnitRunsOnAll.h"
#include "msggen/msGenSetUnitTeam.h"
#include "msggen/msGenStartAirPlaneOnPath.h"
#include "msggen/msGenStartGame.h"
#include "msggen/msGenStartLevelLoading.h"
#include "msggen/msGenUnregisterEntityID.h"
#include "net/cMsgStream.h"
#include "netplay/cGamePacketBytes.h"
#include "netplay/cRawEnetClient.h"

#include "Net/cNetPeer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the host
// inherits the environment of the test run.
extern char** environ;

namespace
{
using Clock = std::chrono::steady_clock;
using eEvent = cNetPeer::eEvent;
constexpr uint8_t COMMAND = PACKET_COMMAND_KIND;
constexpr uint8_t SYSTEM = PACKET_SYSTEM_KIND;

// Gives an empty string for a file that cannot be opened, so callers can poll for the trace before
// the host has created it.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The last network frame the host's trace reports.
long LastTracedFrame(const std::string& trace)
{
    // Searches from the end for the newest clock line, then forward for its frame: "clock ms=500
    // frame=31" gives 31. The 6 skips "frame=", and strtol stops at the first character that is no
    // digit. The result is -1 while no such line exists, which is below every frame number the
    // tests wait for.
    const size_t at = trace.rfind("clock ms=");
    const size_t frame = at == std::string::npos ? at : trace.find("frame=", at);
    return frame == std::string::npos ? -1 : std::strtol(trace.c_str() + frame + 6, nullptr, 10);
}

// Sets the id and hands the message back, so that it can be made inside the list given to
// GamePacketBytes. Null passes through, and GamePacketBytes then reports it as a test failure.
template <class T>
T* WithNetId(T* msg, uint32_t id)
{
    if (msg)
        msg->mNetId = id;
    return msg;
}

// The game sits beside the test program. Asked at run time: a path compiled in may come
// from another checkout through the shared compiler cache.
std::string ProgramFolder()
{
    // readlink does not end the path with a zero, so the string below is built from the returned
    // length.
    char path[4096] = {};
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    // The "/x" stands in for a program name: the next line cuts at the last slash, which would
    // otherwise take the final folder off the compiled-in path.
    const std::string self = length > 0 ? std::string(path, static_cast<size_t>(length)) : std::string(VALDRAKE_BIN_DIR) + "/x";
    return self.substr(0, self.rfind('/'));
}

// A host process of the developer network test, on a free port and its own folders.
class cHostProcess
{
public:
    // options is pasted into the command directly after the frame count, so text that is not empty
    // has to begin with a space, as " --verbose" does. Failures do not throw: they leave mPort at
    // 0 or mPid at -1, and each test asserts both before going on.
    explicit cHostProcess(int frames = 3600, const std::string& options = "")
    {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char folder[] = "/tmp/valdrake-hostile-XXXXXX";
        mFolder = mkdtemp(folder) ? folder : "/tmp";
        {
            // Starting on port 0 lets the system choose a port. The probe lives only in this
            // block, so it is gone before the game is told to listen on the same number.
            cNetPeer probe;
            if (probe.Start(0, "127.0.0.1"))
                mPort = probe.GetBoundPort();
        }
        mTrace = mFolder + "/host.trace";
        mOutput = mFolder + "/host.out";
        const std::string game = ProgramFolder() + "/ValdrakeGame";
        const std::string port = std::to_string(mPort);
        // exec puts the game in the shell's place under the same pid; without it mPid would be the
        // shell, and the kill and the exit status would be the shell's too. Standard error goes
        // into the same file as standard output, which is where the tests look for sanitizer
        // reports.
        const std::string command = "cd '" + mFolder + "' && XDG_RUNTIME_DIR='" + mFolder + "' XDG_DATA_HOME='" +
                                    mFolder + "/data' exec '" + game + "' --realtime --frames " + std::to_string(frames) +
                                    options + " outpost --host --port " + port + " --net-trace '" + mTrace + "' > '" +
                                    mOutput + "' 2>&1";
        const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
        // posix_spawn returns an error number instead of setting errno, so anything but 0 means
        // that no child was started.
        if (posix_spawn(&mPid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            mPid = -1;
    }

    ~cHostProcess()
    {
        // A child already collected by WaitForExit is left alone, because the system may have
        // given its pid to another process since.
        if (mPid > 0 && !mExited)
        {
            kill(mPid, SIGKILL);
            // Collects the killed child, which would otherwise stay in the process table as a
            // zombie until the test program ends.
            waitpid(mPid, nullptr, 0);
        }
        if (!HasFailure())
            std::system(("rm -rf '" + mFolder + "'").c_str());
    }

    static bool HasFailure() { return testing::Test::HasFailure(); }

    // The exit status, or -1 when it did not end in time.
    int WaitForExit(std::chrono::seconds limit)
    {
        // Polls without blocking so that the limit holds even for a host that hangs; such a host
        // is still running on return and is killed by the destructor.
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline)
        {
            int status = 0;
            if (waitpid(mPid, &status, WNOHANG) == mPid)
            {
                mExited = true;
                // A death by signal becomes 128 plus the signal number, as shells report it:
                // SIGABRT, 6, gives 134. That way a crash cannot pass for exit status 0.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return -1;
    }

    bool IsRunning() { return mPid > 0 && !mExited && waitpid(mPid, nullptr, WNOHANG) == 0; }

    std::string mFolder;
    std::string mTrace;
    std::string mOutput;
    // 0 until the probe has found a port.
    uint16_t mPort = 0;
    pid_t mPid = -1;
    // Set once WaitForExit has collected the child; from then on mPid must not be signalled or
    // waited for.
    bool mExited = false;
};

// Takes events until one passes the test; false after the limit.
bool WaitFor(cNetPeer& peer, const std::function<bool(const cNetPeer::cEvent&)>& wanted, std::chrono::seconds limit)
{
    // Events that do not match are taken off the queue and lost, so successive waits have to
    // follow the order in which the host sends things. Events queued behind the match stay for the
    // next call.
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline)
    {
        cNetPeer::cEvent event;
        while (peer.Receive(event))
            if (wanted(event))
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

bool IsSystemMessage(const cNetPeer::cEvent& event, int32_t type)
{
    // The header that GamePacketBytes writes for a system packet is four bytes: kind, sender and a
    // 16-bit frame. Byte 4 is therefore the type of the first message; later messages in the same
    // packet are not looked at.
    return event.mKind == eEvent::Packet && event.mData.size() > 4 && event.mData[0] == SYSTEM && event.mData[4] == type;
}

// Connects and waits for the hello; the host may still be starting.
bool ConnectTo(cNetPeer& peer, uint16_t port, std::chrono::seconds limit)
{
    // The deadline is checked only before an attempt, and an attempt may wait 15 seconds, so the
    // call can overrun its limit by about that much: 90 seconds may become 105.
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline)
    {
        if (!peer.Connect("127.0.0.1", port))
            return false;
        bool failed = false;
        // The wait ends on either outcome, and failed tells them apart: a failed connection or a
        // silent attempt leads to another try, while a Connect that cannot even begin gives up at
        // once.
        const bool accepted = WaitFor(
            peer,
            [&](const cNetPeer::cEvent& event) {
                failed = event.mKind == eEvent::ConnectionFailed;
                return failed || event.mKind == eEvent::ConnectionAccepted;
            },
            std::chrono::seconds(15));
        if (accepted && !failed)
            return true;
    }
    return false;
}

void SendUdpJunk(uint16_t port)
{
    // Sends 500 datagrams with lengths from 1 to 500. The contents come from a generator with a
    // fixed seed, so each run sends the same bytes. Bits 16 to 23 of the state are used because
    // the low bits of such a generator repeat after short cycles.
    const int sock = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    uint32_t seed = 12345;
    for (int i = 0; i < 500; ++i)
    {
        uint8_t junk[600];
        const size_t length = 1 + i % sizeof(junk);
        for (size_t b = 0; b < length; ++b)
            junk[b] = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 16);
        (void)sendto(sock, junk, length, 0, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    }
    close(sock);
}
}

// One well-connected joiner stays through all the cases and serves as the measure: after each case
// the host's frame must have moved on and this joiner must still be connected. The flood comes
// last because it costs the joiner that connection.
TEST(HostilePeer, HostStepsOnThroughEveryAttack)
{
    cHostProcess host;
    ASSERT_GT(host.mPid, 0);
    ASSERT_NE(host.mPort, 0);

    // Joins as the developer test's joiner would, up to play.
    cNetPeer::cOptions loud;
    // Has to stay above 65,536, the largest packet a case below sends through this peer.
    loud.mMaxPacketBytes = 70000;  // it ignores the packet limit
    cNetPeer joiner(loud);
    ASSERT_TRUE(joiner.Start(0));
    ASSERT_TRUE(ConnectTo(joiner, host.mPort, std::chrono::seconds(90))) << ReadFile(host.mOutput);
    const uint64_t hostGuid = [&] {
        const std::vector<cNetPeer::cTraffic> connections = joiner.GetTraffic();
        return connections.empty() ? 0 : connections[0].mGuid;
    }();
    ASSERT_NE(hostGuid, 0u);
    auto send = [&](const std::vector<uint8_t>& bytes, bool reliable = true) {
        EXPECT_TRUE(joiner.Send(hostGuid, bytes.data(), static_cast<uint32_t>(bytes.size()), reliable));
    };
    cMsgPlayerNetworkInfo* info = CreateMsgPlayerNetworkInfo();
    ASSERT_TRUE(info);
    info->mPlayerInfo.mGuid.mValue = joiner.GetGuid();
    info->mPlayerInfo.mName = "Hostile";
    // GamePacketBytes releases the messages it is given, so info must not be touched after this
    // line. The sender is 1, the number under which the host knows its joiner.
    send(GamePacketBytes(SYSTEM, 1, 1, {info}));
    ASSERT_TRUE(WaitFor(joiner, [](const auto& e) { return IsSystemMessage(e, cMsgStartLevelLoading::TYPE_ID); },
                        std::chrono::seconds(60)));
    send(GamePacketBytes(SYSTEM, 1, 1, {CreateMsgLevelLoadingReady()}));
    ASSERT_TRUE(WaitFor(joiner, [](const auto& e) { return IsSystemMessage(e, cMsgStartGame::TYPE_ID); },
                        std::chrono::seconds(90)))
        << ReadFile(host.mOutput);
    // The start message alone does not show that the host is stepping, so the cases wait until the
    // trace has reached frame 20 and have a moving frame count to compare with.
    const auto inPlay = Clock::now() + std::chrono::seconds(60);
    while (LastTracedFrame(ReadFile(host.mTrace)) < 20 && Clock::now() < inPlay)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GE(LastTracedFrame(ReadFile(host.mTrace)), 20) << "the host never got into play";

    constexpr uint32_t HOST_ID = 3;
    // Divided by 16384, this id gives 2 and HOST_ID gives 0, while the new id 16384 + 9 used below
    // gives 1, the number of this joiner. The case thus names ids of two other peers.
    constexpr uint32_t OTHER_JOINER_ID = 2 * 16384 + 3;
    struct Case
    {
        const char* name;
        std::function<void()> attack;
    };
    const Case cases[] = {
        {"UDP junk", [&] { SendUdpJunk(host.mPort); }},
        {"no hello",
         [&] {
             cNetPeer mute;
             mute.SetHelloForTest(false, 0);
             ASSERT_TRUE(mute.Start(0));
             ASSERT_TRUE(mute.Connect("127.0.0.1", host.mPort));
             std::this_thread::sleep_for(std::chrono::seconds(7));
         }},
        {"junk before the hello",
         [&] {
             cNetPeer rude;
             rude.SetHelloForTest(false, 0);
             ASSERT_TRUE(rude.Start(0));
             ASSERT_TRUE(rude.Connect("127.0.0.1", host.mPort));
             // Not plain noise: 2 frames a game packet and 128 is the system kind, so it looks
             // like game traffic from a peer that has not said hello.
             const uint8_t junk[] = {2, 128, 0, 1, 0, 22};
             const auto until = Clock::now() + std::chrono::seconds(10);
             // Connect does not wait for the connection to open, so the send is tried again until
             // it is taken; the loop ends after the first success, with one packet sent.
             while (!rude.SendRawForTest(0, junk, sizeof(junk), true) && Clock::now() < until)
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             std::this_thread::sleep_for(std::chrono::seconds(1));
         }},
        {"the joiner's GUID again",
         [&] {
             cNetPeer twin;
             twin.SetHelloForTest(true, joiner.GetGuid());
             ASSERT_TRUE(twin.Start(0));
             ASSERT_TRUE(twin.Connect("127.0.0.1", host.mPort));
             // Any event but a packet or an acceptance counts, since the twin may be turned away
             // by a close, a loss or a failed connection.
             EXPECT_TRUE(WaitFor(twin, [](const auto& e) { return e.mKind != eEvent::Packet && e.mKind != eEvent::ConnectionAccepted; },
                                 std::chrono::seconds(20)));
         }},
        {"a second joiner",
         [&] {
             cNetPeer second;
             ASSERT_TRUE(second.Start(0));
             // The connection itself is accepted even though the session is full; the refusal
             // follows as a disconnect, which is why both steps are waited for.
             ASSERT_TRUE(ConnectTo(second, host.mPort, std::chrono::seconds(20)));
             EXPECT_TRUE(WaitFor(second, [](const auto& e) { return e.mKind == eEvent::Disconnected; },
                                 std::chrono::seconds(20)))
                 << "the host kept a third player";
         }},
        {"forged senders 0, 3 and 9",
         [&] {
             for (uint32_t forged : {0u, 3u, 9u})
                 send(GamePacketBytes(COMMAND, forged, 1, {CreateMsgStartGame()}));
         }},
        {"host-only messages from the joiner",
         [&] {
             // Each message travels in a packet of its own, so what the host does with one cannot
             // keep it from reading the next.
             send(GamePacketBytes(SYSTEM, 1, 1, {CreateMsgStartLevelLoading()}));
             send(GamePacketBytes(SYSTEM, 1, 1, {CreateMsgStartGame()}));
             send(GamePacketBytes(SYSTEM, 1, 1, {CreateMsgAllPlayerNetworkInfoFromHost()}));
             send(GamePacketBytes(SYSTEM, 1, 1, {CreateMsgMultiGameSettings()}));
         }},
        {"others' ids",
         [&] {
             cMsgUnregisterEntityID* unregister = CreateMsgUnregisterEntityID();
             if (unregister)
                 unregister->mUnregisterID = HOST_ID;
             cMsgChangeNetEntityID* change = WithNetId(CreateMsgChangeNetEntityID(), HOST_ID);
             if (change)
                 change->mNewNetID = 16384 + 9;
             send(GamePacketBytes(COMMAND, 1, 1,
                         {unregister, WithNetId(CreateMsgSetUnitRunsOnAll(), OTHER_JOINER_ID), change}));
         }},
        {"5,000 and 65,536 bytes",
         [&] {
             for (uint32_t length : {5000u, 65536u})
             {
                 std::vector<uint8_t> big(length, 0x41);
                 big[0] = COMMAND;
                 send(big);
             }
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const long before = LastTracedFrame(ReadFile(host.mTrace));
        c.attack();
        // The host steps on: its frame moves within a few seconds.
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        // Needs more than ten frames of progress: from frame 240 the trace has to reach 251. The
        // joiner's events are thrown away meanwhile so that they do not pile up.
        while (LastTracedFrame(ReadFile(host.mTrace)) <= before + 10 && Clock::now() < deadline)
        {
            cNetPeer::cEvent event;
            while (joiner.Receive(event))
            {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_GT(LastTracedFrame(ReadFile(host.mTrace)), before + 10);
        ASSERT_TRUE(host.IsRunning());
        ASSERT_EQ(joiner.GetConnectionCount(), 1u) << "the good connection was lost";
    }

    // A flood: the host cuts the flooder and plays on alone.
    std::vector<uint8_t> flood = GamePacketBytes(COMMAND, 1, 1, {});
    // The packet starts with a proper command header, and only the bytes added after it are 0xEE.
    // The loop sends at most 100,000 of these, about 100 MB, and stops as soon as the connection
    // is gone.
    flood.resize(1000, 0xEE);
    for (int i = 0; i < 100000 && joiner.GetConnectionCount() == 1; ++i)
        (void)joiner.Send(hostGuid, flood.data(), static_cast<uint32_t>(flood.size()), false);
    EXPECT_TRUE(WaitFor(joiner, [](const auto& e) { return e.mKind == eEvent::Disconnected || e.mKind == eEvent::Lost; },
                        std::chrono::seconds(30)))
        << "the flooder was not cut";
    const auto alone = Clock::now() + std::chrono::seconds(30);
    // Looks for "players=1" only after the last "players=2", because the host was also alone
    // before the joiner came. Without any "players=2" the search finds nothing and the wait goes
    // on to its deadline.
    while (ReadFile(host.mTrace).find("players=1", ReadFile(host.mTrace).rfind("players=2")) == std::string::npos &&
           Clock::now() < alone)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));

    EXPECT_EQ(host.WaitForExit(std::chrono::seconds(180)), 0) << ReadFile(host.mOutput);
    const std::string output = ReadFile(host.mOutput);
    EXPECT_NE(output.find("Game state at exit: 9"), std::string::npos) << output;
    EXPECT_NE(output.find("Players at exit: 1"), std::string::npos) << output;
    // This check and the next two search for the line with a zero count, so finding it is the
    // failure.
    EXPECT_EQ(output.find("Dropped packets: 0\n"), std::string::npos) << "drops were not counted";
    EXPECT_EQ(output.find("Refused messages: 0\n"), std::string::npos) << "no message was refused";
    EXPECT_EQ(output.find("Refused connections: 0\n"), std::string::npos) << "no connection was refused";
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
}

namespace
{
// Counts matches that do not overlap: "aa" is found twice in "aaaa". part must not be empty, or
// the search would never move forward.
size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
}

// A joiner's mission commands whose values mean nothing reach the host through its command
// queue; the host drops each whole, with a warning, and plays on.
TEST(HostilePeer, MissionCommandsOutOfRangeAreDroppedByTheHost)
{
    cHostProcess host(3000, " --verbose");
    ASSERT_GT(host.mPid, 0);
    ASSERT_NE(host.mPort, 0);

    cNetPeer joiner;
    ASSERT_TRUE(joiner.Start(0));
    ASSERT_TRUE(ConnectTo(joiner, host.mPort, std::chrono::seconds(90))) << ReadFile(host.mOutput);
    const std::vector<cNetPeer::cTraffic> connections = joiner.GetTraffic();
    ASSERT_FALSE(connections.empty());
    const uint64_t hostGuid = connections[0].mGuid;
    auto send = [&](const std::vector<uint8_t>& bytes) {
        EXPECT_TRUE(joiner.Send(hostGuid, bytes.data(), static_cast<uint32_t>(bytes.size()), true));
    };
    cMsgPlayerNetworkInfo* info = CreateMsgPlayerNetworkInfo();
    ASSERT_TRUE(info);
    info->mPlayerInfo.mGuid.mValue = joiner.GetGuid();
    info->mPlayerInfo.mName = "Joiner";
    send(GamePacketBytes(SYSTEM, 1, 1, {info}));
    ASSERT_TRUE(WaitFor(joiner, [](const auto& e) { return IsSystemMessage(e, cMsgStartLevelLoading::TYPE_ID); },
                        std::chrono::seconds(60)));
    send(GamePacketBytes(SYSTEM, 1, 1, {CreateMsgLevelLoadingReady()}));
    ASSERT_TRUE(WaitFor(joiner, [](const auto& e) { return IsSystemMessage(e, cMsgStartGame::TYPE_ID); },
                        std::chrono::seconds(90)))
        << ReadFile(host.mOutput);
    const auto inPlay = Clock::now() + std::chrono::seconds(60);
    while (LastTracedFrame(ReadFile(host.mTrace)) < 20 && Clock::now() < inPlay)
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    ASSERT_GE(LastTracedFrame(ReadFile(host.mTrace)), 20) << "the host never got into play";

    struct cCase
    {
        const char* what;
        // A function rather than a finished message, so that each one is made only when its turn
        // comes and goes straight to GamePacketBytes, which releases it.
        std::function<cMsgBase*()> make;
        // The full text is compared, so a message dropped for some other reason does not satisfy
        // the case.
        const char* warning;
    };
    const cCase cases[] = {
        {"team 99",
         [] {
             cMsgSetUnitTeam* msg = CreateMsgSetUnitTeam();
             if (msg)
             {
                 msg->mIdentifier = "villager_1";
                 msg->mTeam = 99;
             }
             return msg;
         },
         "Message 48 from peer 1 dropped: no such team"},
        {"behaviour 40",
         [] {
             cMsgSetUnitBehaviour* msg = CreateMsgSetUnitBehaviour();
             if (msg)
             {
                 msg->mString = "villager_1";
                 msg->mFSM = 40;
             }
             return msg;
         },
         "Message 80 from peer 1 dropped: the behaviour is out of range"},
        {"behaviour 40 on entering an area",
         [] {
             cMsgChangeAreaOnEnter* msg = CreateMsgChangeAreaOnEnter();
             if (msg)
             {
                 msg->mUnitName = "villager_1";
                 msg->mAreaName = "Village";
                 msg->mBehaviour = 40;
             }
             return msg;
         },
         "Message 88 from peer 1 dropped: no such behaviour"},
        {"a plane's path of no duration",
         [] {
             cMsgStartAirPlaneOnPath* msg = CreateMsgStartAirPlaneOnPath();
             if (msg)
             {
                 msg->mString = "cargo_plane";
                 msg->mPathName = "PatrolRoute";
                 // Zero is the edge of the rule in the warning, which asks for a positive number.
                 msg->mDurationTime = 0.0f;
             }
             return msg;
         },
         "StartAirPlaneOnPath from peer 1 dropped: the duration must be a positive number"},
    };
    for (const cCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const long frame = LastTracedFrame(ReadFile(host.mTrace));
        // Stamped with the host's latest traced frame. The fallback to 1 matters because -1, the
        // answer for a trace without a clock line, would turn into 4294967295 when cast.
        send(GamePacketBytes(COMMAND, 1, static_cast<uint32_t>(frame > 0 ? frame : 1), {c.make()}));
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        // Waits for the warning, but also stops when the host is gone, so that a crash is reported
        // without sitting out the minute.
        while (ReadFile(host.mOutput).find(c.warning) == std::string::npos && Clock::now() < deadline &&
               host.IsRunning())
        {
            cNetPeer::cEvent event;
            while (joiner.Receive(event))
            {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_EQ(CountOf(ReadFile(host.mOutput), c.warning), 1u) << ReadFile(host.mOutput);
        ASSERT_TRUE(host.IsRunning());
    }
    // The host took each from its queue as the joiner's, and no other message of the kind.
    const std::string trace = ReadFile(host.mTrace);
    // The " sender=" right after the name ends it, so a longer type name with the same beginning
    // is not counted.
    for (const char* type : {"SetUnitTeam", "SetUnitBehaviour", "ChangeAreaOnEnter", "StartAirPlaneOnPath"})
        EXPECT_EQ(CountOf(trace, std::string("type=") + type + " sender=1 local=0"), 1u) << type;

    joiner.Shutdown();
    EXPECT_EQ(host.WaitForExit(std::chrono::seconds(180)), 0) << ReadFile(host.mOutput);
    const std::string output = ReadFile(host.mOutput);
    EXPECT_NE(output.find("Game state at exit: 9"), std::string::npos) << output;
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
}

namespace
{
uint64_t GuidOfFirstConnection(cNetPeer& peer)
{
    const std::vector<cNetPeer::cTraffic> connections = peer.GetTraffic();
    // Takes the last entry of the traffic report, or 0 when the report is empty.
    return connections.empty() ? 0 : connections.back().mGuid;
}

// Says who it is, as the game's joiner does, and waits for the host's table in answer.
bool Introduce(cNetPeer& joiner, uint64_t hostGuid, const char* name)
{
    cMsgPlayerNetworkInfo* info = CreateMsgPlayerNetworkInfo();
    if (!info)
        return false;
    info->mPlayerInfo.mGuid.mValue = joiner.GetGuid();
    info->mPlayerInfo.mName = name;
    // The sender is 1 for every joiner, as the host has one joiner slot and each newcomer gets the
    // same number.
    const std::vector<uint8_t> bytes = GamePacketBytes(SYSTEM, 1, 1, {info});
    // False when the send is refused or no table arrives within 30 seconds. Events that come
    // before the table are used up by the wait.
    return joiner.Send(hostGuid, bytes.data(), static_cast<uint32_t>(bytes.size()), true) &&
           WaitFor(joiner, [](const auto& e) { return IsSystemMessage(e, cMsgAllPlayerNetworkInfoFromHost::TYPE_ID); },
                   std::chrono::seconds(30));
}
}

// Joiners come and go in turn on the host's one joiner slot, by every way of leaving; a
// crowd, noise and strangers come in between. The host drops each one once, turns away
// and counts the extra ones, takes the next joiner, and ends at its frame count with no
// sanitizer report.
TEST(HostilePeer, JoinersInTurnTakeTheHostsSlotAgainAndAgain)
{
    // Thirty seconds at least: the rounds take about twenty, the silent one ten of them.
    cHostProcess host(1800);
    ASSERT_GT(host.mPid, 0);
    ASSERT_NE(host.mPort, 0);
    // Counts over the whole trace, so the number grows from round to round and is compared with a
    // running total.
    auto peersLeft = [&] { return CountOf(ReadFile(host.mTrace), "peer left peer=1"); };
    auto waitPeersLeft = [&](size_t count, std::chrono::seconds limit) {
        const auto deadline = Clock::now() + limit;
        while (peersLeft() < count && Clock::now() < deadline && host.IsRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The loop stops at count or above, but only the exact number passes: waiting for 2 and
        // finding 3 means that a joiner was dropped twice.
        return peersLeft() == count;
    };

    enum class eLeave
    {
        Closes,
        ClosesAfterSends,
        Vanishes,
    };
    struct cRound
    {
        const char* name;
        eLeave leave;
        bool crowd;  // others try to join while it is in
    };
    const cRound rounds[] = {
        {"closes", eLeave::Closes, false},
        {"closes once its packets are out, with a crowd at the door", eLeave::ClosesAfterSends, true},
        {"closes again", eLeave::Closes, false},
        {"vanishes", eLeave::Vanishes, false},
    };
    // Departures expected so far. The first three rounds add one each and the vanishing round two,
    // its joiner and then the silent client, so the total at the end is 5.
    size_t left = 0;
    for (const cRound& round : rounds)
    {
        SCOPED_TRACE(round.name);
        cNetPeer::cOptions options;
        options.mTimeoutMs = 2000;  // its own side gives up on a host that stops answering soon
        cNetPeer joiner(options);
        ASSERT_TRUE(joiner.Start(0));
        ASSERT_TRUE(ConnectTo(joiner, host.mPort, std::chrono::seconds(90))) << ReadFile(host.mOutput);
        const uint64_t hostGuid = GuidOfFirstConnection(joiner);
        ASSERT_TRUE(Introduce(joiner, hostGuid, round.name)) << ReadFile(host.mOutput);
        if (round.crowd)
        {
            // The session holds two: each of these is turned away.
            std::vector<std::unique_ptr<cNetPeer>> crowd;
            // All three connect before any is waited on, so they are at the door together while
            // the joiner holds the slot. Each has its own event queue, so waiting for them in turn
            // loses nothing.
            for (int i = 0; i < 3; ++i)
            {
                crowd.push_back(std::make_unique<cNetPeer>());
                ASSERT_TRUE(crowd.back()->Start(0));
                ASSERT_TRUE(crowd.back()->Connect("127.0.0.1", host.mPort));
            }
            for (std::unique_ptr<cNetPeer>& extra : crowd)
                EXPECT_TRUE(WaitFor(*extra, [](const auto& e) {
                    return e.mKind == eEvent::Disconnected || e.mKind == eEvent::Lost || e.mKind == eEvent::ConnectionFailed;
                }, std::chrono::seconds(30))) << "the host kept a third player";
            SendUdpJunk(host.mPort);
        }
        switch (round.leave)
        {
        case eLeave::Closes: joiner.Shutdown(); break;
        // The joiner object lives until the end of the round, past the wait for its departure, so
        // it is still there to send what is queued.
        case eLeave::ClosesAfterSends: joiner.CloseConnectionAfterSends(hostGuid); break;
        case eLeave::Vanishes:
        {
            // Its place taken by a client that says the same and then falls silent for good.
            joiner.Shutdown();
            // The slot has to be free before the silent client arrives, or the host would turn it
            // away as an extra player.
            ASSERT_TRUE(waitPeersLeft(++left, std::chrono::seconds(30))) << ReadFile(host.mTrace);
            cRawEnetClient silent(host.mPort);
            ASSERT_TRUE(silent.WaitConnected());
            silent.Hello(0x5113A7);
            silent.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // The last time the client is served. It goes away at the end of this block, and from
            // then on the host has only the silence to judge by.
            silent.Pump();
            break;
        }
        }
        // The host's connection timeout is ten seconds.
        ASSERT_TRUE(waitPeersLeft(++left, std::chrono::seconds(40))) << ReadFile(host.mTrace);
        ASSERT_TRUE(host.IsRunning()) << ReadFile(host.mOutput);
    }

    EXPECT_EQ(host.WaitForExit(std::chrono::seconds(180)), 0) << ReadFile(host.mOutput);
    const std::string output = ReadFile(host.mOutput);
    EXPECT_EQ(output.find("ERROR: AddressSanitizer"), std::string::npos) << output;
    EXPECT_EQ(output.find("runtime error"), std::string::npos) << output;
    EXPECT_NE(output.find("Players at exit: 1"), std::string::npos) << output;
    EXPECT_EQ(CountOf(ReadFile(host.mTrace), "peer left peer=1"), left) << "a joiner was dropped twice";
    // The crowd of three, each counted once.
    const size_t at = output.find("Refused connections: ");
    ASSERT_NE(at, std::string::npos) << output;
    // 21 is the length of "Refused connections: ", so strtol starts at the number. The check asks
    // for at least 3, one for each of the crowd, and leaves room for other refusals.
    EXPECT_GE(std::strtol(output.c_str() + at + 21, nullptr, 10), 3) << output;
}
