#include "player/cPlayerTPSGameCamera.h"

#include "Vision/VisMath_cl.h"
#include "Vision/VisMatrix4x4_cl.h"

void cPlayerTPSGameCamera::GetAimMatrix(VisMatrix4x4_cl& matrix) const
{
    VisVector_cl position = mPivot + VisMath_cl::EulerToMatrix(mEulerAngles) * mOffset;
    position.z += mHeightAdjust;
    position.w = 1.0f;
    matrix = VisMatrix4x4_cl();
    matrix.SetRotation(VisMath_cl::EulerToMatrix(mEulerAngles.x + mAimAngles.x, mEulerAngles.y + mAimAngles.y,
                                                 mEulerAngles.z + mAimAngles.z));
    matrix.SetTranslation(position);
}
