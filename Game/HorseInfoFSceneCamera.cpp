// The stable camera, once a frame: the stable view, the grazing view or the
// training-run view by the current horse's training item, with the current
// horse's model and the training slots placed for the view. A scene without
// a main camera, or a model or slot the scene does not hold, leaves what is
// missing out and places the rest.
#include <algorithm>
#include <cmath>

#include "Game/HorseInfoF.h"
#include "Game/PubF.h"
#include "ScriptAPI/VexelEngine/Camera.h"
#include "ScriptAPI/VexelEngine/Transform.h"

namespace
{
using VexelEngine::Vector3;

// The camera at a fixed point: the identity rotation turned by the angles
// one axis at a time, as the scene's views were set.
void CameraPose(const vx::Ref<VexelEngine::Camera>& camera, Vector3 position, Vector3 euler, float fieldOfView)
{
    if (!camera)
        return;
    vx::Ref<VexelEngine::Transform> t = camera->get_transform();
    t->set_position(position);
    t->set_rotation(VexelEngine::Quaternion::identity());
    Vector3 e = t->get_eulerAngles();
    t->set_eulerAngles(Vector3(e.x + euler.x, e.y, e.z));
    e = t->get_eulerAngles();
    t->set_eulerAngles(Vector3(e.x, e.y + euler.y, e.z));
    e = t->get_eulerAngles();
    t->set_eulerAngles(Vector3(e.x, e.y, e.z + euler.z));
    camera->set_fieldOfView(fieldOfView);
}

void CameraPlace(const HorseInfoF::SceneObject& object, Vector3 position)
{
    if (object)
        object->get_transform()->set_position(position);
}

HorseInfoF::SceneObject CameraSlot(const std::vector<HorseInfoF::SceneObject>& slots, size_t k)
{
    return k < slots.size() ? slots[k] : nullptr;
}

bool CameraFinite(Vector3 p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
}  // namespace

void HorseInfoF::SetCamera()
{
    const int32_t n = gCurHORNo;
    const bool horse = n >= 0 && n < HorseSlots();
    const int32_t t = horse ? (*gHORCurTrain)[n] : 0;
    // A run position or gap that is not a number would carry the models and
    // the camera off to nowhere: they stand at the start of the track then.
    Vector3 P = horse && size_t(n) < gRunHorsePos.size() ? gRunHorsePos[size_t(n)] : Vector3(680, 0, -69);
    if (!CameraFinite(P))
        P = Vector3(680, 0, -69);
    float D = horse ? (*gRunHorseDiff)[n] : 0.0f;
    if (!std::isfinite(D))
        D = 0;
    const vx::Ref<VexelEngine::Camera> camera = VexelEngine::Camera::get_main();

    if (t >= 7 && t <= 12)
    {
        if (lCurCam != 2)
        {
            lRunHorseCamPos = Vector3(850, 40, 17.94188f);
            lCurCam = 2;
        }
        const size_t slots = std::min({lRunHorse.size(), lRunJockey.size(), lRunShadow.size()});
        for (size_t k = 0; k < slots; ++k)
        {
            for (const SceneObject& object : {lRunHorse[k], lRunJockey[k], lRunShadow[k]})
                CameraPlace(object, Vector3(0, -1000, 0));
            if (lRunShadow[k] && lRunHorse[k])
                lRunShadow[k]->get_transform()->set_rotation(lRunHorse[k]->get_transform()->get_rotation());
        }
        const auto place = [&](size_t k, Vector3 q) {
            if (k >= slots)
                return;
            CameraPlace(lRunHorse[k], q);
            CameraPlace(lRunJockey[k], q);
            CameraPlace(lRunShadow[k], Vector3(q.x, 0.01f, q.z));
        };
        const bool four = PubF::gDisplayLevel != 0;
        switch (t)
        {
        case 7:
            place(0, P);
            place(1, Vector3(P.x - 0.6f, P.y, P.z + 1.5f));
            break;
        case 8:
        case 9: place(0, P); break;
        case 10:
            place(0, P);
            place(1, Vector3(P.x - D, P.y, P.z + 1.5f));
            if (four)
                place(2, Vector3(P.x - D, P.y, P.z + 2.8f));
            break;
        case 11:
            place(0, Vector3(P.x, P.y, P.z + 2.8f));
            place(1, Vector3(P.x - D + 5, P.y, P.z + 1.5f));
            if (four)
                place(2, Vector3(P.x - D + 5, P.y, P.z));
            break;
        default:
            place(0, P);
            place(1, Vector3(P.x - D, P.y, P.z + 1.5f));
            if (four)
            {
                place(2, Vector3(P.x - D - 0.6f, P.y, P.z + 2.8f));
                place(3, Vector3(P.x - D, P.y, P.z - 1.5f));
            }
            break;
        }
        const SceneObject first = CameraSlot(lRunHorse, 0);
        if (camera && first)
        {
            const Vector3 h = first->get_transform()->get_position();
            // Horse and anchor at one point leave no line to stand on: the
            // camera keeps its place and still looks at the horse.
            if (Vector3::Distance(lRunHorseCamPos, h) > 0)
                camera->get_transform()->set_position(PubF::MovePointBetweenVector(lRunHorseCamPos, h, 20));
            camera->get_transform()->LookAt(h);
            camera->set_fieldOfView(20);
        }
    }
    else if (t == 6)
    {
        if (lCurCam != 3)
        {
            CameraPose(camera, Vector3(2118.207f, -1085.598f, -124.333f), Vector3(-2.443237f, 93.39999f, 0), 19.455f);
            lCurCam = 3;
        }
        CameraPlace(lStable, P);
        if (const SceneObject shadow = CameraSlot(lRunShadow, 1))
        {
            shadow->get_transform()->set_position(P);
            if (lStable)
                shadow->get_transform()->set_rotation(lStable->get_transform()->get_rotation());
        }
    }
    else if (lCurCam != 1)
    {
        CameraPose(camera, Vector3(2104.908f, 1.14325f, 6.65399f), Vector3(357.3875f, 154.2761f, 0), 22);
        lCurCam = 1;
        CameraPlace(lStable, Vector3(2107.819f, 0, 0));
    }
}
