#pragma once
#include "Vision/VRefCounter.h"
#include "Vision/VString.h"

#include <vector>

class IVFileOutStream;
class VisParticleEffect_cl;
class VisVector_cl;

// One emitter of an effect file: how long its particles live and how they blend.
struct VisParticleGroupDesc_cl
{
    static constexpr int TRANSPARENCY_ADDITIVE = 3;

    float mLifetimeSeconds = 1.0f;
    bool mEndless = false;        // never dies on its own
    int mTransparency = 0;        // 0..7, the blend mode
};

// A loaded particle effect file, the resource effects are made from. Counted: whoever keeps
// it holds a reference; it starts with none.
//
// The text form ("*.xml") holds one group a line: "group <seconds|endless> <transparency>";
// empty lines and lines starting with '#' are skipped. The binary form ("*.vpfx") is written
// by SaveToBinaryFile.
class VisParticleEffectFile_cl : public VRefCounter
{
public:
    static constexpr int MAX_GROUPS = 16;
    static constexpr int MAX_FILE_BYTES = 64 * 1024;

    explicit VisParticleEffectFile_cl(const char* fileName) : mFileName(fileName) {}

    // Reads the file through the engine's file manager; null when it is missing or malformed.
    [[nodiscard]] static VisParticleEffectFile_cl* LoadFromFile(const char* path);
    // Parses the text form; false, groups untouched, when it is malformed.
    [[nodiscard]] bool ParseText(const char* text, int length);
    // Writes the binary form; false when a write failed.
    [[nodiscard]] bool SaveToBinaryFile(IVFileOutStream& stream, bool bigEndian) const;

    const char* GetFileName() const { return mFileName.AsChar(); }
    int GetGroupCount() const { return static_cast<int>(mGroups.size()); }
    const VisParticleGroupDesc_cl& GetGroup(int index) const { return mGroups[index]; }
    void AddGroup(const VisParticleGroupDesc_cl& group) { mGroups.push_back(group); }

    // A new running effect of this file, with no reference held; the scene keeps one.
    VisParticleEffect_cl* CreateParticleEffectInstance(const VisVector_cl& position) const;
    VisParticleEffect_cl* CreateParticleEffectInstance(const VisVector_cl& position, const VisVector_cl& orientation,
                                                       float scale, int flags) const;

private:
    VString mFileName;
    std::vector<VisParticleGroupDesc_cl> mGroups;
};
