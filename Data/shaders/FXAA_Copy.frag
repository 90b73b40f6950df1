#version 330 core
uniform sampler2D BaseTexture;
in vec2 vUv;
out vec4 fragColor;
void main()
{
    fragColor = texture(BaseTexture, vUv);
}
