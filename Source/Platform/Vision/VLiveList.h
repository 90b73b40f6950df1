#pragma once
#include <algorithm>
#include <vector>

// The live objects of one engine type in creation order, for the renderer to walk. Each
// object adds itself when made and removes itself when destroyed; none is owned.
template <class T>
class VLiveList
{
public:
    void Add(T* object) { mObjects.push_back(object); }
    void Remove(T* object) { mObjects.erase(std::remove(mObjects.begin(), mObjects.end(), object), mObjects.end()); }
    int GetCount() const { return static_cast<int>(mObjects.size()); }
    T* Get(int index) const { return index >= 0 && index < GetCount() ? mObjects[static_cast<size_t>(index)] : nullptr; }

private:
    std::vector<T*> mObjects;
};
