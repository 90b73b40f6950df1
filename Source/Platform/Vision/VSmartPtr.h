#pragma once
#include <cstddef>

// Holds one reference to an intrusively counted object (anything with AddRef and Release,
// normally a VRefCounter). Null is a valid value.
template <class T>
class VSmartPtr
{
public:
    VSmartPtr() = default;
    VSmartPtr(std::nullptr_t) {}
    VSmartPtr(T* object) : mObject(object) { if (mObject) mObject->AddRef(); }
    VSmartPtr(const VSmartPtr& other) : VSmartPtr(other.mObject) {}
    VSmartPtr(VSmartPtr&& other) noexcept : mObject(other.mObject) { other.mObject = nullptr; }
    template <class U>
    VSmartPtr(const VSmartPtr<U>& other) : VSmartPtr(other.GetPtr()) {}
    ~VSmartPtr() { if (mObject) mObject->Release(); }

    VSmartPtr& operator=(T* object)
    {
        // Reference the new object before releasing the old: they may be the same object.
        if (object)
            object->AddRef();
        T* old = mObject;
        mObject = object;
        if (old)
            old->Release();
        return *this;
    }
    VSmartPtr& operator=(const VSmartPtr& other) { return *this = other.mObject; }
    VSmartPtr& operator=(VSmartPtr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = mObject;
            mObject = other.mObject;
            other.mObject = nullptr;
            if (old)
                old->Release();
        }
        return *this;
    }

    T* GetPtr() const { return mObject; }
    T* operator->() const { return mObject; }
    T& operator*() const { return *mObject; }
    explicit operator bool() const { return mObject != nullptr; }
    void Reset() { *this = static_cast<T*>(nullptr); }

    bool operator==(const VSmartPtr& other) const { return mObject == other.mObject; }
    bool operator==(const T* object) const { return mObject == object; }

private:
    T* mObject = nullptr;
};
