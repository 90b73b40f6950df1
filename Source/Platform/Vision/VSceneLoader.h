#pragma once

#include "Vision/VString.h"

// Loads a scene file into the engine: entities, light sources, paths and terrain.
//
// Scene files are JSON (the editor's own format is not ours to read):
//   { "format": "valdrake-scene", "version": 1,           both optional, checked when given
//     "entities": [ {                                      numbered from 0 in file order
//         "class": "Unit_Helicopter",                      registered entity class with a factory
//         "key": "HeliA",                                  object key
//         "position": [x, y, z], "orientation": [yaw, pitch, roll],   world, degrees
//         "scaling": [x, y, z],
//         "model": "data\\level\\asset\\units\\heli.Model",
//         "variables": { "mSettingsKey": "Apache", "mInvulnerable": "TRUE" },   editor texts
//         "parent": 0,                                     index of another entity
//         "record": "data\\level\\x\\heli.vrec" } ],    read through the entity's Serialize
//                                                          once every entity exists (the file's
//                                                          key and placement win); whole entities
//                                                          it holds join the scene (VSceneRecord)
//     "lights": [ { "key": "Sunlight", "type": "point" | "directional" | "spot",
//         "position": [...], "orientation": [...], "radius": 500, "intensity": 1,
//         "color": [r, g, b] or [r, g, b, a] (0..255), "parent": 0 } ],
//     "paths": [ { "key": "Rail1", "closed": false, "position": [...], "orientation": [...],
//         "nodes": [[x, y, z], ...] (relative to the path's placement), "parent": 0 } ],
//     "terrain": { "origin": [x, y], "sectorSize": 3200, "sectorCount": [nx, ny],
//         "cellsPerSector": 16, "heights": [...] (row by row along x, see VTerrainSectorManager),
//         "decorationModels": ["data\\level\\tileset\\pine.Model", ...],   optional
//         "vegetation": [ { "sector": [x, y], "model": 0 (a decoration model, or -1),   optional
//             "size": [w, h], "density": [w x h bytes, row by row] } ] },
//     "fog": { "enabled": true, "start": 2500, "end": 9000,   the main view's depth fog, distances >= 0
//         "curves": [[[position, value], ...], [...]],         up to two curves over the depth range
//         "colorCurves": [red, green, blue, alpha] } }         each a curve of values 0..1; a point is
//                                                              2 numbers or 6 (with both tangents)
// Only an entity's "class", a path's "nodes" and the terrain's fields are required; unknown
// fields are refused. The fog alone never fails a load: a broken or unknown field of it is
// refused with a warning and the field keeps its default; a scene without fog shows none.
// An entity's variables not given take their defaults. After everything
// is created and linked, each entity gets OnSceneVariablesApplied, then those that want it get
// OnDeserializationCallback, then each gets InitFunction, every pass in file order.
class VSceneLoader
{
public:
    // Load statuses reported to the application while a scene loads.
    static constexpr int STATUS_BEGIN = 256;
    static constexpr int STATUS_PROGRESS = 512;
    static constexpr int STATUS_END = 1024;

    // Limits of one scene; a file past them is refused before anything is created.
    static constexpr int MAX_ENTITIES = 65536;
    static constexpr int MAX_LIGHTS = 16384;
    static constexpr int MAX_PATHS = 16384;
    static constexpr int MAX_PATH_NODES = 65536;
    static constexpr int MAX_STATIC_MESHES = 16384;
    static constexpr int MAX_PARENT_DEPTH = 64;     // entities above an entity

    // False, with the reason in GetLastError (naming the file, the item and the field), when
    // the scene cannot be loaded; nothing of it then stays in the engine. An abort asked for
    // during a progress report also leaves nothing, but is no failure: IsAborted tells.
    [[nodiscard]] bool LoadScene(const char* fileName, int streamingBehaviour, bool flag);
    bool IsAborted() const { return mAborted; }
    void Abort() { mAborted = true; }
    // The innermost load under way, or null: the application stops it when the run must end
    // at once, whoever started it.
    static VSceneLoader* GetLoadInProgress();
    const char* GetLastError() const { return mLastError.AsChar(); }
    bool IsSceneLoaded() const { return mSceneLoaded; }
    // The level tool reads a scene as written by hand, to bake its records anew: entities
    // then keep what the file gives them and no record file is opened.
    static void SetRecordsSkipped(bool skipped);
    static bool AreRecordsSkipped();
    // Tells the engine the loaded scene is gone.
    void UnloadScene();

private:
    VString mLastError;
    bool mAborted = false;
    bool mSceneLoaded = false;
};
