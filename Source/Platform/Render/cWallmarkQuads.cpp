/*
 * Turns live wallmarks into triangles in two steps: Collect copies each visible mark's corners,
 * colour and picture name into a quad, and Push spreads a quad into interleaved floats. Those
 * floats follow the attribute order of the vertex shader here, so the shader, Push and
 * WALLMARK_FLOATS have to change together.
 */
#include "Render/cWallmarkQuads.h"

#include "Vision/VWallmarkManager.h"

const char* const WALLMARK_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec2 vUV;
out vec4 vColor;
void main()
{
    gl_Position = uViewProj * vec4(aPos, 1.0);
    vUV = aUV;
    vColor = aColor;
}
)";

// The colour multiplies the picture, alpha included, so a mark at half alpha halves the picture's
// own.
const char* const WALLMARK_FRAGMENT = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uPicture;
out vec4 oColor;
void main()
{
    oColor = texture(uPicture, vUV) * vColor;
}
)";

// Appends to the list; a caller that wants only the current marks clears it first.
void WallmarkQuads_Collect(std::vector<cWallmarkQuad>& out)
{
    const VWallmarkManager& manager = VWallmarkManager::GlobalManager();
    for (int i = 0; i < manager.GetLiveCount(); ++i)
    {
        const VProjectedWallmark* mark = manager.GetLive(i);
        if (!mark || !mark->GetTexture() || mark->GetColor().GetAlpha() == 0)
            continue;
        // The first column is the depth the mark projects along (a rotor's spin axis, the
        // width across a cable); the other two span the picture.
        const VisMatrix3x3_cl& m = mark->GetOrientation();
        // The columns are used at their own length, which is half the quad's side: a column 20
        // long gives a picture 40 wide.
        const VisVector_cl across(m(0, 1), m(1, 1), m(2, 1), 0.0f);
        const VisVector_cl up(m(0, 2), m(1, 2), m(2, 2), 0.0f);
        const VisVector_cl& c = mark->GetPosition();
        cWallmarkQuad quad;
        quad.mCorners[0] = VisVector_cl(c.x - across.x + up.x, c.y - across.y + up.y, c.z - across.z + up.z, 1.0f);
        quad.mCorners[1] = VisVector_cl(c.x + across.x + up.x, c.y + across.y + up.y, c.z + across.z + up.z, 1.0f);
        quad.mCorners[2] = VisVector_cl(c.x + across.x - up.x, c.y + across.y - up.y, c.z + across.z - up.z, 1.0f);
        quad.mCorners[3] = VisVector_cl(c.x - across.x - up.x, c.y - across.y - up.y, c.z - across.z - up.z, 1.0f);
        quad.mColor = mark->GetColor();
        // Only a pointer is kept, so the quad must not outlive the name's storage.
        quad.mTexture = mark->GetTexture()->GetFileName();
        out.push_back(quad);
    }
}

void WallmarkQuads_Push(const cWallmarkQuad& quad, std::vector<float>& out)
{
    static constexpr float UV[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    // Both triangles share the diagonal from corner 0 to corner 2; a quad comes to 6 x 9 = 54
    // floats.
    static constexpr int ORDER[6] = {0, 1, 2, 0, 2, 3};
    const float r = quad.mColor.GetRed() / 255.0f;
    const float g = quad.mColor.GetGreen() / 255.0f;
    const float b = quad.mColor.GetBlue() / 255.0f;
    const float a = quad.mColor.GetAlpha() / 255.0f;
    for (const int k : ORDER)
    {
        const VisVector_cl& p = quad.mCorners[k];
        out.insert(out.end(), {p.x, p.y, p.z, UV[k][0], UV[k][1], r, g, b, a});
    }
}
