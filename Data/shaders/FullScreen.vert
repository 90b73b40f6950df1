#version 330 core
// Two triangles over the target; uv (0, 0) at the bottom left.
layout(location = 0) in vec2 aPosition;
uniform vec4 halfPixel;
out vec2 vUv;
void main()
{
    vUv = aPosition * 0.5 + 0.5;
    gl_Position = vec4(aPosition, 0.0, 1.0);
}
