// Skybox: the sky cube a camera that clears to the skybox draws after its
// opaque geometry, centred on the camera, large enough to enclose the
// scene and with its far plane at infinity so it is never clipped. A
// material whose shader has six passes draws one textured face per pass;
// any other draws the whole cube per pass with the positions as 3D
// texture coordinates (a cube-map sky).
#pragma once

class Camera;
class Matrix4x4f;
namespace Vexel
{
class Material;
}

namespace Skybox
{
void RenderSkybox(Vexel::Material* material, const Camera& camera);
// The projection the sky is drawn with: the camera's with its near plane
// at 1/100 of the camera's and its far plane at infinity.
void CalculateSkyboxProjection(const Camera& camera, Matrix4x4f& out);
}  // namespace Skybox
