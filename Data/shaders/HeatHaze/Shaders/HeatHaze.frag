#version 330 core
// The frame's copy, read offset by the sprite's distortion texture (red and green around 0.5)
// times the distortion scale, a share of the copy's size.
uniform sampler2D BaseTexture;
uniform sampler2D FrameBufferTex;
uniform vec4 distortionScale;
in vec2 vUv;
in vec2 vScreen;
out vec4 fragColor;
void main()
{
    vec4 bump = texture(BaseTexture, vUv);
    vec2 offset = (bump.rg - 0.5) * distortionScale.xy * bump.a;
    fragColor = vec4(texture(FrameBufferTex, vScreen + offset).rgb, 1.0);
}
