#version 330 core
// A glow quad placed by its instance's world matrix.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
uniform mat4 viewProjection;
in mat4 aInstanceWorld;
out vec2 vUv;
void main()
{
    vUv = aUv;
    gl_Position = viewProjection * aInstanceWorld * vec4(aPosition, 1.0);
}
