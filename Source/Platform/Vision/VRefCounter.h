#pragma once
#include <atomic>

// Intrusive reference count for engine objects. The object starts with no references and
// deletes itself when the last one is released. Counting is atomic: the worker thread may hold
// references too.
class VRefCounter
{
public:
    VRefCounter() = default;
    VRefCounter(const VRefCounter&) : mRefCount(0) {}            // a copy is a new object: its own count
    VRefCounter& operator=(const VRefCounter&) { return *this; }  // the count belongs to the object, not its value
    virtual ~VRefCounter() = default;

    void AddRef() { mRefCount.fetch_add(1, std::memory_order_relaxed); }
    // Returns the references left; at 0 the object has been deleted. A release with no
    // reference held is ignored (and asserts in debug builds).
    int Release();
    int GetRefCount() const { return mRefCount.load(std::memory_order_relaxed); }

protected:
    // How the last release disposes of the object; objects that are not on the heap override it.
    virtual void DeleteThis() { delete this; }

private:
    std::atomic<int> mRefCount{0};
};
