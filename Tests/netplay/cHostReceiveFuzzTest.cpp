#include "netplay/cFuzzPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

// The fuzz target's own driver where no libFuzzer is: mutations of well-formed packets of
// every message type, and noise, through the receive path of a host and of a joiner. The
// count and the seed are fixed, so a failure comes back on the next run.
namespace
{
constexpr int RUNS = 80000;

// The frame byte and the game packet's header: kind (with its time stamp), sender, frame,
// and a command packet's clock speed.
size_t HeaderBytes(const std::vector<uint8_t>& packet)
{
    if (packet.size() > 6 && packet[1] == 27)
        return std::min(packet.size(), size_t{packet[6] == 126 ? 14u : 10u});
    return std::min(packet.size(), size_t{5});
}

std::vector<uint8_t> Mutate(std::mt19937& random, const std::vector<std::vector<uint8_t>>& seeds)
{
    auto pick = [&](size_t count) { return count == 0 ? size_t{0} : static_cast<size_t>(random() % count); };
    if (random() % 16 == 0)
    {
        std::vector<uint8_t> noise(pick(200));
        for (uint8_t& byte : noise)
            byte = static_cast<uint8_t>(random());
        if (!noise.empty() && random() % 2)
            noise[0] = 2;  // framed as a game packet, so the game reads it
        return noise;
    }
    std::vector<uint8_t> input = seeds[pick(seeds.size())];
    const int edits = 1 + static_cast<int>(random() % 6);
    static constexpr uint8_t INTERESTING[] = {0, 1, 0x7F, 0x80, 0xFF, 0xFE, 27, 126, 127, 128};
    for (int e = 0; e < edits; ++e)
    {
        // The frame byte and the packet header (kind, sender, frame) are left alone more
        // often than not: past them is where the messages are read.
        const size_t from = random() % 4 != 0 ? HeaderBytes(input) : 0;
        const size_t at = from + pick(input.size() > from ? input.size() - from : 0);
        switch (random() % 7)
        {
        case 0:
            if (at < input.size())
                input[at] ^= static_cast<uint8_t>(1u << (random() % 8));
            break;
        case 1:
            if (at < input.size())
                input[at] = static_cast<uint8_t>(random());
            break;
        case 2:
            if (at < input.size())
                input[at] = INTERESTING[pick(sizeof(INTERESTING))];
            break;
        case 3: input.resize(std::min(input.size(), at)); break;
        case 4:
        {
            const size_t count = 1 + pick(16);
            std::vector<uint8_t> bytes(count);
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(std::min(at, input.size())), bytes.begin(), bytes.end());
            break;
        }
        case 5:
        {
            // Another packet's messages after this one's: packets of many messages.
            const std::vector<uint8_t>& other = seeds[pick(seeds.size())];
            input.insert(input.end(), other.begin() + static_cast<std::ptrdiff_t>(HeaderBytes(other)), other.end());
            break;
        }
        default:
            if (at < input.size())
            {
                const size_t count = std::min(input.size() - at, 1 + pick(8));
                input.erase(input.begin() + static_cast<std::ptrdiff_t>(at),
                            input.begin() + static_cast<std::ptrdiff_t>(at + count));
            }
            break;
        }
    }
    return input;
}
}

TEST(HostReceiveFuzz, HostAndJoinerTakeMutatedAndRandomPacketsWithoutHarm)
{
    for (const bool host : {true, false})
    {
        SCOPED_TRACE(host ? "host" : "joiner");
        cFuzzPeer peer(host);
        const std::vector<std::vector<uint8_t>> seeds = peer.Seeds();
        ASSERT_GE(seeds.size(), 200u);
        // The well-formed packets are read, not dropped: the mutations start from packets
        // that reach the message readers.
        for (const std::vector<uint8_t>& seed : seeds)
            peer.Receive(seed.data(), seed.size());
        EXPECT_EQ(peer.GetDroppedPacketCount(), 0u);

        std::mt19937 random(host ? 56 : 65);
        for (int i = 0; i < RUNS; ++i)
        {
            const std::vector<uint8_t> input = Mutate(random, seeds);
            if (host)
                LLVMFuzzerTestOneInput(input.data(), input.size());
            else
                peer.Receive(input.data(), input.size());
        }
        EXPECT_GT(peer.GetDroppedPacketCount(), 0u);
    }
}
