/*
 * Reads a text list of resource paths, accepts it only as a whole, and then makes the resources a
 * few at a time as updates bring in time. LoadFromBinaryFile fills the entries, ScheduleResources
 * says who makes them, and VirtualUpdate goes on from mHandled to the end of the list. The creator
 * and file manager are kept as plain pointers, so they must outlive the updates. The engine's own
 * creator picks the loader by the path's ending.
 */
#include "Vision/VResourceSnapshot.h"

#include "Vision/IVFileInStream.h"
#include "Vision/IVFileStreamManager.h"
#include "Vision/VModelTable.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisTextureManager_cl.h"
#include "Vision/VPrintableText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace
{
bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::string tail = suffix;
    if (text.size() < tail.size())
        return false;
    // The casts matter: tolower is undefined for the negative values a plain char can have.
    return std::equal(tail.begin(), tail.end(), text.end() - static_cast<std::ptrdiff_t>(tail.size()),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                  std::tolower(static_cast<unsigned char>(b)); });
}

bool IsPicture(const std::string& path)
{
    return EndsWithNoCase(path, ".png") || EndsWithNoCase(path, ".dds") || EndsWithNoCase(path, ".tga") ||
           EndsWithNoCase(path, ".bmp") || EndsWithNoCase(path, ".jpg");
}
}

bool VisionResourceCreator_cl::CreateResource(const char* path, IVFileStreamManager* files)
{
    const std::string name = path ? path : "";
    if (name.empty())
        return false;
    // Models are tried before the file check, so they need no file manager; every other kind fails
    // without one.
    if (EndsWithNoCase(name, ".model"))
        return VModelTable::Global().LoadDynamicMesh(path) != nullptr;
    if (!files || !files->Exists(path))
        return false;
    if (IsPicture(name))
        return VisTextureManager_cl::GlobalManager().Load2DTexture(path) != nullptr;
    // For other files, being found is the whole success; nothing is loaded.
    return true;
}

bool VResourceSnapshot::IsDataRootPath(const std::string& path)
{
    if (path.empty() || path.size() > static_cast<size_t>(MAX_ENTRY_CHARS))
        return false;
    if (path[0] == '\\' || path[0] == '/' || path.find(':') != std::string::npos)
        return false;
    size_t start = 0;
    // The test includes the size itself, so a last step that is empty, as after a trailing slash,
    // is still a valid start for compare.
    while (start <= path.size())
    {
        size_t end = path.find_first_of("\\/", start);
        if (end == std::string::npos)
            end = path.size();
        // Only a step that is exactly ".." is refused: "a/../b" fails, while "a..b" and "..."
        // pass.
        if (path.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

bool VResourceSnapshot::LoadFromBinaryFile(IVFileInStream* in)
{
    // Cleared before the first check, so a failed load leaves an empty list and not the previous
    // one.
    mEntries.clear();
    mHandled = 0;
    mFailed = 0;
    mBudget = 0.0f;
    if (!in)
        return false;
    const char* fileName = in->GetFileName();
    // Longest list that can be whole: every line at its limit with a CR LF ending.
    constexpr int64_t MAX_BYTES = int64_t(MAX_ENTRIES) * (MAX_ENTRY_CHARS + 2);
    // Checked before the text is allocated. The bound is 4096 * 257 = 1052672 bytes, so the casts
    // to int below cannot overflow.
    const int64_t size = in->GetSize();
    if (size < 0 || size > MAX_BYTES)
    {
        VisError_cl::Get().Warning("Resource list %s: %lld bytes, more than %d entries can hold",
                                   VPrintableText(fileName).c_str(), static_cast<long long>(size), MAX_ENTRIES);
        return false;
    }
    std::string text(static_cast<size_t>(size), '\0');
    if (size > 0 && in->Read(text.data(), static_cast<int>(size)) != static_cast<int>(size))
    {
        VisError_cl::Get().Warning("Resource list %s: could not be read whole", VPrintableText(fileName).c_str());
        return false;
    }

    std::vector<std::string> entries;
    size_t start = 0;
    for (int line = 1; start < text.size(); ++line)
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string entry = text.substr(start, end - start);
        start = end + 1;
        if (!entry.empty() && entry.back() == '\r')
            entry.pop_back();
        // Blank lines are skipped but still counted, so the line number in a warning matches the
        // file.
        if (entry.empty())
            continue;
        if (entries.size() >= static_cast<size_t>(MAX_ENTRIES))
        {
            VisError_cl::Get().Warning("Resource list %s line %d: more than %d entries",
                                       VPrintableText(fileName).c_str(), line, MAX_ENTRIES);
            return false;
        }
        if (!IsDataRootPath(entry))
        {
            VisError_cl::Get().Warning("Resource list %s line %d: not a path under the data folders of at most %d "
                                       "characters",
                                       VPrintableText(fileName).c_str(), line, MAX_ENTRY_CHARS);
            return false;
        }
        entries.push_back(std::move(entry));
    }
    // Entries are collected aside and moved in only here, after the last line has passed.
    mEntries = std::move(entries);
    return true;
}

// Progress is not reset: a new creator carries on from the first entry not yet handled.
void VResourceSnapshot::ScheduleResources(IVResourceCreator* creator, IVFileStreamManager* files)
{
    mCreator = creator;
    mFiles = files;
}

void VResourceSnapshot::VirtualUpdate(float seconds)
{
    if (!mCreator)
        return;
    if (seconds > 0.0f)
        mBudget += seconds * ENTRIES_PER_SECOND;
    // At least one entry is tried even when no time has passed. At 160 a second, an update of 0.01
    // s gives 1.6: one entry is made and about 0.6 carried over, so the next such update makes
    // two. The clamp below keeps the guaranteed entry from leaving a debt.
    int count = std::max(1, static_cast<int>(mBudget));
    mBudget = std::max(0.0f, mBudget - static_cast<float>(count));
    for (; count > 0 && mHandled < GetEntryCount(); --count)
    {
        if (!mCreator->CreateResource(mEntries[static_cast<size_t>(mHandled)].c_str(), mFiles))
            ++mFailed;
        // A failed entry counts as handled too, so it is not tried again.
        ++mHandled;
    }
}

const char* VResourceSnapshot::GetEntry(int index) const
{
    return index >= 0 && index < GetEntryCount() ? mEntries[static_cast<size_t>(index)].c_str() : "";
}
