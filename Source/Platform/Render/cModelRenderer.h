#pragma once
#include <cstdint>
#include <memory>
#include <string>

class VisBaseEntity_cl;
class VModelFile;
class cSceneSampling;

// Draws entities whose model file loaded: each file's vertices, indices and pictures are made
// into GL objects once and shared by every entity that shows it. Parts are posed by the
// model's node tree, the bones the game has set and, for skins, joint matrices in the vertex
// program; solid parts are drawn grouped by model and material, see-through ones after,
// far to near. The owner keeps a GL context current around every call.
class cModelRenderer
{
public:
    cModelRenderer();
    ~cModelRenderer();
    cModelRenderer(const cModelRenderer&) = delete;
    cModelRenderer& operator=(const cModelRenderer&) = delete;

    // The shared lighting (sun, ambient and fog) the programs are built on; false with the log.
    [[nodiscard]] bool Init(const char* lightingSource, std::string& log);
    void Shutdown();
    // The programs that take the frame's lighting uniforms, with or without a camera's fog and
    // sky haze, for parts with and without a picture.
    unsigned int GetProgram(bool fogged, bool textured) const;

    // A frame's draws: entities added, then the solid parts before the ground and the
    // see-through ones after it. `seeThrough` draws the whole model at a fixed alpha. The
    // models' pictures are sampled as `sampling` sets them now.
    void BeginFrame(bool fogged, const float eye[3], const cSceneSampling& sampling);
    void Add(const VisBaseEntity_cl& entity, VModelFile& file, bool seeThrough);
    // A model placed without an entity (a static mesh): solid, at rest.
    void AddPlaced(const float placement[16], VModelFile& file);
    void DrawSolid();
    void DrawSeeThrough();

    // Over the program's life: models made into GL buffers.
    static uint64_t GetModelBuffersMade();

private:
    struct cState;
    std::unique_ptr<cState> mState;
};
