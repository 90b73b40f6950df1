#version 330 core
// One level of the depth chain: the nearest of the four depths under the pixel.
uniform sampler2D DepthTexture;
uniform vec4 NeighbourOffset;
in vec2 vUv;
out vec4 fragColor;
void main()
{
    vec2 o = NeighbourOffset.xy * 0.25;
    float d = min(min(texture(DepthTexture, vUv + vec2(-o.x, -o.y)).r, texture(DepthTexture, vUv + vec2(o.x, -o.y)).r),
                  min(texture(DepthTexture, vUv + vec2(-o.x, o.y)).r, texture(DepthTexture, vUv + vec2(o.x, o.y)).r));
    fragColor = vec4(d, d, d, 1.0);
}
