/*
 * Reads particle effects from text, writes them in a binary form and starts running effects from
 * them. LoadFromFile fetches the bytes through the file manager and gives them to ParseText, which
 * passes each line that is neither blank nor a comment to ParseGroupLine and replaces the group
 * list once they have all been accepted. The stored groups then feed both SaveToBinaryFile and
 * CreateParticleEffectInstance. An instance gets its own copies of the groups, so later changes to
 * the file object do not reach effects already running.
 */
#include "Vision/VisParticleEffectFile_cl.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileOutStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VPrintableText.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VisParticleEffect_cl.h"
#include "Vision/VisParticleGroupManager_cl.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
constexpr int MAX_TRANSPARENCY = 7;
constexpr float MAX_LIFETIME_SECONDS = 3600.0f;

// On false, out may already hold the new transparency, so the caller has to discard it.
bool ParseGroupLine(const std::string& line, VisParticleGroupDesc_cl& out)
{
    char word[16] = {};
    char life[32] = {};
    char transparencyText[32] = {};
    char extra = 0;
    // The trailing %c catches a fourth word: "group 2.5 3" converts 3 fields and passes, "group
    // 2.5 3 x" converts 4 and fails. The widths leave room for the terminating zero in each array.
    if (std::sscanf(line.c_str(), "%15s %31s %31s %c", word, life, transparencyText, &extra) != 3)
        return false;
    // Read whole and checked before it is kept: 4294967297 is no transparency 1.
    int transparency = -1;
    const char* textEnd = transparencyText + std::strlen(transparencyText);
    const std::from_chars_result read = std::from_chars(transparencyText, textEnd, transparency);
    if (read.ec != std::errc() || read.ptr != textEnd)
        return false;
    if (std::strcmp(word, "group") != 0 || transparency < 0 || transparency > MAX_TRANSPARENCY)
        return false;
    out.mTransparency = transparency;
    if (std::strcmp(life, "endless") == 0)
    {
        out.mEndless = true;
        out.mLifetimeSeconds = 0.0f;
        return true;
    }
    char* end = nullptr;
    const float seconds = std::strtof(life, &end);
    // strtof stops at the first character it can't use and also accepts "inf" and "nan", so "2.5s"
    // is caught by the end pointer and the other two by isfinite.
    if (end == life || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0f || seconds > MAX_LIFETIME_SECONDS)
        return false;
    out.mEndless = false;
    out.mLifetimeSeconds = seconds;
    return true;
}

void PutU32(std::string& out, uint32_t value, bool bigEndian)
{
    // The value 1 becomes the bytes 0 0 0 1 in big-endian order and 1 0 0 0 otherwise, whatever
    // the order of the machine running this.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>(bigEndian ? (value >> (24 - 8 * i)) : (value >> (8 * i))));
}
}

bool VisParticleEffectFile_cl::ParseText(const char* text, int length)
{
    if (!text || length < 0 || length > MAX_FILE_BYTES)
        return false;
    std::vector<VisParticleGroupDesc_cl> groups;
    int start = 0;
    while (start < length)
    {
        int end = start;
        while (end < length && text[end] != '\n')
            ++end;
        std::string line(text + start, text + end);
        start = end + 1;
        // Trimming the carriage return lets files with Windows line ends parse the same way.
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        // sscanf would stop at a zero byte and never see the text after it, so such a line is
        // refused. Blank and comment lines were skipped above and do not count towards the group
        // limit.
        if (line.find('\0') != std::string::npos || static_cast<int>(groups.size()) >= MAX_GROUPS)
            return false;
        VisParticleGroupDesc_cl group;
        if (!ParseGroupLine(line.substr(first), group))
            return false;
        groups.push_back(group);
    }
    mGroups = std::move(groups);
    return true;
}

VisParticleEffectFile_cl* VisParticleEffectFile_cl::LoadFromFile(const char* path)
{
    if (!path || !path[0])
        return nullptr;
    IVFileStreamManager* manager = VisFile_cl::Get().GetManager();
    if (!manager)
        return nullptr;
    IVFileInStream* stream = manager->Open(path);
    if (!stream)
    {
        (void)VLoadFailure::RefuseUnopened(path);
        return nullptr;
    }
    const int64_t size = stream->GetSize();
    std::string bytes;
    // Checked before the resize and the casts to int, so a failed or huge size never reaches them.
    bool ok = size >= 0 && size <= MAX_FILE_BYTES;
    if (ok)
    {
        bytes.resize(static_cast<size_t>(size));
        // An empty file needs no read and is valid: it loads as an effect with no groups.
        ok = size == 0 || stream->Read(bytes.data(), static_cast<int>(size)) == static_cast<int>(size);
    }
    stream->Close();
    if (!ok)
    {
        VLoadFailure::FileRefusedOnce("Effect %s: not read whole, or larger than %d bytes",
                                      VPrintableText(path).c_str(), MAX_FILE_BYTES);
        return nullptr;
    }
    auto* file = new VisParticleEffectFile_cl(path);
    if (!file->ParseText(bytes.data(), static_cast<int>(bytes.size())))
    {
        delete file;
        VLoadFailure::FileRefusedOnce("Effect %s: not an effect's lines of particle groups",
                                      VPrintableText(path).c_str());
        return nullptr;
    }
    return file;
}

bool VisParticleEffectFile_cl::SaveToBinaryFile(IVFileOutStream& stream, bool bigEndian) const
{
    // The tag, two 32-bit values and then 12 bytes a group: two groups make 12 + 24 = 36 bytes.
    // The tag's letters keep their order in either byte order.
    std::string out = "VPFX";
    PutU32(out, 1, bigEndian);
    PutU32(out, static_cast<uint32_t>(mGroups.size()), bigEndian);
    for (const VisParticleGroupDesc_cl& group : mGroups)
    {
        uint32_t lifetimeBits = 0;
        // The float's bits are moved into an integer so that PutU32 can order them: 1.0 is
        // 0x3F800000, written 3F 80 00 00 in big-endian order.
        std::memcpy(&lifetimeBits, &group.mLifetimeSeconds, sizeof(lifetimeBits));
        PutU32(out, lifetimeBits, bigEndian);
        PutU32(out, group.mEndless ? 1u : 0u, bigEndian);
        PutU32(out, static_cast<uint32_t>(group.mTransparency), bigEndian);
    }
    if (stream.Write(out.data(), static_cast<int>(out.size())) != static_cast<int>(out.size()))
        return false;
    return stream.Flush();
}

VisParticleEffect_cl* VisParticleEffectFile_cl::CreateParticleEffectInstance(const VisVector_cl& position) const
{
    return CreateParticleEffectInstance(position, VisVector_cl(0.0f, 0.0f, 0.0f), 1.0f, 0);
}

VisParticleEffect_cl* VisParticleEffectFile_cl::CreateParticleEffectInstance(const VisVector_cl& position,
                                                                             const VisVector_cl& orientation,
                                                                             float scale, int) const
{
    auto* effect = new VisParticleEffect_cl(mFileName.AsChar(), position);
    effect->SetOrientationAngles(orientation);
    effect->SetScale(scale);
    for (const VisParticleGroupDesc_cl& group : mGroups)
        effect->AddGroup(group);
    // Registered last, so the manager receives an effect that already has its angles, scale and
    // groups.
    VisParticleGroupManager_cl::GlobalManager().AddInstance(effect);
    return effect;
}
