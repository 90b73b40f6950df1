#version 330 core
// Edge smoothing on luma: blend along the edge where the local contrast is high, leave flat
// areas as they are.
uniform sampler2D BaseTexture;
uniform vec4 rcpFrame;
uniform vec4 rcpFrameOpt;
in vec2 vUv;
out vec4 fragColor;

const float EDGE_THRESHOLD = 0.166;
const float EDGE_THRESHOLD_MIN = 0.0625;
const float SPAN_MAX = 8.0;
const float REDUCE_MUL = 1.0 / 8.0;
const float REDUCE_MIN = 1.0 / 128.0;

float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }

void main()
{
    vec2 px = rcpFrame.xy;
    vec3 rgbNW = texture(BaseTexture, vUv + vec2(-1.0, -1.0) * px).rgb;
    vec3 rgbNE = texture(BaseTexture, vUv + vec2(1.0, -1.0) * px).rgb;
    vec3 rgbSW = texture(BaseTexture, vUv + vec2(-1.0, 1.0) * px).rgb;
    vec3 rgbSE = texture(BaseTexture, vUv + vec2(1.0, 1.0) * px).rgb;
    vec4 centre = texture(BaseTexture, vUv);
    float lumaNW = Luma(rgbNW);
    float lumaNE = Luma(rgbNE);
    float lumaSW = Luma(rgbSW);
    float lumaSE = Luma(rgbSE);
    float lumaM = Luma(centre.rgb);
    float lumaMin = min(lumaM, min(min(lumaNW, lumaNE), min(lumaSW, lumaSE)));
    float lumaMax = max(lumaM, max(max(lumaNW, lumaNE), max(lumaSW, lumaSE)));
    if (lumaMax - lumaMin < max(EDGE_THRESHOLD_MIN, lumaMax * EDGE_THRESHOLD))
    {
        fragColor = centre;
        return;
    }
    vec2 dir = vec2(-((lumaNW + lumaNE) - (lumaSW + lumaSE)), (lumaNW + lumaSW) - (lumaNE + lumaSE));
    float reduce = max((lumaNW + lumaNE + lumaSW + lumaSE) * 0.25 * REDUCE_MUL, REDUCE_MIN);
    float rcpDirMin = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * rcpDirMin, vec2(-SPAN_MAX), vec2(SPAN_MAX)) * px;
    vec3 rgbA = 0.5 * (texture(BaseTexture, vUv + dir * (1.0 / 3.0 - 0.5)).rgb +
                       texture(BaseTexture, vUv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 rgbB = rgbA * 0.5 + 0.25 * (texture(BaseTexture, vUv - dir * 0.5).rgb +
                                     texture(BaseTexture, vUv + dir * 0.5).rgb);
    float lumaB = Luma(rgbB);
    fragColor = vec4((lumaB < lumaMin || lumaB > lumaMax) ? rgbA : rgbB, centre.a);
}
