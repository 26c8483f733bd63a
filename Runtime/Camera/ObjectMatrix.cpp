// Loading an object's world matrix into the device: the render loops' and
// the meshes' direct draws share it.
#include "Runtime/Camera/ObjectMatrix.h"

void SetupObjectMatrix(const Matrix4x4f& matrix, TransformType transformType)
{
    GetGfxDevice().SetWorldMatrixAndType(matrix.GetPtr(), transformType);
}
