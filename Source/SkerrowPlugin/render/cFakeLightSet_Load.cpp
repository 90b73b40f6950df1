/*
 * Turns a JSON text into the glow set table in stages that can each stop the load: the bytes are
 * read within a size limit, parsed, checked for a list of sets, and then read entry by entry
 * straight into the table. Because entries are filled in place, a malformed one clears the whole
 * table again. Running out of room is not a failure: it is collected in one flag and reported once
 * after the loop.
 */
#include "render/cFakeLightSet.h"

#include "Vision/IVFileInStream.h"
#include "Vision/VJsonFile.h"
#include "Vision/VLoadFailure.h"
#include "Vision/VRefusalLog.h"
#include "Vision/VisFile_cl.h"
#include "Vision/VPrintableText.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace
{
constexpr int64_t MAX_FILE_BYTES = 1 << 20;
// Model-space positions: a model is never wider than a kilometre.
constexpr double MAX_COORDINATE = 100000.0;

// An empty file fails here too. The size is checked before the resize, so the limit bounds the
// allocation and the cast to int keeps the whole value.
bool ReadWhole(IVFileInStream* in, std::vector<char>& bytes)
{
    const int64_t size = in->GetSize();
    if (size <= 0 || size > MAX_FILE_BYTES)
        return false;
    bytes.resize(static_cast<size_t>(size));
    return in->Read(bytes.data(), static_cast<int>(size)) == size;
}

// The out vector is written only after the three numbers are accepted, so the caller's preset
// stays when the key is absent.
bool ReadPoint(const nlohmann::json& set, const char* key, VisVector_cl& out)
{
    if (!set.contains(key))
        return true;   // absent: the zero vector, the entity's own direction
    float xyz[3] = {};
    if (!VJsonFile::ReadNumbers(set[key], 3, MAX_COORDINATE, xyz))
        return false;
    out = VisVector_cl(xyz[0], xyz[1], xyz[2], 1.0f);
    return true;
}

// One set into the table's next entry; false on a value of the wrong kind.
bool ReadSet(const nlohmann::json& json, cFakeLightSet& set, bool& overflow)
{
    if (!json.is_object() || !json.contains("name") || !json["name"].is_string())
        return false;
    set.mName = json["name"].get<std::string>().c_str();
    if (json.contains("pick"))
    {
        // The range is tested as long long before the cast to int, so 3000000000 is refused here
        // instead of wrapping; -1, 0 and 64 pass.
        if (!json["pick"].is_number_integer() || json["pick"].get<long long>() < -1 ||
            json["pick"].get<long long>() > cFakeLightSet::MAX_PLACEMENTS)
            return false;
        set.mPickCount = static_cast<int>(json["pick"].get<long long>());
    }
    if (json.contains("models"))
    {
        if (!json["models"].is_array())
            return false;
        for (const nlohmann::json& model : json["models"])
        {
            if (!model.is_string())
                return false;
            // A full list does not stop the set: the surplus is dropped, the flag is raised and
            // the values that follow are still checked for their kind.
            overflow |= !set.AddModelPath(model.get<std::string>().c_str());
        }
    }
    if (json.contains("placements"))
    {
        if (!json["placements"].is_array())
            return false;
        for (const nlohmann::json& placement : json["placements"])
        {
            VisVector_cl position(0.0f, 0.0f, 0.0f, 1.0f);
            VisVector_cl direction(0.0f, 0.0f, 0.0f, 1.0f);
            if (!placement.is_object() || !ReadPoint(placement, "position", position) ||
                !ReadPoint(placement, "direction", direction))
                return false;
            overflow |= !set.AddPlacement(position, direction);
        }
    }
    return true;
}
}  // namespace

void FakeLightSets_LoadFile(const char* fileName)
{
    FakeLightSets_Clear();
    IVFileInStream* in = fileName ? VisFile_cl::Get().Open(fileName) : nullptr;
    if (!in)
    {
        (void)VLoadFailure::RefuseUnopened(fileName);
        return;
    }
    std::vector<char> bytes;
    const bool whole = ReadWhole(in, bytes);
    // The stream is closed before the outcome is looked at, so the returns below need not care
    // about it.
    in->Close();
    nlohmann::json json;
    std::string error;
    if (!whole)
        error = "not read whole, or larger than a megabyte";
    else if (!VJsonFile::Parse(bytes.data(), bytes.size(), json, error))
        error = error.empty() ? "not JSON" : error;
    else if (!json.is_object() || !json.contains("sets") || !json["sets"].is_array())
        error = "no list of \"sets\"";
    // Every level load reads the file again: the same fault in the same file is said once a run.
    const uint64_t version = VRefusalLog::VersionOf(bytes.data(), bytes.size());
    if (!error.empty())
    {
        VLoadFailure::FileRefusedFor(version, "Glow sets file %s not used: %s", VPrintableText(fileName).c_str(),
                                     error.c_str());
        return;
    }
    bool overflow = false;
    for (const nlohmann::json& entry : json["sets"])
    {
        cFakeLightSet* set = FakeLightSets_Add();
        if (!set)
        {
            overflow = true;
            break;
        }
        if (!ReadSet(entry, *set, overflow))
        {
            // The index is taken before the clear sets the count to 0. It equals the entry's place
            // in the list: a bad third set leaves a count of 3 and is named as set 2.
            const int index = FakeLightSets_GetCount() - 1;
            FakeLightSets_Clear();
            VLoadFailure::FileRefusedFor(version, "Glow sets file %s not used: set %d is malformed",
                                         VPrintableText(fileName).c_str(), index);
            return;
        }
    }
    if (overflow)
        VLoadFailure::FileRefusedFor(version, "Glow sets file %s: more than the table holds, the rest left out",
                                     VPrintableText(fileName).c_str());
}
