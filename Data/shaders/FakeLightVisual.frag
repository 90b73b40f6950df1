#version 330 core
// Added over the scene: the sprite's texture is its glow.
uniform sampler2D BaseTexture;
in vec2 vUv;
out vec4 fragColor;
void main()
{
    vec4 glow = texture(BaseTexture, vUv);
    fragColor = vec4(glow.rgb * glow.a, 0.0);
}
