#version 330 core
// Scalable ambient obscurance: points around the pixel, read from the depth chain, occlude it
// when they lie above its surface; the result darkens the frame multiplicatively. The surface's
// normal comes from the depth around the pixel: the scene keeps no normals of its own, so the
// normal texture is declared but not read.
uniform sampler2D DepthTexture;
uniform sampler2D NormalTexture;
uniform sampler2D DepthLevel2;
uniform sampler2D DepthLevel3;
uniform sampler2D DepthLevel4;
uniform vec4 projScale;
uniform vec4 radius;
uniform vec4 radius2;
uniform vec4 bias;
uniform vec4 intensityDivR6;
uniform vec4 projInfo;
uniform vec4 widthHeight;
uniform mat4 mNormalMatrix;
in vec2 vUv;
out vec4 fragColor;

const int SAMPLES = 9;
const float TURNS = 7.0;

vec3 ViewPosition(vec2 uv, float z)
{
    vec2 pixel = uv * widthHeight.xy;
    return vec3((pixel * projInfo.xy + projInfo.zw) * z, z);
}

// The point of the depth chain nearest uv: far samples read a smaller level, whose texel t
// holds the depth of the frame's pixel t times the level's scale.
vec3 SamplePoint(vec2 uv, float screenRadius)
{
    ivec2 pixel = ivec2(clamp(floor(uv * widthHeight.xy), vec2(0.0), widthHeight.xy - 1.0));
    float z;
    if (screenRadius > 16.0)
    {
        int scale = screenRadius > 64.0 ? 32 : screenRadius > 32.0 ? 16 : 8;
        ivec2 size = scale == 32 ? textureSize(DepthLevel4, 0) : scale == 16 ? textureSize(DepthLevel3, 0)
                                                                              : textureSize(DepthLevel2, 0);
        ivec2 texel = min(pixel / scale, size - 1);
        pixel = texel * scale;
        z = scale == 32 ? texelFetch(DepthLevel4, texel, 0).r
                        : scale == 16 ? texelFetch(DepthLevel3, texel, 0).r : texelFetch(DepthLevel2, texel, 0).r;
    }
    else
        z = texelFetch(DepthTexture, pixel, 0).r;
    return ViewPosition((vec2(pixel) + 0.5) / widthHeight.xy, z);
}

float DepthNear(vec2 uv)
{
    return texture(DepthTexture, clamp(uv, 0.5 / widthHeight.xy, 1.0 - 0.5 / widthHeight.xy)).r;
}

// Of the steps to either side, the one along the pixel's own surface: the side whose next two
// depths carry on straight through the pixel's. Across an edge the other bends or jumps.
vec3 SurfaceStep(vec3 c, vec2 step)
{
    float z1 = DepthNear(vUv + step);
    float z2 = DepthNear(vUv + 2.0 * step);
    float w1 = DepthNear(vUv - step);
    float w2 = DepthNear(vUv - 2.0 * step);
    vec3 forward = ViewPosition(vUv + step, z1) - c;
    vec3 backward = c - ViewPosition(vUv - step, w1);
    // At the frame's border one side has no pixel.
    if (any(greaterThan(vUv + step, vec2(1.0))))
        return backward;
    if (any(lessThan(vUv - step, vec2(0.0))))
        return forward;
    return abs(2.0 * z1 - z2 - c.z) <= abs(2.0 * w1 - w2 - c.z) ? forward : backward;
}

void main()
{
    float z = texture(DepthTexture, vUv).r;
    vec3 c = ViewPosition(vUv, z);
    vec3 n = cross(SurfaceStep(c, vec2(1.0 / widthHeight.x, 0.0)), SurfaceStep(c, vec2(0.0, 1.0 / widthHeight.y)));
    n = length(n) > 0.0 ? normalize(n) : vec3(0.0, 0.0, -1.0);
    // Facing the eye, which sits at the origin.
    n = dot(n, c) > 0.0 ? -n : n;
    float screenRadius = projScale.x * radius.x / max(z, 1e-3);
    float angle = fract(sin(dot(floor(vUv * widthHeight.xy), vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
    float sum = 0.0;
    for (int i = 0; i < SAMPLES; ++i)
    {
        float alpha = (float(i) + 0.5) / float(SAMPLES);
        float a = alpha * TURNS * 6.2831853 + angle;
        vec2 offset = vec2(cos(a), sin(a)) * alpha * screenRadius / widthHeight.xy;
        vec3 q = SamplePoint(vUv + offset, alpha * screenRadius);
        vec3 v = q - c;
        float vv = dot(v, v);
        float vn = dot(v, n);
        float f = max(radius2.x - vv, 0.0);
        sum += f * f * f * max((vn - bias.x) / (1e-2 + vv), 0.0);
    }
    float occlusion = max(0.0, 1.0 - sum * intensityDivR6.x * (5.0 / float(SAMPLES)));
    fragColor = vec4(occlusion, occlusion, occlusion, 1.0);
}
