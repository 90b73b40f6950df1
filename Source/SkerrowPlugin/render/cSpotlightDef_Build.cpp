/*
 * Builds the table of lights that models carry and holds the attenuation texture those lights
 * share. BuildSpotlightDefs empties the table, adds one definition after another, each with a
 * label, model paths and lights, and derives the lookup keys last. Helpers cover the repeating
 * shapes such as vehicles, search lights, navigation lights and torches; the rest is written out
 * in place. Adding a light gives back its index in the definition's mLights, and settings the add
 * calls have no argument for are written through that index. The texture is loaded and released
 * independently of the table.
 */
#include "render/cSpotlightDef.h"

#include "Vision/VSmartPtr.h"
#include "Vision/VisTextureManager_cl.h"

// Relies on adjacent string literals being joined, so a literal must follow it directly; it cannot
// prefix a variable.
#define ASSET "data\\level\\asset\\"

namespace
{
using V = VisVector_cl;

// The pointer sits inside the function, so it is built at the first call and not during static
// initialisation. Returning a reference lets the load and release functions assign to the same
// pointer.
VSmartPtr<VTextureObject>& AttenuationTexture()
{
    static VSmartPtr<VTextureObject> texture;
    return texture;
}

const char* const BLINK = "data\\effect\\Textures\\blink.dds";
const char* const BLINK3 = "data\\effect\\Textures\\blink3.dds";

// Points carry 1 as the fourth component, while orientations are written as V(yaw, pitch, roll,
// 0). So V(0, 25, 0, 0) is a pitch of 25 degrees, not a place.
V P(float x, float y, float z) { return V(x, y, z, 1.0f); }

// Takes the next free slot, so the order of calls is the order of the table. BuildSpotlightDefs
// makes exactly 43 definitions, which fills SPOTLIGHT_DEF_CAPACITY; SpotlightDefs_Add returns null
// when full, so one more definition needs a larger capacity first. The label is kept as a pointer
// and must outlive the table, as the literals here do.
cSpotlightDef& NewDef(const char* label, std::initializer_list<const char*> models)
{
    cSpotlightDef& def = *SpotlightDefs_Add();
    // Paths beyond MAX_MODELS (16) are dropped and nothing reports it, so a longer list has to be
    // split over several definitions.
    for (const char* model : models)
        def.AddModelPath(model);
    def.mLabel = label;
    return def;
}

// Head lights as spot lights with a faint cone, tail lights as small red points, in the
// pattern of the Kamaz: front x, head-light half width and height, rear x, tail half width and height.
void AddVehicleLights(cSpotlightDef& def, float front, float headY, float headZ, float rear, float tailY, float tailZ)
{
    // Head lights start with the negative side and tail lights with the positive one, which fixes
    // the indexes 0 to 3. For the Kamaz they are (51.5, -11, 18), (51.5, 11, 18), (-50, 13, 14)
    // and (-50, -13, 14).
    for (float y : {-headY, headY})
    {
        const int light = def.AddSpotLight(P(front, y, headZ), V(0, 25, 0, 0), 194, 226, 233, 200, 0, true, 0.4f, 1.8f,
                                           200.0f, 30.0f);
        def.mLights[light].mConeStrength = 0.5f;
    }
    for (float y : {tailY, -tailY})
        def.AddPointLight(P(rear, y, tailZ), 255, 0, 0, 200, 0, 5.0f, true, 0.3f, 0.7f);
}

// A search or flood light: a spot light with a cone.
int AddSearchLight(cSpotlightDef& def, const V& at, const V& orientation, float radius, float angle, float coneStrength,
                   float multiplier = 2.0f)
{
    // Mind the argument order: this helper takes radius, angle, cone strength and then multiplier,
    // while AddSpotLight wants the multiplier ahead of radius and angle. All are floats, so a swap
    // would still compile.
    const int light =
        def.AddSpotLight(at, orientation, 255, 250, 220, 200, 0, true, 0.6f, multiplier, radius, angle);
    def.mLights[light].mConeStrength = coneStrength;
    return light;
}

// Navigation lights of the helicopters: small blinking points.
enum class eNav
{
    WHITE,
    RED,
    GREEN
};

void AddNavLight(cSpotlightDef& def, eNav kind, const V& at, float curveLength, float phase)
{
    // WHITE gives 255, 255, 255, RED gives 255, 0, 0 and GREEN gives 0, 255, 0. A kind added to
    // eNav without a change here would come out as 255, 255, 0.
    const uint8_t r = kind == eNav::GREEN ? 0 : 255;
    const uint8_t g = kind == eNav::RED ? 0 : 255;
    const uint8_t b = kind == eNav::WHITE ? 255 : 0;
    const int light = def.AddPointLight(at, r, g, b, 200, 0, 0.5f, true, 0.5f, 2.0f);
    def.mLights[light].mColorCurve = BLINK3;
    def.mLights[light].mCurveLength = curveLength;
    def.mLights[light].mCurvePhase = phase;
}

// One row of a navigation light list. Rows are filled by position in braces, so reordering these
// fields would silently change the meaning of the lists below.
struct cNavLight
{
    eNav mKind;
    float mX, mY, mZ;
    float mCurveLength;
    float mPhase;
};

// Makes a definition for a single model; a helicopter with several model files calls NewDef
// directly, as the Hind does.
void AddNavLights(const char* label, const char* model, std::initializer_list<cNavLight> lights)
{
    cSpotlightDef& def = NewDef(label, {model});
    for (const cNavLight& light : lights)
        AddNavLight(def, light.mKind, P(light.mX, light.mY, light.mZ), light.mCurveLength, light.mPhase);
}

// Called three times with 15 models each, since all 45 would not fit into one definition's 16
// paths. The three definitions share this label and light, so a change here reaches all of them.
void AddTorch(std::initializer_list<const char*> models)
{
    cSpotlightDef& def = NewDef("soldier_torch", models);
    def.AddSpotLight(P(20, -8, 130), V(0, 10, 0, 0), 224, 241, 243, 200, 0, false, 0.0f, 2.0f, 50.0f, 35.0f);
}

// The order of the list matters, because the last loop picks out windows by index. The three
// windows listed first take 0 to 2, the rest of the walls at y -79 and 79 take 3 to 23, and the
// walls at x -102 and 113 take 24 to 47.
void AddTowerWindows(cSpotlightDef& def)
{
    // Three storeys of windows on the four walls; the two wide ones reach further.
    std::vector<V> windows = {P(-21, -79, 222), P(-21, -79, 127), P(-74, -79, 127)};
    const float storeys[] = {127.0f, 222.0f, 317.0f};
    for (float z : storeys)
        for (float x : {-74.0f, -21.0f, 32.0f, 85.0f})
        {
            const V south = P(x, -79, z);
            // Leaves out the three places already listed, x and z of (-21, 127), (-21, 222) and
            // (-74, 127), which would otherwise get two lights each. Comparing floats exactly
            // works because both sides come from the same literals.
            if (windows.size() < 48 && !(z < 300.0f && (x == -21.0f || (x == -74.0f && z == 127.0f))))
                windows.push_back(south);
            if (windows.size() < 48)
                windows.push_back(P(x, 79, z));
        }
    // Three storeys, four places and two walls add 24 windows to the 24 already there, so the list
    // ends at exactly 48 and the size checks drop nothing.
    for (float z : storeys)
        for (float y : {-60.0f, -20.0f, 20.0f, 60.0f})
            for (float x : {-102.0f, 113.0f})
                if (windows.size() < 48)
                    windows.push_back(P(x, y, z));
    for (size_t i = 0; i < windows.size(); ++i)
    {
        // By the push order above, index 20 is the window at (32, -79, 317), index 9 is (-74, -79,
        // 222) and index 30 is (-102, 60, 127). Inserting a window earlier would move these
        // exceptions to other places.
        const bool warm = i != 20;
        const float radius = i == 9 || i == 30 ? 30.0f : 24.0f;
        if (warm)
            def.AddPointLight(windows[i], 242, 219, 151, 200, 0, radius, false, 0.0f, 1.2f);
        else
            def.AddPointLight(windows[i], 246, 234, 177, 200, 0, radius, false, 0.0f, 1.2f);
    }
    // Left at its default of -1, this would light every window.
    def.mPickCount = 10;
}
}  // namespace

void BuildSpotlightDefs()
{
    // Lets a repeated call rebuild the table; otherwise the second run would find all 43 slots
    // taken.
    SpotlightDefs_Clear();

    // 0-1: the poles' flood lights; the light has no reach, its corona and cone carry it.
    {
        // pole.Model is listed both here and in the next definition, so its path alone does not
        // settle which one applies; the label tells them apart.
        cSpotlightDef& def = NewDef("Reflector", {ASSET "objects\\pole.Model", ASSET "objects\\pole2.Model"});
        const int light = def.AddSpotLight(P(-18.32f, 1.8f, 77.9f), V(180, 75, 180, 0), 255, 248, 194, 100, 0, true,
                                           0.3f, 4.0f, 0.0f, 90.0f);
        def.mLights[light].mConeLength = 50.0f;
        def.mLights[light].mConeStrength = 0.4f;
        def.mLights[light].mConeAngle = 80.0f;
    }
    {
        // Same place and direction as the definition before, but white, with multiplier 3 instead
        // of 4 and a stronger, narrower cone: 0.6 at 60 degrees against 0.4 at 80.
        cSpotlightDef& def = NewDef("Reflector+Index", {ASSET "objects\\pole.Model"});
        const int light = def.AddSpotLight(P(-18.32f, 1.8f, 77.9f), V(180, 75, 180, 0), 255, 255, 255, 100, 0, true,
                                           0.3f, 3.0f, 0.0f, 90.0f);
        def.mLights[light].mConeLength = 50.0f;
        def.mLights[light].mConeStrength = 0.6f;
        def.mLights[light].mConeAngle = 60.0f;
    }

    // 2-13: vehicles.
    AddVehicleLights(NewDef("KamazLight1",
                            {ASSET "units\\kamaz1_cam.Model", ASSET "units\\kamaz1_red.Model", ASSET "units\\kamaz1_gry.Model",
                             ASSET "units\\kamaz2_cam.Model", ASSET "units\\kamaz2_gry.Model", ASSET "units\\kamaz2_red.Model",
                             ASSET "units\\kamaz3_cam.Model", ASSET "units\\kamaz3_gry.Model", ASSET "units\\kamaz3_red.Model"}),
                     51.5f, 11.0f, 18.0f, -50.0f, 13.0f, 14.0f);
    // The Kamaz's tail lights sit at -50 with +13 first: keep the listed order exactly.
    AddVehicleLights(NewDef("UralLight1", {ASSET "units\\bm21.Model", ASSET "units\\ural_gas_support.Model",
                                           ASSET "units\\ural_truck.Model"}),
                     58.0f, 12.0f, 20.0f, -60.0f, 14.0f, 16.0f);
    // The rear x is passed with its minus sign and used as it stands, while half widths are given
    // as positive numbers and mirrored by the helper.
    AddVehicleLights(NewDef("LadaLight1", {ASSET "units\\lada_blue.Model", ASSET "units\\lada_green.Model",
                                           ASSET "units\\lada_red.Model", ASSET "units\\lada_yellow.Model"}),
                     38.0f, 12.0f, 12.0f, -39.0f, 13.0f, 14.0f);
    AddVehicleLights(NewDef("PickupLight1", {ASSET "units\\pickup1.Model", ASSET "units\\pickup2.Model",
                                             ASSET "units\\pickup3.Model"}),
                     45.0f, 13.0f, 16.0f, -46.0f, 14.0f, 18.0f);
    AddVehicleLights(NewDef("UAZLight1", {ASSET "units\\uaz_desert.Model", ASSET "units\\uaz_desert_no_human.Model",
                                          ASSET "units\\uaz_jungle.Model", ASSET "units\\uaz_jungle_no_human.Model"}),
                     36.0f, 11.0f, 17.0f, -34.0f, 12.0f, 18.0f);
    AddVehicleLights(NewDef("YugoLight1", {ASSET "units\\yugo_blue.Model", ASSET "units\\yugo_red.Model",
                                           ASSET "units\\yugo_white.Model"}),
                     33.0f, 11.0f, 12.0f, -33.0f, 12.0f, 14.0f);
    AddVehicleLights(NewDef("RoverLight1", {ASSET "units\\un4x4.Model"}), 40.0f, 12.0f, 16.0f, -40.0f, 13.0f, 18.0f);
    AddVehicleLights(NewDef("T72Light1", {ASSET "units\\t72_desert.Model", ASSET "units\\t72_jungle.Model"}),
                     62.0f, 16.0f, 28.0f, -60.0f, 16.0f, 30.0f);
    AddVehicleLights(NewDef("T55Light1", {ASSET "units\\t55_desert.Model", ASSET "units\\t55_jungle.Model"}),
                     58.0f, 16.0f, 27.0f, -56.0f, 16.0f, 29.0f);
    AddVehicleLights(NewDef("BRDMLight1", {ASSET "units\\brdm2_desert.Model", ASSET "units\\brdm2_jungle.Model",
                                           ASSET "units\\brdm2_rocket_desert.Model", ASSET "units\\brdm2_rocket_jungle.Model"}),
                     48.0f, 12.0f, 22.0f, -47.0f, 13.0f, 24.0f);
    AddVehicleLights(NewDef("BMPLight1", {ASSET "units\\bmp3_desert.Model", ASSET "units\\bmp3_jungle.Model"}),
                     55.0f, 15.0f, 24.0f, -54.0f, 15.0f, 26.0f);
    AddVehicleLights(NewDef("ZSU57Light1", {ASSET "units\\zsu57.Model"}), 57.0f, 15.0f, 26.0f, -57.0f, 15.0f, 28.0f);

    // 14: a tower house lights 10 of its 48 windows.
    AddTowerWindows(NewDef("TowerLight1", {ASSET "buildings\\iraq_towerhouse.model", ASSET "buildings\\iraq_towerhouse2.Model"}));

    // 15-18: search lights.
    {
        // A group of three beams: the outer two stand 30 to either side and are yawed by 15
        // degrees in opposite directions, all with a pitch of 20.
        cSpotlightDef& def = NewDef("Searchlight1", {ASSET "objects\\searchlight2.Model"});
        AddSearchLight(def, P(12, 0, 160), V(0, 20, 0, 0), 3000.0f, 12.0f, 0.8f, 3.0f);
        AddSearchLight(def, P(12, -30, 160), V(-15, 20, 0, 0), 3000.0f, 12.0f, 0.8f, 3.0f);
        AddSearchLight(def, P(12, 30, 160), V(15, 20, 0, 0), 3000.0f, 12.0f, 0.8f, 3.0f);
    }
    {
        // Has the same label as the definition before, so between these two it is the model path
        // that decides.
        cSpotlightDef& def = NewDef("Searchlight1", {ASSET "objects\\searchlight1.Model"});
        // Two beams from one point: a narrow one of 10 degrees that reaches 2500, and a weaker one
        // of 25 degrees that reaches 800.
        AddSearchLight(def, P(15, 0, 95), V(0, 15, 0, 0), 2500.0f, 10.0f, 1.0f, 3.0f);
        AddSearchLight(def, P(15, 0, 95), V(0, 15, 0, 0), 800.0f, 25.0f, 0.3f, 1.0f);
    }
    {
        cSpotlightDef& def = NewDef("Airportlight1", {ASSET "objects\\searchlight1.Model"});
        AddSearchLight(def, P(15, 0, 95), V(0, 5, 0, 0), 3500.0f, 8.0f, 1.5f, 4.0f);
    }
    {
        cSpotlightDef& def = NewDef("Searchlight3", {ASSET "objects\\searchlight3.Model"});
        AddSearchLight(def, P(10, 0, 60), V(0, 30, 0, 0), 1500.0f, 20.0f, 0.6f);
        // Shares its place with the beam above, so its corona is off and the pair has just one. No
        // cone strength is written for it, which leaves the index unused.
        const int wide = def.AddSpotLight(P(10, 0, 60), V(0, 30, 0, 0), 255, 250, 220, 200, 0, false, 0.0f, 1.0f, 600.0f,
                                          45.0f);
        (void)wide;
    }

    // 19: a house without lights.
    NewDef("HouseLight1", {ASSET "buildings\\iraq_house3.Model"}).mPickCount = 0;

    // 20: an advert board's flood lights.
    {
        cSpotlightDef& def = NewDef("AdvertLight1", {ASSET "objects\\advert3.Model"});
        for (float y : {-120.0f, 0.0f, 120.0f})
        {
            const int light =
                def.AddSpotLight(P(40, y, 20), V(180, -50, 0, 0), 255, 244, 214, 200, 0, true, 0.3f, 1.5f, 300.0f, 50.0f);
            def.mLights[light].mConeStrength = 0.3f;
            def.mLights[light].mConeLength = 150.0f;
        }
    }

    // 21: houses without lights.
    NewDef("HouseLight2", {ASSET "buildings\\iraq_house1v1.Model", ASSET "buildings\\iraq_house1v2.Model"}).mPickCount = 0;

    // 22: the mine door's warning lamp pulses.
    {
        // AddPointLight runs before mLights is subscripted, so the reference below is to the
        // finished record. It holds only until another light is added to this definition.
        cSpotlightDef& def = NewDef("DoorLight1", {ASSET "objects\\mine_door1_open.Model", ASSET "objects\\mine_door1.Model"});
        cSpotlightDefLight& lamp =
            def.mLights[def.AddPointLight(P(0, -10.75f, 45.15f), 240, 97, 32, 200, 0, 15.0f, true, 1.0f, 0.0f)];
        // The multiplier passed above is 0; the brightness comes from the pulse, between 0 and 2.
        lamp.mPulse = true;
        lamp.mPulseLow = 0.0f;
        lamp.mPulseHigh = 2.0f;
        lamp.mPulseFrequency = 10.0f;
        lamp.mPulseAmplitude = 1.0f;
        lamp.mPulsePhase = 1.0f;
    }

    // 23: the race target; only the first light pulses.
    {
        cSpotlightDef& def = NewDef("raceTargetLight1", {ASSET "objects\\challenge_target.Model"});
        cSpotlightDefLight& first =
            def.mLights[def.AddPointLight(P(5, 0, 0), 250, 250, 250, 150, 0, 30.0f, true, 1.0f, 0.0f)];
        first.mPulse = true;
        first.mPulseLow = 0.0f;
        first.mPulseHigh = 4.0f;
        first.mPulseFrequency = 20.0f;
        first.mPulseAmplitude = 1.0f;
        first.mPulsePhase = 1.0f;
        // Must stay after the last write through first: growing mLights can move its records and
        // leave that reference dangling.
        def.AddPointLight(P(-5, 0, 0), 250, 250, 250, 150, 0, 30.0f, true, 1.0f, 0.0f);
    }

    // 24: the stadium mast: four rows of eight flood lights.
    {
        cSpotlightDef& def = NewDef("ReflektorStadion", {ASSET "objects\\stadium_light.model"});
        // Rows go down from z 2200 to 2080 in steps of 40 and columns from y -70 to 70 in steps of
        // 20, so a lamp's index is row * 8 + column. Row 2, column 3 is index 19 at (20, -10,
        // 2120).
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 8; ++column)
            {
                const int light = def.AddSpotLight(P(20, -70.0f + 20.0f * static_cast<float>(column), 2200.0f - 40.0f * static_cast<float>(row)),
                                                   V(0, 35, 0, 0), 255, 252, 236, 200, 0, true, 1.0f, 1.5f, 4000.0f, 30.0f);
                def.mLights[light].mConeStrength = row == 0 ? 1.5f : 0.4f;
                def.mLights[light].mConeLength = 2000.0f;
            }
    }

    // 25: the Black Hawk's landing lights.
    {
        // blackhawk.Model is listed again under BlackHawkLight1, which holds its navigation
        // lights; blackhawk_body.Model appears only here.
        cSpotlightDef& def = NewDef("BHLight1", {ASSET "helicopters\\blackhawk.Model", ASSET "helicopters\\blackhawk_body.Model"});
        for (float y : {-20.0f, 20.0f})
        {
            const int light =
                def.AddSpotLight(P(180, y, -20), V(0, 45, 0, 0), 255, 255, 240, 200, 0, true, 0.5f, 2.0f, 1200.0f, 35.0f);
            def.mLights[light].mConeStrength = 0.5f;
        }
    }

    // 26-28: soldiers' torches.
    AddTorch({ASSET "units\\infantry_afghan_militia1.Model", ASSET "units\\infantry_afghan_militia1_baz.Model",
              ASSET "units\\infantry_afghan_militia1_gun.Model", ASSET "units\\infantry_afghan_militia2.Model",
              ASSET "units\\infantry_afghan_militia2_baz.Model", ASSET "units\\infantry_afghan_militia2_gun.Model",
              ASSET "units\\infantry_iraq_terrorist1.Model", ASSET "units\\infantry_iraq_terrorist1_baz.Model",
              ASSET "units\\infantry_iraq_terrorist1_gun.Model", ASSET "units\\infantry_somali_militia1.Model",
              ASSET "units\\infantry_somali_militia1_baz.Model", ASSET "units\\infantry_somali_militia1_gun.Model",
              ASSET "units\\infantry_somali_militia2.Model", ASSET "units\\infantry_somali_militia2_baz.Model",
              ASSET "units\\infantry_somali_militia2_gun.Model"});
    AddTorch({ASSET "units\\infantry_somali_militia3.Model", ASSET "units\\infantry_somali_militia3_baz.Model",
              ASSET "units\\infantry_somali_militia3_gun.Model", ASSET "units\\infantry_terrorist1.Model",
              ASSET "units\\infantry_terrorist1_baz.Model", ASSET "units\\infantry_terrorist1_gun.Model",
              ASSET "units\\infantry_terrorist2.Model", ASSET "units\\infantry_terrorist2_baz.Model",
              ASSET "units\\infantry_terrorist2_gun.Model", ASSET "units\\infantry_terrorist3.Model",
              ASSET "units\\infantry_terrorist3_baz.Model", ASSET "units\\infantry_terrorist3_gun.Model",
              ASSET "units\\infantry_terrorist4.Model", ASSET "units\\infantry_terrorist4_baz.Model",
              ASSET "units\\infantry_terrorist4_gun.Model"});
    AddTorch({ASSET "units\\infantry_terrorist5.Model", ASSET "units\\infantry_terrorist5_baz.Model",
              ASSET "units\\infantry_terrorist5_gun.Model", ASSET "units\\infantry_terrorist6.Model",
              ASSET "units\\infantry_terrorist6_baz.Model", ASSET "units\\infantry_terrorist6_gun.Model",
              ASSET "units\\infantry_uk_ranger.Model", ASSET "units\\infantry_uk_ranger_baz.Model",
              ASSET "units\\infantry_uk_ranger_gun.Model", ASSET "units\\infantry_uk_sas.Model",
              ASSET "units\\infantry_uk_sas_baz.Model", ASSET "units\\infantry_uk_sas_gun.Model",
              ASSET "units\\infantry_uk_crew.Model", ASSET "units\\infantry_uk_crew_baz.Model",
              ASSET "units\\infantry_uk_crew_gun.Model"});

    // 29: the dump truck's lights ride its base bone.
    {
        cSpotlightDef& def = NewDef("DumptruckLight1", {ASSET "units\\giant_dumptruck.Model", ASSET "units\\giant_dumptruck_player.Model",
                                                        ASSET "units\\giant_dumptruck_rally.Model"});
        // The head lights are not mirror images: the right one sits further forward, 77.86 against
        // 67.18, and has multiplier 1.2. AddVehicleLights, which mirrors one pair, would not fit.
        const int left = def.AddSpotLight(P(67.18f, -35.88f, 56.32f), V(40, 0, 0, 0), 255, 255, 255, 200, 0, true, 1.0f, 1.0f,
                                          200.0f, 60.0f);
        const int right = def.AddSpotLight(P(77.86f, 39.05f, 56.32f), V(40, 0, 0, 0), 255, 255, 255, 200, 0, true, 1.0f, 1.2f,
                                           200.0f, 60.0f);
        def.mLights[left].mConeStrength = 0.3f;
        def.mLights[right].mConeStrength = 0.3f;
        // The bone offsets use other axes than the positions above: going by the numbers, y runs
        // against the model's x and z against its y. The left head light at x 67.18, y -35.88 has
        // y -67, z 37 here, and the tail lights at x -94.05 have y 95. Moving a light means
        // changing both.
        def.SetLightBone(left, "base", V(30, -67, 37, 1));
        def.SetLightBone(right, "base", V(30, -75, -40, 1));
        const int tailLeft = def.AddPointLight(P(-94.05f, -39.86f, 79.59f), 255, 0, 0, 200, 0, 5.0f, true, 1.0f, 0.7f);
        const int tailRight = def.AddPointLight(P(-94.05f, 39.86f, 79.59f), 255, 0, 0, 200, 0, 5.0f, true, 1.0f, 0.7f);
        def.SetLightBone(tailLeft, "base", V(50, 95, 40, 1));
        def.SetLightBone(tailRight, "base", V(50, 95, -40, 1));
    }

    // 30-33: helicopters' navigation lights.
    AddNavLights("BlackHawkLight1", ASSET "helicopters\\blackhawk.Model",
                 {{eNav::WHITE, -820, 0, 90, 1.0f, 0}, {eNav::GREEN, 60, 110, 20, 1.5f, 0},
                  {eNav::RED, 60, -110, 20, 2.0f, 0}, {eNav::RED, -100, 0, 180, 2.5f, 50}});
    AddNavLights("LittleBirdLight1", ASSET "helicopters\\little_bird.Model",
                 {{eNav::WHITE, -420, 0, 60, 1.0f, 0}, {eNav::GREEN, 20, 60, 10, 1.5f, 0},
                  {eNav::RED, 20, -60, 10, 2.0f, 0}, {eNav::RED, -60, 0, 120, 2.5f, 50}});
    AddNavLights("ApacheLight1", ASSET "helicopters\\apache.Model",
                 {{eNav::WHITE, -760, 0, 80, 1.0f, 0}, {eNav::WHITE, 120, 0, -60, 1.0f, 0}, {eNav::GREEN, 30, 150, 10, 1.5f, 0},
                  {eNav::RED, 30, -150, 10, 2.0f, 0}, {eNav::RED, -90, 0, 170, 2.5f, 50}});
    AddNavLights("ChinookLight1", ASSET "helicopters\\chinook.Model",
                 {{eNav::WHITE, -700, 0, 120, 1.0f, 0}, {eNav::WHITE, 650, 0, -40, 1.0f, 0}, {eNav::GREEN, 0, 140, 40, 1.5f, 0},
                  {eNav::GREEN, 400, 140, 40, 1.5f, 0}, {eNav::RED, 0, -140, 40, 2.0f, 0}, {eNav::RED, 0, 0, 260, 2.5f, 50}});

    // 34: the Hind's blinking and steady lights.
    {
        cSpotlightDef& def = NewDef("HindLight1", {ASSET "helicopters\\hind_skin1.Model", ASSET "helicopters\\hind.Model"});
        for (const V& at : {P(-73.13f, 0, 3.57f), P(55.41f, 7.12f, -11.76f), P(55.41f, -7.12f, -11.76f)})
        {
            cSpotlightDefLight& light = def.mLights[def.AddPointLight(at, 255, 255, 255, 200, 0, 1.0f, true, 0.5f, 1.0f)];
            light.mColorCurve = BLINK3;
            light.mCurveLength = 1.0f;
            light.mCurvePhase = 40.0f;
        }
        def.AddPointLight(P(59.01f, 0, -8.62f), 0, 255, 0, 200, 0, 10.0f, true, 0.0f, 4.0f);
        def.AddPointLight(P(41.74f, 0, -3.19f), 0, 255, 0, 200, 0, 10.0f, true, 0.0f, 4.0f);
        // Taken after the definition's last light is added, so the reference stays valid for the
        // writes below.
        cSpotlightDefLight& red = def.mLights[def.AddPointLight(P(-33.41f, 0, -12.78f), 202, 0, 0, 200, 0, 15.0f, true, 1.0f, 5.0f)];
        red.mColorCurve = BLINK3;
        red.mCurveLength = 2.0f;
        red.mCurvePhase = 40.0f;
    }

    // 35-36: the secret box.
    {
        cSpotlightDef& def = NewDef("SecretLight1", {ASSET "objects\\secretbox.Model"});
        for (const V& at : {P(12.79f, -10.25f, 23.32f), P(-12.79f, -10.25f, 23.32f), P(12.79f, 10.25f, 23.32f),
                            P(-12.79f, 10.25f, 23.32f)})
        {
            cSpotlightDefLight& light = def.mLights[def.AddPointLight(at, 255, 220, 64, 200, 0, 10.0f, true, 0.5f, 1.5f)];
            light.mColorCurve = BLINK;
            light.mCurveLength = 1.5f;
        }
    }
    {
        // A second label for the same model: one light at the first corner only, with a longer
        // curve and multiplier 2 instead of 1.5.
        cSpotlightDef& def = NewDef("SecretLight_ARK", {ASSET "objects\\secretbox.Model"});
        cSpotlightDefLight& light =
            def.mLights[def.AddPointLight(P(12.79f, -10.25f, 23.32f), 255, 255, 64, 200, 0, 10.0f, true, 0.5f, 2.0f)];
        light.mColorCurve = BLINK;
        light.mCurveLength = 2.0f;
    }

    // 37-42: more helicopters' navigation lights.
    AddNavLights("KamovLight1", ASSET "helicopters\\kamov50.Model",
                 {{eNav::WHITE, -600, 0, 90, 1.0f, 0}, {eNav::GREEN, 40, 130, 20, 1.5f, 0}, {eNav::RED, 40, -130, 20, 2.0f, 0},
                  {eNav::RED, -80, 0, 190, 2.5f, 50}, {eNav::RED, 0, 0, -70, 2.5f, 50}});
    AddNavLights("ViperLight1", ASSET "helicopters\\viper.Model",
                 {{eNav::WHITE, -740, 0, 80, 1.0f, 0}, {eNav::WHITE, 100, 0, -60, 1.0f, 0}, {eNav::GREEN, 30, 140, 10, 1.5f, 0},
                  {eNav::RED, 30, -140, 10, 2.0f, 0}, {eNav::RED, -90, 0, 170, 2.5f, 50}});
    // The red side light starts halfway through its curve, at 50 percent, and the green one at the
    // start; with lengths 2.0 and 1.5 they do not stay in step.
    AddNavLights("KiowaLight1", ASSET "helicopters\\kiowa.Model",
                 {{eNav::WHITE, -500, 0, 70, 1.0f, 0}, {eNav::GREEN, 20, 70, 10, 1.5f, 0}, {eNav::RED, 20, -70, 10, 2.0f, 50},
                  {eNav::RED, -70, 0, 140, 2.5f, 50}, {eNav::RED, 0, 0, -50, 2.0f, 50}});
    AddNavLights("FireScoutLight1", ASSET "helicopters\\fire_scout.model",
                 {{eNav::WHITE, -350, 0, 60, 1.0f, 0}, {eNav::GREEN, 10, 50, 10, 1.5f, 0}, {eNav::GREEN, -200, 30, 40, 1.5f, 0},
                  {eNav::RED, 10, -50, 10, 2.0f, 50}, {eNav::RED, -60, 0, 110, 2.5f, 50}});
    AddNavLights("PantherLight1", ASSET "helicopters\\panther.Model",
                 {{eNav::WHITE, -620, 0, 80, 1.0f, 0}, {eNav::GREEN, 30, 110, 20, 1.5f, 0}, {eNav::RED, 30, -110, 20, 2.0f, 50},
                  {eNav::RED, -80, 0, 170, 2.5f, 50}, {eNav::RED, 0, 0, -60, 2.0f, 50}});
    AddNavLights("MI8Light1", ASSET "helicopters\\mi8_player.Model",
                 {{eNav::WHITE, -900, 0, 100, 1.0f, 0}, {eNav::WHITE, 300, 0, -80, 1.0f, 50}, {eNav::GREEN, 60, 150, 30, 1.5f, 0},
                  {eNav::RED, 60, -150, 30, 2.0f, 50}, {eNav::RED, -100, 0, 230, 2.5f, 50}});

    // Has to come last, because keys are computed from the labels and paths; a definition added
    // afterwards would be left without them.
    SpotlightDefs_UpdateKeys();
}

void LoadLightAttenuationTexture()
{
    VTextureObject* texture = VisTextureManager_cl::GlobalManager().Load2DTexture(SPOTLIGHT_ATTENUATION_TEXTURE);
    // Replaces the held pointer only when the manager hands back a different object. Null counts
    // as different while a texture is held, so a load that returns null lets the old one go.
    if (texture != AttenuationTexture().GetPtr())
        AttenuationTexture() = texture;
}

// Gives up this reference only; other holders keep the texture alive. Calling it with nothing
// loaded just clears an empty pointer.
void ReleaseLightAttenuationTexture() { AttenuationTexture() = nullptr; }
