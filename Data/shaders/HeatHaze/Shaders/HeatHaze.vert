#version 330 core
// A particle's sprite: its corner in clip space and its uv over the sprite.
layout(location = 0) in vec4 aClipPosition;
layout(location = 1) in vec2 aUv;
out vec2 vUv;
out vec2 vScreen;
void main()
{
    vUv = aUv;
    vScreen = aClipPosition.xy / aClipPosition.w * 0.5 + 0.5;
    gl_Position = aClipPosition;
}
