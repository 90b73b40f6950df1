#pragma once
#include <memory>
#include <vector>

// Helpers for vectors that own their elements (std::unique_ptr) or merely point at them.

// Deletes the elements front to back, then gives the storage back. An element's destructor
// may still look at the vector: the slots stay in place (empty) until all are deleted.
template <typename tObject>
void OwnedPtrVector_DeleteAll(std::vector<std::unique_ptr<tObject>>& owned)
{
    for (std::unique_ptr<tObject>& object : owned)
        object.reset();
    std::vector<std::unique_ptr<tObject>>().swap(owned);
}

template <typename tObject>
void OwnedPtrVector_Destroy(std::vector<std::unique_ptr<tObject>>& owned)
{
    OwnedPtrVector_DeleteAll(owned);
}

// Gives the storage back without touching what the pointers point at.
template <typename tObject>
void PtrVector_ReleaseStorage(std::vector<tObject*>& pointers)
{
    std::vector<tObject*>().swap(pointers);
}
