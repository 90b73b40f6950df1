#pragma once

#include <cstdint>

// Which of the 32 physics collision groups meet. Every pair collides unless the
// game switched it off; the physics binding reads the table when it builds its
// scene. Pairs are unordered.
class cCollisionGroupPairs
{
public:
    static constexpr int GROUP_COUNT = 32;

    static cCollisionGroupPairs& Get();

    // Groups outside 0..31 are ignored.
    void DisableCollision(int groupA, int groupB);
    void EnableAll();
    bool DoCollide(int groupA, int groupB) const;

private:
    uint32_t mIgnored[GROUP_COUNT] = {};  // bit b of row a: a and b never meet
};
