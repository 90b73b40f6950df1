#pragma once

// A game-wide object reached through its class: the object registers itself when
// constructed and is forgotten when destroyed. The owner (usually the game
// manager) decides its lifetime; this only keeps the accessor honest.
template <class T>
class tGlobalInstance
{
public:
    // The cast waits until the object is asked for: during construction it is not a T yet.
    static T* Instance() { return static_cast<T*>(sInstance); }

protected:
    tGlobalInstance() { sInstance = this; }
    ~tGlobalInstance()
    {
        if (sInstance == this)
            sInstance = nullptr;
    }

private:
    static inline tGlobalInstance* sInstance = nullptr;
};
