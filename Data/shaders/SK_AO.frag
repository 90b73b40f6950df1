#version 330 core
// Scalable ambient obscurance: points around the pixel, read from the depth chain, occlude it
// when they lie above its surface; the result darkens the frame multiplicatively.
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

float DepthAt(vec2 uv, float screenRadius)
{
    if (screenRadius > 64.0)
        return texture(DepthLevel4, uv).r;
    if (screenRadius > 32.0)
        return texture(DepthLevel3, uv).r;
    if (screenRadius > 16.0)
        return texture(DepthLevel2, uv).r;
    return texture(DepthTexture, uv).r;
}

void main()
{
    float z = texture(DepthTexture, vUv).r;
    vec3 c = ViewPosition(vUv, z);
    vec3 n = normalize(texture(NormalTexture, vUv).xyz * 2.0 - 1.0);
    float screenRadius = projScale.x * radius.x / max(z, 1e-3);
    float angle = fract(sin(dot(floor(vUv * widthHeight.xy), vec2(12.9898, 78.233))) * 43758.5453) * 6.2831853;
    float sum = 0.0;
    for (int i = 0; i < SAMPLES; ++i)
    {
        float alpha = (float(i) + 0.5) / float(SAMPLES);
        float a = alpha * TURNS * 6.2831853 + angle;
        vec2 offset = vec2(cos(a), sin(a)) * alpha * screenRadius / widthHeight.xy;
        vec2 uv = vUv + offset;
        vec3 q = ViewPosition(uv, DepthAt(uv, alpha * screenRadius));
        vec3 v = q - c;
        float vv = dot(v, v);
        float vn = dot(v, n);
        float f = max(radius2.x - vv, 0.0);
        sum += f * f * f * max((vn - bias.x) / (1e-2 + vv), 0.0);
    }
    float occlusion = max(0.0, 1.0 - sum * intensityDivR6.x * (5.0 / float(SAMPLES)));
    fragColor = vec4(occlusion, occlusion, occlusion, 1.0);
}
