/*
 * Plants a forest over a rectangle around the generator and carries it through saving and loading.
 * Regenerate expands the settings list into mSettings, gives each setting a weight per terrain
 * decoration model, draws candidates from the seeded global random generator and keeps those the
 * vegetation under them lets through, as entities or static meshes. Serialize stores the planted
 * trees themselves, so loading draws nothing. Changes to the entity list raise mPlanting, which
 * tells FindSavedPlace that its cached order is stale. Property messages and the editor's think
 * function start a new planting.
 */
#include "render/cTreeGenerator.h"

#include "MyGameManager.h"
#include "SkerrowModule.h"
#include "core/DebugLog.h"
#include "core/MathUtils.h"
#include "core/cMersenneTwister.h"
#include "core/cSettingsDatabase.h"
#include "core/cSettingsGroup.h"
#include "entities/cVornHelper.h"
#include "mission/cMission.h"

#include "Vision/VArchive.h"
#include "Vision/VModelTable.h"
#include "Vision/VSceneRecord.h"
#include "Vision/VTerrainSectorManager.h"
#include "Vision/VType.h"
#include "Vision/VVarTableRegistration.h"
#include "Vision/VisEditorManager_cl.h"
#include "Vision/VisError_cl.h"
#include "Vision/VisGame_cl.h"
#include "Vision/VisMatrix3x3_cl.h"
#include "Vision/VisScene_cl.h"
#include "Vision/VisStaticMeshInstance_cl.h"
#include "Vision/Vision.h"
#include "Vision/VPrintableText.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

V_IMPLEMENT_SERIAL(cTreeGenerator, VisBaseEntity_cl, 0, &gSkerrowModule)
V_START_VAR_TABLE(cTreeGenerator, VisBaseEntity_cl, "cTreeGenerator", VCLASS_FLAG_HIDE, "")
    V_DEFINE_VAR_FLOAT(cTreeGenerator, mLength, "mLength", "100", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cTreeGenerator, mWidth, "mWidth", "100", 0, nullptr)
    V_DEFINE_VAR_FLOAT(cTreeGenerator, mDensity, "Milyen surun rakjunk le fat a teruletre (db/ha)", "1000", 0, nullptr)
    V_DEFINE_VAR_VSTRING(cTreeGenerator, mSettingList,
                         "A settingek listaja pontosvesszovel elvalasztva. Az skerrow_trees.txt-ben vannak beallitva.",
                         "", 0, nullptr)
    V_DEFINE_VAR_UINT(cTreeGenerator, mRandomSeed, "A random-hoz kell", "14531", 0, nullptr)
    V_DEFINE_VAR_BOOL(cTreeGenerator, mEditor_ManualRegenerate,
                      "Ha TRUE, akkor frissiti a fakat es visszaallitodik FALSE-ra.", "FALSE", 0, nullptr)
    V_DEFINE_VAR_BOOL(cTreeGenerator, mEditor_AutoRegenerate,
                      "Ha TRUE, akkor masodpercenkent frissiti a fakat, hasznos pl. terrain igazgataskor.", "TRUE", 0,
                      nullptr)
V_END_VAR_TABLE

namespace
{
const char* const MODEL_FOLDER = "data/level/asset/natural/";
// Has to stay in lower case with backslashes, because DecorationName looks for it in a lower-cased
// path.
const char* const TILESET_FOLDER = "data\\level\\tileset\\";
const char* const STATIC_MESH_CLASS = "VisStaticMeshInstance_cl";
const char* const DEFAULT_CLASS = "VisBaseEntity_cl";
const char* const PLANTED_KEY = "GeneratedTree";
// The single-precision value nearest to a millionth, as the count has always used it.
constexpr float COUNT_FACTOR = 0.000001f;
constexpr float TO_UNIT = 0x1p-32f;
constexpr float OUTLINE_LIFT = 10.0f;
constexpr float OUTLINE_STEP = 100.0f;

// Maps a 32-bit draw to 0..1 with both ends included: the highest draws round up to 2^32 when
// converted to float and give exactly 1.
float UnitOf(uint32_t draw) { return static_cast<float>(draw) * TO_UNIT; }

// A path without one leading separator, unless a backslash follows it (a network path).
const char* WithoutLeadingSeparator(const char* path)
{
    // "\trees\a" becomes "trees\a", while "\\server\a" stays whole. An empty path fails the first
    // test, so path[1] is not read past its end.
    if ((path[0] == '\\' || path[0] == '/') && path[1] != '\\')
        return path + 1;
    return path;
}

// The decoration model's name as the settings key it: after the tileset folder, up to the
// first dot (the whole rest without one).
std::string DecorationName(const char* fileName)
{
    // The search runs on a lower-cased copy, but the name is cut from the original, whose offsets
    // are the same. "Data\Level\Tileset\Grass\Fern.vmesh" gives "Grass\Fern"; a path without the
    // folder keeps its directories.
    std::string path = WithoutLeadingSeparator(fileName);
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    const size_t folder = lower.find(TILESET_FOLDER);
    if (folder != std::string::npos)
        path = path.substr(folder + std::strlen(TILESET_FOLDER));
    return path.substr(0, path.find('.'));
}

bool IsPlantableEntityClass(const char* className)
{
    // The factory is required as well as the base class, since PlantEntity creates the instance
    // through the type without testing either again.
    const VType* type = VType::FindType(className);
    return type && type->IsDerivedFrom(VisBaseEntity_cl::GetClassTypeId()) && type->GetFactory();
}

// Needs both a model name and an entry for it in the model table. PlantEntity drops a tree that
// fails this, and SavedEntities leaves it out of the record.
bool HasMesh(const VisBaseEntity_cl* entity)
{
    return entity && entity->GetModelFileName()[0] != '\0' &&
           VModelTable::Global().FindModel(entity->GetModelFileName()) != nullptr;
}

// Not a stable sort, and the saved order depends on that: B1, B2, A becomes A, B2, B1, because B1
// trades places with A and equal items are never swapped. Another algorithm could place equal keys
// differently and so change what a saved place refers to.
template <class tItem, class tLess>
void ExchangeSort(std::vector<tItem>& items, tLess greater)
{
    for (size_t i = 0; i < items.size(); ++i)
        for (size_t j = i + 1; j < items.size(); ++j)
            if (greater(items[i], items[j]))
                std::swap(items[i], items[j]);
}
} // namespace

cTreeGenerator::cTreeGenerator() = default;

cTreeGenerator::~cTreeGenerator()
{
    // The forest goes with its generator; trees the scene already took are no longer listed.
    RemovePlanted();
}

// The list holds plain pointers to entities the scene may already have destroyed, so IsListed has
// to be asked before the entity is touched.
std::vector<VisBaseEntity_cl*> cTreeGenerator::GetPlantedEntities() const
{
    std::vector<VisBaseEntity_cl*> alive;
    for (VisBaseEntity_cl* entity : mPlantedEntities)
        if (Vision::Game().IsListed(entity) && !entity->IsRemoved())
            alive.push_back(entity);
    return alive;
}

int cTreeGenerator::FindSavedPlace(const VisBaseEntity_cl* entity) const
{
    // The order is rebuilt once per frame at most, unless the planting changes, because sorting
    // compares all pairs. The frame belongs to the key since the scene can remove a tree without
    // raising mPlanting.
    const unsigned int frame = Vision::Game().GetFrameCounter();
    if (mSavedOrderPlanting != mPlanting || mSavedOrderFrame != frame)
    {
        mSavedOrder = SavedEntities();
        mSavedOrderPlanting = mPlanting;
        mSavedOrderFrame = frame;
    }
    const auto found = std::find(mSavedOrder.begin(), mSavedOrder.end(), entity);
    return found == mSavedOrder.end() ? -1 : static_cast<int>(found - mSavedOrder.begin());
}

VisBaseEntity_cl* cTreeGenerator::GetEntityAtSavedPlace(int place) const
{
    // A loaded record made the list in its saved order; a tree taken since is no longer there.
    if (place < 0 || static_cast<size_t>(place) >= mPlantedEntities.size())
        return nullptr;
    VisBaseEntity_cl* entity = mPlantedEntities[static_cast<size_t>(place)];
    return Vision::Game().IsListed(entity) && !entity->IsRemoved() ? entity : nullptr;
}

const VisStaticMeshInstance_cl* cTreeGenerator::GetPlantedInstance(int index) const
{
    if (index < 0 || index >= GetPlantedInstanceCount())
        return nullptr;
    return mPlantedInstances[static_cast<size_t>(index)].get();
}

// The group's "Models" entry lists names separated by commas, and each name is itself a group in
// the same database. Settings are appended, so several groups add up, and a model listed twice is
// chosen twice as often by Regenerate.
void cTreeGenerator::AddSettingGroup(const char* groupName)
{
    cSettingsDatabase* trees = MyGameManager::GlobalManager().GetTreeSettings();
    if (!trees || !groupName)
        return;
    const std::string models = trees->GetGroup(groupName).GetString("Models");
    const size_t first = mSettings.size();
    size_t start = 0;
    // For "Oak,Pine" the first comma is at 3 and the next search starts at 4; no further comma is
    // found, so the end at 8 closes "Pine" and start becomes 9, which ends the loop. Empty names,
    // as in "Oak,,Pine", are skipped.
    while (start <= models.size())
    {
        const size_t comma = std::min(models.find(',', start), models.size());
        if (comma > start)
        {
            cTreeSetting setting;
            setting.mName = models.substr(start, comma - start).c_str();
            mSettings.push_back(setting);
        }
        start = comma + 1;
    }
    // Starts at the first setting added by this call, so those of earlier groups are not read
    // again.
    for (size_t i = first; i < mSettings.size(); ++i)
    {
        cTreeSetting& setting = mSettings[i];
        const cSettingsGroup& group = trees->GetGroup(setting.mName.AsChar());
        // The path is kept without an extension: PlantEntity appends ".Model" and PlantInstance
        // ".VMESH". A setting without a model keeps an empty path and is passed over when
        // planting.
        if (const char* model = group.GetString("Model"); model[0] != '\0')
            setting.mModel.Format("%s%s", MODEL_FOLDER, model);
        if (const char* className = group.GetString("Class"); className[0] != '\0')
            setting.mClass = className;
        int flag = 0;
        if (group.GetInt("LockScale", &flag))
            setting.mLockScale = flag != 0;
        (void)group.GetFloat("MinHScale", &setting.mMinHScale);
        (void)group.GetFloat("MaxHScale", &setting.mMaxHScale);
        (void)group.GetFloat("MinVScale", &setting.mMinVScale);
        (void)group.GetFloat("MaxVScale", &setting.mMaxVScale);
        (void)group.GetFloat("MaxPitch", &setting.mMaxPitch);
        if (group.GetInt("CastShadows", &flag))
            setting.mCastShadows = flag != 0;
        if (setting.mClass.IsEmpty())
            setting.mClass = DEFAULT_CLASS;
    }
}

// Gives every setting one weight per decoration model, indexed like the mModel of a vegetation
// layer. The weight is the percentage of candidates that grow where that decoration covers the
// ground completely.
void cTreeGenerator::ReadLayerWeights()
{
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    cSettingsDatabase* trees = MyGameManager::GlobalManager().GetTreeSettings();
    const int models = terrain ? terrain->GetDecorationModelCount() : 0;
    for (cTreeSetting& setting : mSettings)
        setting.mLayerWeights.resize(static_cast<size_t>(models), 0.0f);
    for (int m = 0; m < models && trees; ++m)
    {
        const char* fileName = terrain->GetDecorationModel(m);
        // A decoration without a file name keeps the weight 0 from the resize, so it attracts no
        // trees.
        if (!fileName || fileName[0] == '\0')
            continue;
        const std::string name = DecorationName(fileName);
        for (cTreeSetting& setting : mSettings)
        {
            float weight = 0.0f;
            // A NaN weight would make the cover NaN, and the test r >= cover in Regenerate would
            // then be false and let every such candidate through.
            if (!trees->GetGroup(setting.mName.AsChar()).GetFloat(name.c_str(), &weight) || !std::isfinite(weight))
                weight = 0.0f;
            setting.mLayerWeights[static_cast<size_t>(m)] = weight;
        }
    }
}

// Draws points evenly over the rectangle and puts each on the ground. The list is emptied even
// when disabled, so the caller never keeps old points.
bool cTreeGenerator::GeneratePositions(uint32_t count, bool enabled, std::vector<VisVector_cl>& out)
{
    out.clear();
    if (!enabled)
        return false;
    cMersenneTwister& random = cMersenneTwister::Global();
    out.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        // Each factor runs from -1 to 1, so mLength and mWidth are half extents: a length of 100
        // reaches from -100 to 100. The two draws are separate statements because their order
        // decides which number becomes which coordinate.
        const float a = 2.0f * random.NextFloat() - 1.0f;
        const float b = 2.0f * random.NextFloat() - 1.0f;
        const float u = a * mLength;
        const float v = b * mWidth;
        VisVector_cl point = PlaceOnArea(u, v);
        MyGameManager::GlobalManager().SnapToGround(point);
        out.push_back(point);
    }
    return true;
}

// Frees the entities the scene still lists, while the static meshes go with the pointers that own
// them. Raising mPlanting keeps FindSavedPlace from answering out of an order that names freed
// trees.
void cTreeGenerator::RemovePlanted()
{
    for (VisBaseEntity_cl* entity : mPlantedEntities)
        if (Vision::Game().IsListed(entity))
            entity->Free();
    mPlantedEntities.clear();
    mPlantedInstances.clear();
    ++mPlanting;
}

void cTreeGenerator::Regenerate()
{
    // Restarting the shared generator makes the same seed, settings and terrain give the same
    // forest. Each draw below takes the next number of one sequence, so adding, dropping or
    // reordering a draw changes all trees after it.
    cMersenneTwister& random = cMersenneTwister::Global();
    random.Seed(mRandomSeed);
    random.Reload();
    mSettings.clear();
    const std::string list = mSettingList.AsChar();
    size_t start = 0;
    while (start <= list.size())
    {
        const size_t semicolon = std::min(list.find(';', start), list.size());
        if (semicolon > start)
            AddSettingGroup(list.substr(start, semicolon - start).c_str());
        start = semicolon + 1;
    }
    const VTerrainSectorManager* terrain = VisScene_cl::Get().GetTerrain();
    // Without a terrain grid the standing trees and mTreeCount stay as they are. The returns after
    // RemovePlanted leave no trees at all.
    if (!terrain || !terrain->HasGrid())
        return;
    ReadLayerWeights();
    RemovePlanted();
    mTreeCount = 0;
    if (mSettings.empty())
        return;

    const VisVector_cl& scale = GetScaling();
    // With length and width 100, density 1000 and scale 1 this comes to just under 10, because the
    // single-precision COUNT_FACTOR is slightly below a millionth; the cast then cuts it to 9
    // candidates. Changing the factor's precision would change such counts.
    const double product = static_cast<double>(scale.x) * static_cast<double>(scale.y) *
                           static_cast<double>(mLength) * static_cast<double>(mWidth) *
                           static_cast<double>(mDensity) * static_cast<double>(COUNT_FACTOR);
    // Written as a negation so that a NaN product also ends here, along with zero, negative and
    // fractional ones.
    if (!(product >= 1.0))
        return;
    // The extra 1.0 allows for the cast cutting off the fraction: a product of MAX_CANDIDATES plus
    // a half still counts as MAX_CANDIDATES. Testing before the cast keeps the value in range.
    if (product >= static_cast<double>(MAX_CANDIDATES) + 1.0)
    {
        VisError_cl::Get().Warning("Tree generator %s: %.0f trees are more than %u, nothing planted",
                                   VPrintableText(GetObjectKey()).c_str(), product, MAX_CANDIDATES);
        return;
    }
    mTreeCount = static_cast<uint32_t>(product);
    const uint32_t settingCount = static_cast<uint32_t>(mSettings.size());
    std::vector<uint32_t> choices(mTreeCount);
    // All settings are chosen first, then all points are drawn, and only then the numbers of the
    // single trees. The early return on an empty list keeps this modulo from dividing by zero.
    for (uint32_t& choice : choices)
        choice = random.NextUInt32() % settingCount;
    std::vector<VisVector_cl> points;
    (void)GeneratePositions(mTreeCount, true, points);

    // Holds the settings already reported, so a wrong class name is logged once and not for each
    // of its candidates.
    std::set<size_t> warned;
    for (uint32_t i = 0; i < mTreeCount; ++i)
    {
        const cTreeSetting& setting = mSettings[choices[i]];
        const VisVector_cl& p = points[i];
        int sectorX = 0;
        int sectorY = 0;
        // A candidate off the terrain uses up no further number, and one rejected by the cover
        // uses only r. Editing the vegetation under one tree can therefore change the trees drawn
        // after it.
        if (!terrain->GetSectorAtWorldPos(p, sectorX, sectorY))
            continue;
        const float r = random.NextFloat() * 100.0f;
        float cover = 0.0f;
        float uncovered = 1.0f;
        const float size = terrain->GetSectorSize();
        // Where the point lies within its sector, from 0 to 1, which the loop below scales to the
        // cells of each layer's density map.
        const float inX = (p.x - terrain->GetOriginX()) / size - static_cast<float>(sectorX);
        const float inY = (p.y - terrain->GetOriginY()) / size - static_cast<float>(sectorY);
        // Goes from the top layer down, each taking its density's share of the ground still
        // uncovered. With a top density of 51 (0.2) and weight 50 over a full layer of weight 10,
        // the shares are 0.2 and 0.8 and the cover is 10 + 8 = 18, so about 18 of 100 candidates
        // grow.
        for (int l = terrain->GetVegetationLayerCount(sectorX, sectorY) - 1; l >= 0; --l)
        {
            const VTerrainSectorManager::cVegetationLayer* layer = terrain->GetVegetationLayer(sectorX, sectorY, l);
            // A layer without a model adds no cover and hides nothing of the layers below it.
            if (layer->mModel < 0)
                continue;
            // The far edges belong to the last column and row.
            const int column = std::clamp(static_cast<int>(inX * static_cast<float>(layer->mWidth)), 0, layer->mWidth - 1);
            const int row = std::clamp(static_cast<int>(inY * static_cast<float>(layer->mHeight)), 0, layer->mHeight - 1);
            const float density =
                static_cast<float>(layer->mDensity[static_cast<size_t>(row) * static_cast<size_t>(layer->mWidth) +
                                                   static_cast<size_t>(column)]) /
                255.0f;
            const float share = density * uncovered;
            uncovered -= share;
            if (static_cast<size_t>(layer->mModel) < setting.mLayerWeights.size())
                cover += setting.mLayerWeights[static_cast<size_t>(layer->mModel)] * share;
        }
        // As r is not below 0, a cover of 0 plants nothing. The model and class are tested here
        // too, so an incomplete setting uses no more numbers.
        if (r >= cover || setting.mModel.IsEmpty() || setting.mClass.IsEmpty())
            continue;

        VisMatrix3x3_cl heading;
        (void)Matrix3_FromAxisAngleDegrees(heading, VisVector_cl(0.0f, 0.0f, 1.0f), random.NextFloat() * 360.0f);
        // The y component is drawn before x, and swapping the lines would turn every lean. Both
        // lie in 0..1; the signed angle below supplies the opposite directions.
        const uint32_t axisY = random.NextUInt32();
        const uint32_t axisX = random.NextUInt32();
        VisVector_cl axis(UnitOf(axisX), UnitOf(axisY), 0.0f);
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y);
        // Two zero draws would otherwise divide by zero.
        if (length != 0.0f)
            axis = VisVector_cl(axis.x / length, axis.y / length, 0.0f);
        VisMatrix3x3_cl tilt;
        (void)Matrix3_FromAxisAngleDegrees(tilt, axis, (2.0f * random.NextFloat() - 1.0f) * setting.mMaxPitch);
        VisMatrix3x3_cl orientation;
        // Multiplies heading by tilt, both stored row by row. For column vectors, as PlaceOnArea
        // uses them, the trunk is tilted first and the leaning tree is then turned about the
        // vertical.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
            {
                float sum = 0.0f;
                for (int k = 0; k < 3; ++k)
                    sum += heading.m[row * 3 + k] * tilt.m[k * 3 + column];
                orientation.m[row * 3 + column] = sum;
            }
        // Both numbers are drawn even with a locked scale, so the lock does not shift the sequence
        // for later trees. Locked, height uses the same fraction as width: 0.5 in ranges 0.8..1.2
        // and 1..2 gives 1.0 and 1.5.
        const uint32_t first = random.NextUInt32();
        const uint32_t second = random.NextUInt32();
        const float horizontal = setting.mMinHScale + (setting.mMaxHScale - setting.mMinHScale) * UnitOf(second);
        const float vertical = setting.mMinVScale + (setting.mMaxVScale - setting.mMinVScale) *
                                                        UnitOf(setting.mLockScale ? second : first);

        if (strcmp(setting.mClass.AsChar(), STATIC_MESH_CLASS) == 0)
            PlantInstance(setting, p, horizontal, vertical);
        else if (IsPlantableEntityClass(setting.mClass.AsChar()))
            PlantEntity(setting, p, orientation, horizontal, vertical);
        else if (warned.insert(choices[i]).second)
            VisError_cl::Get().Warning("Tree generator %s: setting %s names class '%s', which is no entity class; "
                                       "its trees are not planted",
                                       VPrintableText(GetObjectKey()).c_str(),
                                       VPrintableText(setting.mName.AsChar()).c_str(),
                                       VPrintableText(setting.mClass.AsChar()).c_str());
    }
}

// Sets up one tree in the order its start needs: defaults, place and model name come before
// InitFunction, while turn, scale and the generator's own settings follow once the model is known
// to exist.
void cTreeGenerator::PlantEntity(const cTreeSetting& setting, const VisVector_cl& point,
                                 const VisMatrix3x3_cl& orientation, float horizontalScale, float verticalScale)
{
    const VType* type = VType::FindType(setting.mClass.AsChar());
    // IsPlantableEntityClass made sure of the type: the single-inheritance downcast is safe.
    auto* entity = static_cast<VisBaseEntity_cl*>(type->CreateInstance());
    // An instance refused at creation has not been initialised and is deleted directly; after
    // InitFunction a failing tree goes through Free instead.
    if (!entity || entity->IsCreationRefused())
    {
        delete entity;
        return;
    }
    entity->ApplyVariableDefaults();
    entity->SetPosition(point);
    VString model;
    model.Format("%s.Model", setting.mModel.AsChar());
    entity->SetModelFileName(model.AsChar());
    entity->OnSceneVariablesApplied();
    entity->InitFunction();
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->ApplyFarClip(entity);
    // Tested after initialisation, so it judges the model name the entity has ended up with.
    if (!HasMesh(entity))
    {
        entity->Free();
        return;
    }
    entity->SetRotationMatrix(orientation);
    entity->SetScaling(VisVector_cl(horizontalScale, horizontalScale, verticalScale));
    (void)entity->AttachToParent(this);
    entity->SetVisibleBitmask(PLANTED_MASK);
    // Set after the mission's ApplyFarClip, so that this distance is the one that stands.
    entity->SetFarClipDistance(PLANTED_FAR_CLIP);
    entity->SetCastShadows(setting.mCastShadows);
    entity->SetObjectKey(PLANTED_KEY);
    mPlantedEntities.push_back(entity);
    ++mPlanting;
}

void cTreeGenerator::PlantInstance(const cTreeSetting& setting, const VisVector_cl& point, float horizontalScale,
                                   float verticalScale)
{
    // Our static meshes carry a place and per-part clipping; turn and scale stay the model's.
    (void)horizontalScale;
    (void)verticalScale;
    VString model;
    model.Format("%s.VMESH", setting.mModel.AsChar());
    // An unknown model is dropped before an instance is made for it.
    if (!VModelTable::Global().FindModel(model.AsChar()))
        return;
    auto instance = std::make_unique<VisStaticMeshInstance_cl>(PLANTED_KEY, model.AsChar(), point, 1);
    if (cMission* mission = MyGameManager::GlobalManager().GetMission())
        mission->ApplyFarClipToStaticMesh(instance.get());
    for (int i = 0; i < instance->GetSubmeshInstanceCount(); ++i)
        instance->GetSubmeshInstance(i)->SetClipSettings(PLANTED_NEAR_CLIP, PLANTED_FAR_CLIP);
    // mPlanting is not raised here, because saved places number the entities only.
    mPlantedInstances.push_back(std::move(instance));
}

std::vector<VisBaseEntity_cl*> cTreeGenerator::SavedEntities() const
{
    // Entries that cannot be written go behind the kept ones, each replaced by the last one
    // not yet examined; the order this leaves decides where equal keys end.
    std::vector<VisBaseEntity_cl*> entries = mPlantedEntities;
    size_t kept = entries.size();
    for (size_t i = 0; i < kept;)
    {
        VisBaseEntity_cl* entity = entries[i];
        if (Vision::Game().IsListed(entity) && !entity->IsRemoved() && HasMesh(entity))
        {
            ++i;
            continue;
        }
        // The entry swapped in has not been examined, so i stays where it is. With x unwritable,
        // A, x, B, C becomes A, C, B, x and kept drops to 3; C is looked at next.
        std::swap(entries[i], entries[--kept]);
    }
    entries.resize(kept);
    // Sorts by class name and then by model path, ignoring case and a leading separator. Serialize
    // writes in this order, which makes a place from FindSavedPlace a valid index into the list
    // after loading.
    ExchangeSort(entries, [](const VisBaseEntity_cl* a, const VisBaseEntity_cl* b) {
        const int byClass = strcasecmp(a->GetTypeId()->GetClassName(), b->GetTypeId()->GetClassName());
        if (byClass != 0)
            return byClass > 0;
        return strcasecmp(WithoutLeadingSeparator(a->GetModelFileName()),
                          WithoutLeadingSeparator(b->GetModelFileName())) > 0;
    });
    return entries;
}

// Filters and sorts the static meshes as SavedEntities does the entities, by model name alone. The
// pointers stay owned by mPlantedInstances and are good only until that list changes.
std::vector<VisStaticMeshInstance_cl*> cTreeGenerator::SavedInstances() const
{
    std::vector<VisStaticMeshInstance_cl*> entries;
    for (const auto& instance : mPlantedInstances)
        entries.push_back(instance.get());
    size_t kept = entries.size();
    for (size_t i = 0; i < kept;)
    {
        if (entries[i] && entries[i]->GetModelName()[0] != '\0')
        {
            ++i;
            continue;
        }
        std::swap(entries[i], entries[--kept]);
    }
    entries.resize(kept);
    ExchangeSort(entries, [](const VisStaticMeshInstance_cl* a, const VisStaticMeshInstance_cl* b) {
        return strcasecmp(WithoutLeadingSeparator(a->GetModelName()), WithoutLeadingSeparator(b->GetModelName())) > 0;
    });
    return entries;
}

void cTreeGenerator::Serialize(VArchive& archive)
{
    VisBaseEntity_cl::Serialize(archive);
    if (archive.IsSaving())
    {
        const std::vector<VisBaseEntity_cl*> entities = SavedEntities();
        const std::vector<VisStaticMeshInstance_cl*> instances = SavedInstances();
        // Both counts precede the trees so that loading can check them against the bytes left; the
        // reading side has to keep this exact order.
        archive << mLength << mWidth << mDensity << mSettingList << mRandomSeed
                << static_cast<uint32_t>(entities.size()) << static_cast<uint32_t>(instances.size());
        for (const VisBaseEntity_cl* entity : entities)
            VSceneRecord::WriteEntity(archive, entity);
        for (const VisStaticMeshInstance_cl* instance : instances)
        {
            archive << instance->GetModelName() << instance->GetPosition();
            const VisStaticSubmeshInstance_cl* part = instance->GetSubmeshInstance(0);
            archive << part->GetNearClip() << part->GetFarClip();
        }
        return;
    }
    if (archive.HasError())
        return;
    // The head of the record is read into locals, so a damaged one leaves the generator's values
    // and its standing trees as they were.
    float length = 0.0f;
    float width = 0.0f;
    float density = 0.0f;
    VString settingList;
    uint32_t randomSeed = 0;
    uint32_t entityCount = 0;
    uint32_t instanceCount = 0;
    archive >> length >> width >> density >> settingList >> randomSeed >> entityCount >> instanceCount;
    if (archive.HasError())
        return;
    if (!std::isfinite(length) || !std::isfinite(width) || !std::isfinite(density))
    {
        DebugLog("Tree generator %s: rectangle %g x %g or density %g is not a number, record dropped", GetObjectKey(),
                 length, width, density);
        archive.SetError();
        return;
    }
    // Every saved entity takes at least its class name's count, every instance its model
    // name's count, a place and two distances.
    constexpr uint64_t INSTANCE_BYTES = 4 + 16 + 8;
    // Calculated in 64 bits so that large counts cannot wrap round and pass. Two entities and
    // three instances need at least 2 * 4 + 3 * 28 = 92 bytes.
    if (static_cast<uint64_t>(entityCount) * 4 + static_cast<uint64_t>(instanceCount) * INSTANCE_BYTES >
        archive.GetRemaining())
    {
        DebugLog("Tree generator %s: %u planted entities and %u instances do not fit the record", GetObjectKey(),
                 entityCount, instanceCount);
        archive.SetError();
        return;
    }
    mLength = length;
    mWidth = width;
    mDensity = density;
    mSettingList = settingList;
    mRandomSeed = randomSeed;
    // The old forest goes only after the head has passed its checks. If a later read fails, the
    // trees read so far stay in the lists and are removed with the generator.
    RemovePlanted();
    cMission* mission = MyGameManager::GlobalManager().GetMission();
    for (uint32_t i = 0; i < entityCount; ++i)
    {
        VisBaseEntity_cl* entity = VSceneRecord::ReadEntity(archive);
        if (archive.HasError())
            return;
        if (!entity)
            continue;   // a saved empty reference
        if (mission)
            mission->ApplyFarClip(entity);
        // As in PlantEntity, this follows the mission's far clip and replaces it.
        entity->SetFarClipDistance(PLANTED_FAR_CLIP);
        entity->SetVisibleBitmask(PLANTED_MASK);
        entity->SetCastShadows(false);
        (void)entity->AttachToParent(this);
        mPlantedEntities.push_back(entity);
    ++mPlanting;
    }
    for (uint32_t i = 0; i < instanceCount; ++i)
    {
        VString model;
        VisVector_cl position;
        float nearClip = 0.0f;
        float farClip = 0.0f;
        archive >> model >> position >> nearClip >> farClip;
        if (archive.HasError())
            return;
        // A place that is not finite marks the whole archive as failed, because the values after
        // it cannot be relied on either.
        if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
        {
            archive.SetError();
            return;
        }
        auto instance = std::make_unique<VisStaticMeshInstance_cl>(PLANTED_KEY, model.AsChar(), position, 1);
        instance->GetSubmeshInstance(0)->SetClipSettings(nearClip, farClip);
        mPlantedInstances.push_back(std::move(instance));
    }
}

void cTreeGenerator::MessageFunction(int id, intptr_t paramA, intptr_t paramB)
{
    VisBaseEntity_cl::MessageFunction(id, paramA, paramB);
    // Only the editor changes properties; the game never plants.
    if (id != VIS_MSG_EDITOR_PROPERTY_CHANGED || paramA == 0 || !Vision::IsInEditor())
        return;
    const char* name = reinterpret_cast<const char*>(paramA);
    // These five properties decide what is planted, so a change to one replants at once, using the
    // tree settings already loaded.
    for (const char* planting : {"mLength", "mWidth", "mDensity", "mSettingList", "mRandomSeed"})
        if (strcasecmp(name, planting) == 0)
        {
            Regenerate();
            return;
        }
    // Unlike the properties above, this also reloads the tree settings, so edits to them take
    // effect. The flag itself is tested as well, so setting it back to False below does not start
    // another planting.
    if (strcasecmp(name, "mEditor_ManualRegenerate") == 0 && mEditor_ManualRegenerate)
    {
        if (cSettingsDatabase* trees = MyGameManager::GlobalManager().GetTreeSettings())
            trees->Reload();
        Regenerate();
        (void)VisEditorManager_cl::SetVariableInEditor(this, "mEditor_ManualRegenerate", "False");
    }
}

void cTreeGenerator::EditorThinkFunction()
{
    VisBaseEntity_cl::EditorThinkFunction();
    // Replants on each of the first editor updates until the counter runs out.
    if (mStartupPlantings > 0)
    {
        Regenerate();
        --mStartupPlantings;
    }
    // The counter moves only while the option is on. It has to exceed the limit, so a limit of 60
    // would snap on every 61st update. Entities are only put back on the ground, not drawn anew;
    // static meshes are left alone.
    if (mEditor_AutoRegenerate && ++mSnapCounter > SNAP_EVERY_UPDATES)
    {
        mSnapCounter = 0;
        for (VisBaseEntity_cl* entity : GetPlantedEntities())
        {
            VisVector_cl position = entity->GetPosition();
            MyGameManager::GlobalManager().SnapToGround(position);
            entity->SetPosition(position);
        }
    }
    // In the editor the trees take over the generator's visibility in place of PLANTED_MASK, so
    // hiding the generator hides its forest.
    for (VisBaseEntity_cl* entity : GetPlantedEntities())
        entity->SetVisibleBitmask(GetVisibleBitmask());
    if (GetVisibleBitmask() != 0 && cVornHelper::AllowsDebugDraw())
        DrawOutline();
}

// Turns a point of the flat rectangle into a world position; there is no third coordinate, so the
// third column of the matrix goes unused.
VisVector_cl cTreeGenerator::PlaceOnArea(float u, float v) const
{
    const VisMatrix3x3_cl& rotation = GetRotationMatrix();
    const VisVector_cl& scale = GetScaling();
    const VisVector_cl& position = GetPosition();
    float e[9];
    // Each row takes one scale factor, so scaling acts along the world axes after the turn. With a
    // quarter turn about the vertical and scale.y 2, u = 100 ends up 200 along y.
    for (int i = 0; i < 9; ++i)
        e[i] = rotation.m[i] * (i < 3 ? scale.x : i < 6 ? scale.y : scale.z);
    return VisVector_cl(position.x + e[0] * u + e[1] * v, position.y + e[3] * u + e[4] * v,
                        position.z + e[6] * u + e[7] * v);
}

void cTreeGenerator::DrawOutline() const
{
    // The corners run round the rectangle, so each one and the next, with the last joined to the
    // first, form an edge.
    const float corners[4][2] = {{mLength, mWidth}, {-mLength, mWidth}, {-mLength, -mWidth}, {mLength, -mWidth}};
    VisVector_cl points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = PlaceOnArea(corners[i][0], corners[i][1]);
    // Edges 0-1 and 2-3 run along the length, 1-2 and 3-0 along the width.
    const int alongLength = static_cast<int>(static_cast<float>(static_cast<int>(mLength)) / OUTLINE_STEP) + 1;
    // A width of 250 gives 2.5, cut to 2, plus 1 makes 3. The added 1 keeps the count from being 0
    // for extents under 100.
    const int alongWidth = static_cast<int>(static_cast<float>(static_cast<int>(mWidth)) / OUTLINE_STEP) + 1;
    const MyGameManager& game = MyGameManager::GlobalManager();
    for (int i = 0; i < 4; ++i)
        game.DrawGroundLine(points[i], points[(i + 1) % 4], i % 2 == 0 ? alongLength : alongWidth, true,
                            VColorRef(0, 0, 0, 255), OUTLINE_LIFT);
}
