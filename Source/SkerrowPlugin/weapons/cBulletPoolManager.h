#pragma once

// The bullet pools as the game flow sees them before weapons exist: made after
// every scene load, destroyed when the scene goes.
class cBulletPoolManager
{
public:
    static void Create() { sExists = true; }
    static void Destroy() { sExists = false; }
    static bool Exists() { return sExists; }

private:
    static inline bool sExists = false;
};
