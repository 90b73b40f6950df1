#pragma once

class VisAnimConfig_cl;
class VisMatrix4x4_cl;

// A bone's pose in the model's space: the blended pose when the animation keeps one, else the
// local one; false for no animation or no bone. The artillery, the tank and the gunner aim by it.
bool BoneObjectMatrix(const VisAnimConfig_cl* config, int bone, VisMatrix4x4_cl& matrix);
