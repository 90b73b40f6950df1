/*
 * Turns a comma-separated list of model names into spawn entries with rotation and scale ranges.
 * ParseModelSpawnList cuts out the names, and AppendName builds the path, copies the matching
 * ranges from the built-in table and stores the entry. PickModelSpawnList parses into a temporary
 * list and draws from it at random. Both add to the output without clearing it, up to its fixed
 * capacity.
 */
#include "physics/cModelSpawnList.h"

#include "core/cMersenneTwister.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
constexpr const char* OBJECT_FOLDER = "data\\level\\asset\\objects\\";
constexpr int NAME_CHARS = cModelSpawnEntry::PATH_CHARS - 1;

struct cDebrisModelRow
{
    const char* path;
    float rotationMin[3];
    float rotationMax[3];
    float scaleMin;
    float scaleMax;
};

// Row 0 is the fallback for unknown models. The paths carry no extension and use backslashes,
// which is the form FindDebrisModelEntry compares against.
constexpr cDebrisModelRow DEBRIS_MODELS[] = {
    {"", {-180, -180, -180}, {180, 180, 180}, 1.0f, 1.0f},
    {"data\\level\\asset\\objects\\tanktrap", {0, 0, 0}, {0, 90, 90}, 1.0f, 1.0f},
    {"data\\level\\asset\\objects\\cave_metal_frame1", {-180, 90, 0}, {180, 90, 0}, 0.1f, 0.4f},
    {"data\\level\\asset\\objects\\cave_metal_frame2", {0, 90, 0}, {0, 90, 0}, 0.1f, 0.4f},
    {"data\\level\\asset\\objects\\cave_metal_frame4", {-180, -30, 0}, {180, 30, 0}, 0.05f, 0.2f},
    {"data\\level\\asset\\objects\\cave_metal_frame5", {0, 0, 0}, {0, 90, 90}, 0.2f, 0.6f},
    {"data\\level\\asset\\objects\\cave_metal_frame6", {0, 0, 0}, {0, 90, 90}, 0.2f, 0.6f},
    {"data\\level\\asset\\objects\\cave_metal_frame7", {0, 0, 0}, {0, 90, 90}, 0.2f, 0.6f},
    {"data\\level\\asset\\objects\\cave_metal_frame8", {0, 0, 0}, {0, 90, 90}, 0.2f, 0.6f},
    {"data\\level\\asset\\objects\\junk1", {-180, 0, 0}, {180, 0, 0}, 0.3f, 0.5f},
    {"data\\level\\asset\\objects\\junk2", {-180, 0, 0}, {180, 0, 0}, 0.3f, 0.5f},
    {"data\\level\\asset\\objects\\junk3", {-180, 0, 0}, {180, 0, 0}, 0.3f, 0.5f},
    {"data\\level\\asset\\objects\\trash_blockade1", {-180, 0, 0}, {180, 0, 0}, 0.3f, 0.8f},
    {"data\\level\\asset\\objects\\trash_blockade2", {-180, 0, 0}, {180, 0, 0}, 0.3f, 0.8f},
};
constexpr int DEBRIS_MODEL_COUNT = sizeof(DEBRIS_MODELS) / sizeof(DEBRIS_MODELS[0]);

struct cDebrisModelTable
{
    cModelSpawnEntry entries[DEBRIS_MODEL_COUNT];

    cDebrisModelTable()
    {
        for (int i = 0; i < DEBRIS_MODEL_COUNT; ++i)
        {
            const cDebrisModelRow& row = DEBRIS_MODELS[i];
            cModelSpawnEntry& entry = entries[i];
            std::snprintf(entry.mPath, sizeof(entry.mPath), "%s", row.path);
            entry.mRotationMin = VisVector_cl(row.rotationMin[0], row.rotationMin[1], row.rotationMin[2], 1.0f);
            entry.mRotationMax = VisVector_cl(row.rotationMax[0], row.rotationMax[1], row.rotationMax[2], 1.0f);
            entry.mScaleMin = row.scaleMin;
            entry.mScaleMax = row.scaleMax;
        }
    }
};

const cDebrisModelTable& Table()
{
    // Built on the first call and kept for the life of the program, so references to its entries
    // stay valid.
    static const cDebrisModelTable table;
    return table;
}

// Appends the entry for one listed name; a name whose path would not fit is skipped.
void AppendName(const char* name, size_t length, cModelSpawnList& output)
{
    if (length == 0)
        return;
    std::string path(OBJECT_FOLDER);
    path.append(name, length);
    // The folder takes 25 characters and the extension 6, so a name of up to 96 characters fits in
    // the 127 available.
    if (path.size() + std::strlen(".Model") > static_cast<size_t>(NAME_CHARS))
        return;
    // The lookup comes before the extension is added, since the table has none. The entry is a
    // copy because its path is overwritten next; for an unknown model this also replaces the
    // fallback's path.
    cModelSpawnEntry entry = FindDebrisModelEntry(path.c_str());
    std::snprintf(entry.mPath, sizeof(entry.mPath), "%s.Model", path.c_str());
    (void)output.Append(entry);
}
}

void cModelSpawnList::Init()
{
    for (cModelSpawnEntry& entry : mEntries)
        entry = cModelSpawnEntry();
    mCount = 0;
}

void cModelSpawnList::Clear()
{
    // Append writes just below the count, so resetting the used entries is enough to return the
    // whole array to defaults.
    for (uint32_t i = 0; i < mCount; ++i)
        mEntries[i] = cModelSpawnEntry();
    mCount = 0;
}

bool cModelSpawnList::Append(const cModelSpawnEntry& entry)
{
    if (mCount >= MAX_ENTRIES)
        return false;
    mEntries[mCount++] = entry;
    return true;
}

const cModelSpawnEntry& FindDebrisModelEntry(const char* path)
{
    const cDebrisModelTable& table = Table();
    if (!path)
        return table.entries[0];
    char key[cModelSpawnEntry::PATH_CHARS];
    std::snprintf(key, sizeof(key), "%s", path);
    for (char& c : key)
        if (c == '/')
            c = '\\';
    // Starts at 1 because row 0 is what a failed search returns. The comparison is case-sensitive.
    for (int i = 1; i < DEBRIS_MODEL_COUNT; ++i)
        if (std::strcmp(key, table.entries[i].mPath) == 0)
            return table.entries[i];
    return table.entries[0];
}

void ParseModelSpawnList(const char* modelList, cModelSpawnList& output)
{
    if (!modelList || !modelList[0])
        return;
    if (!std::strchr(modelList, ','))
    {
        AppendName(modelList, std::strlen(modelList), output);
        return;
    }
    const char* name = modelList;
    // Empty names are skipped, so "junk1,,junk2," gives two entries. Spaces are not trimmed and
    // become part of the path.
    while (true)
    {
        const char* comma = std::strchr(name, ',');
        const size_t length = comma ? static_cast<size_t>(comma - name) : std::strlen(name);
        AppendName(name, length, output);
        if (!comma || output.GetCount() >= cModelSpawnList::MAX_ENTRIES)
            break;
        name = comma + 1;
    }
}

void PickModelSpawnList(const char* modelList, cModelSpawnList& output, uint32_t minimum, uint32_t maximum,
                        cMersenneTwister& random)
{
    cModelSpawnList parsed;
    ParseModelSpawnList(modelList, parsed);
    const uint32_t names = parsed.GetCount();
    if (names == 0)
        return;
    // When minimum is not below maximum the count is fixed and no random number is drawn for it.
    const uint32_t count = minimum < maximum ? minimum + random.NextBelow(maximum - minimum) : minimum;
    // Picks are made with replacement, so one name can appear several times. The check for an
    // empty list above keeps NextBelow from being called with 0.
    for (uint32_t i = 0; i < count && output.GetCount() < cModelSpawnList::MAX_ENTRIES; ++i)
        (void)output.Append(parsed.GetEntry(random.NextBelow(names)));
}
