#pragma once
#include <cassert>
#include <new>
#include <utility>

// The engine's growable array. Every slot it adds (construction, Resize, EnsureSize) holds the
// array's default value. Indexing does not grow it: check GetSize first.
template <class T>
class DynArray_cl
{
public:
    DynArray_cl() = default;
    explicit DynArray_cl(int size, const T& defaultValue = T()) : mDefault(defaultValue) { (void)Resize(size); }
    DynArray_cl(const DynArray_cl& other) : mDefault(other.mDefault) { CopyFrom(other); }
    DynArray_cl(DynArray_cl&& other) noexcept
        : mData(other.mData), mSize(other.mSize), mDefault(std::move(other.mDefault))
    {
        other.mData = nullptr;
        other.mSize = 0;
    }
    ~DynArray_cl() { delete[] mData; }

    DynArray_cl& operator=(const DynArray_cl& other)
    {
        if (this != &other)
        {
            mDefault = other.mDefault;
            CopyFrom(other);
        }
        return *this;
    }
    DynArray_cl& operator=(DynArray_cl&& other) noexcept
    {
        if (this != &other)
        {
            delete[] mData;
            mData = other.mData;
            mSize = other.mSize;
            mDefault = std::move(other.mDefault);
            other.mData = nullptr;
            other.mSize = 0;
        }
        return *this;
    }

    int GetSize() const { return mSize; }
    T* GetDataPtr() { return mData; }
    const T* GetDataPtr() const { return mData; }
    const T& GetDefaultValue() const { return mDefault; }
    void SetDefaultValue(const T& value) { mDefault = value; }   // for slots added from now on

    T& operator[](int index) { assert(index >= 0 && index < mSize); return mData[index]; }
    const T& operator[](int index) const { assert(index >= 0 && index < mSize); return mData[index]; }

    // Exactly `newSize` slots: kept ones keep their values, new ones get the default.
    // False (and the array unchanged) for a negative size or when memory runs out.
    [[nodiscard]] bool Resize(int newSize)
    {
        if (newSize < 0)
            return false;
        if (newSize == mSize)
            return true;
        T* grown = nullptr;
        if (newSize > 0)
        {
            grown = new (std::nothrow) T[newSize];
            if (!grown)
                return false;
            const int kept = newSize < mSize ? newSize : mSize;
            for (int i = 0; i < kept; ++i)
                grown[i] = std::move(mData[i]);
            for (int i = kept; i < newSize; ++i)
                grown[i] = mDefault;
        }
        delete[] mData;
        mData = grown;
        mSize = newSize;
        return true;
    }

    // At least `minSize` slots, growing by half again at least so repeated small growth stays cheap.
    [[nodiscard]] bool EnsureSize(int minSize)
    {
        if (minSize <= mSize)
            return true;
        const int grown = mSize + mSize / 2;
        return Resize(grown > minSize && grown > mSize ? grown : minSize);
    }

    // One past the last slot that differs from the default value; 0 when all are default.
    int GetValidSize() const
    {
        for (int i = mSize; i > 0; --i)
            if (!(mData[i - 1] == mDefault))
                return i;
        return 0;
    }

    void Reset()   // frees every slot
    {
        delete[] mData;
        mData = nullptr;
        mSize = 0;
    }

private:
    void CopyFrom(const DynArray_cl& other)
    {
        Reset();
        if (other.mSize == 0)
            return;
        mData = new (std::nothrow) T[other.mSize];
        if (!mData)
            return;
        for (int i = 0; i < other.mSize; ++i)
            mData[i] = other.mData[i];
        mSize = other.mSize;
    }

    T* mData = nullptr;
    int mSize = 0;
    T mDefault{};
};
