#version 330 core
// A HUD picture on a failing screen: its rows sway sideways in a slow wave, the whole picture
// jumps a little ten times a second, its red and blue drift apart along the sway, and it
// takes a warm cast that flickers.
in vec2 vUV;
in vec4 vColor;
uniform sampler2D BaseTexture;
uniform float uTime;
uniform vec4 uRange;   // the mask's texture range: u0, v0, u1, v1
uniform int uTextured;
out vec4 oColor;

float Hash(float n) { return fract(sin(n * 12.9898) * 43758.5453); }

void main()
{
    vec2 size = uRange.zw - uRange.xy;
    float row = (vUV.y - uRange.y) / (abs(size.y) > 1e-6 ? size.y : 1.0);
    float tick = floor(uTime * 10.0);
    // Shares of the picture's width.
    float sway = 0.03 * sin(row * 18.0 + uTime * 7.0) + 0.015 * (Hash(tick) - 0.5);
    vec2 shift = vec2(sway * size.x, 0.0);
    vec2 split = vec2(0.012 * size.x, 0.0);
    vec4 picture = vec4(1.0);
    if (uTextured == 1)
    {
        vec4 centre = texture(BaseTexture, vUV + shift);
        picture = vec4(texture(BaseTexture, vUV + shift + split).r, centre.g,
                       texture(BaseTexture, vUV + shift - split).b, centre.a);
    }
    float flicker = 0.9 + 0.1 * Hash(tick + 7.0);
    vec3 tint = vec3(1.0, 0.78, 0.7) * flicker;
    oColor = vec4(picture.rgb * tint, picture.a) * vColor;
}
