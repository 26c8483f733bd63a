// PubF's panel mover: a point slid from a start to an end at constant speed.

#include "Game/PubF.h"

using VexelEngine::Vector2;

namespace
{
float MoveAxis(float start, float end, float current, float msec, float elapsed)
{
    if (start < end)
    {
        const float x = current + (end - start) * elapsed / msec;
        return x > end ? end : x;
    }
    if (start > end)
    {
        const float x = current - (start - end) * elapsed / msec;
        return x < end ? end : x;
    }
    return start;
}
}  // namespace

Vector2 PubF::VectorMove(Vector2 lStartVec, Vector2 lEndVec, Vector2 lCurVec, float lMSec, float lTimeElapsed)
{
    return Vector2(MoveAxis(lStartVec.x, lEndVec.x, lCurVec.x, lMSec, lTimeElapsed),
                   MoveAxis(lStartVec.y, lEndVec.y, lCurVec.y, lMSec, lTimeElapsed));
}
