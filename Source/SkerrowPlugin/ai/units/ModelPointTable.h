#pragma once

#include "Vision/VisVector_cl.h"

// Three points of a vehicle model, in model space: A where a soldier walks to, boards or
// sits; B whose height says how far below the door it starts; C the door it gets on or
// leaves by. Rows are settings groups "ModelPoints_<model file stem>" with keys A, B, C.
struct cModelPointRow
{
    char mStem[64] = {};
    VisVector_cl mA{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mB{0.0f, 0.0f, 0.0f, 1.0f};
    VisVector_cl mC{0.0f, 0.0f, 0.0f, 1.0f};
};

// The row of the model (either slash), or null when the settings hold none for it.
const cModelPointRow* ModelPointTable_Find(const char* modelPath);
// Rows are read again after a settings reload.
void ModelPointTable_Clear();
