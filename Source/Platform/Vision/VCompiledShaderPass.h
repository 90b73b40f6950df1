#pragma once
#include <cstdint>
#include <vector>

#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

// One pass of a shader technique: the effect it came from, the render states it draws with,
// and the constant registers it takes, each four floats by name (a model surface's pass
// takes the surface's parameters). A model's passes are shared by its entities; an entity
// writes only into a clone of its own. Counted.
class VCompiledShaderPass : public VRefCounter
{
public:
    static constexpr int MAX_REGISTERS = 16;
    // Transparency types of the blend state.
    static constexpr int TRANSPARENCY_NONE = 0;
    static constexpr int TRANSPARENCY_ADDITIVE = 3;

    VCompiledShaderPass() = default;
    VCompiledShaderPass(const char* library, const char* effect) : mLibrary(library), mEffect(effect) {}
    // The registers named, zero; names past MAX_REGISTERS are not taken.
    explicit VCompiledShaderPass(const std::vector<VString>& registerNames);
    const char* GetLibrary() const { return mLibrary.AsChar(); }
    const char* GetEffect() const { return mEffect.AsChar(); }

    int mTransparency = TRANSPARENCY_NONE;
    bool mDepthWrite = true;
    bool mDoubleSided = false;
    uint32_t mStateHash = 0;
    // Recomputed after the states change.
    void ComputeStateHash();

    // A new pass with the same effect, states, registers and values; nothing marked for upload.
    VCompiledShaderPass* Clone() const;

    int GetRegisterCount() const { return static_cast<int>(mRegisters.size()); }
    // Names match in any ASCII case; -1 when the pass has no such constant.
    int FindRegister(const char* name) const;
    bool HasConstant(const char* name) const { return FindRegister(name) >= 0; }
    // Writes the four values and widens the range of registers to upload to include it. An
    // index outside the pass or a value that is not a number changes nothing (false).
    bool SetRegister(int index, float x, float y, float z, float w);
    // The four values; null outside the pass.
    const float* GetRegister(int index) const;
    // The registers written since the range was last reset; false while none.
    [[nodiscard]] bool GetDirtyRange(int& first, int& last) const;
    void ResetDirtyRange() { mDirtyFirst = mDirtyLast = -1; }

private:
    VString mLibrary;
    VString mEffect;
    struct cRegister
    {
        VString mName;
        float mValue[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    std::vector<cRegister> mRegisters;
    int mDirtyFirst = -1;
    int mDirtyLast = -1;
};
