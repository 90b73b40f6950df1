#version 330 core
// One level of the depth chain: of each two by two depths, the bottom-left one as it is. A
// blend or the nearest of the four would lie off every surface; this way the occlusion pass
// knows exactly which pixel's depth a texel holds, so the chain needs no offsets.
uniform sampler2D DepthTexture;
uniform vec4 NeighbourOffset;
in vec2 vUv;
out vec4 fragColor;
void main()
{
    ivec2 source = min(ivec2(gl_FragCoord.xy) * 2, textureSize(DepthTexture, 0) - 1);
    float d = texelFetch(DepthTexture, source, 0).r;
    fragColor = vec4(d, d, d, 1.0);
}
