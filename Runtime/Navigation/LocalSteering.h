// The building blocks of per-frame crowd steering: the nearest walls
// around an agent, a hashed grid for finding neighbours, and the sampler
// that picks the least penalised velocity among agents, obstacles and
// walls.
#pragma once

#include "Runtime/Navigation/NavMeshQuery.h"

// The walls sit in a fixed array inside the object, so at most MAX_LOCAL_SEGS are held at once.
// The pointers handed out by the getters point into that array and show new contents after a later
// change.
class dtLocalBoundary
{
public:
    static const int MAX_LOCAL_SEGS = 8;
    struct Segment
    {
        // The two end points of a wall, x, y and z each: s[0] to s[2] is one end, s[3] to s[5] the
        // other.
        float s[6];
        float d;
    };

    dtLocalBoundary();
    void reset();
    void addSegment(float dist, const float* seg);
    void update(dtPolyRef ref, const float* pos, float collisionQueryRange, const dtNavMeshQuery* query,
                const dtQueryFilter* filter);
    const float* getCenter() const { return m_center; }
    int getSegmentCount() const { return m_nsegs; }
    // The index is not checked, so i must be at least 0 and below getSegmentCount().
    const float* getSegment(int i) const { return m_segs[i].s; }
    float getSegmentDistance(int i) const { return m_segs[i].d; }

private:
    float m_center[3];
    Segment m_segs[MAX_LOCAL_SEGS];
    int m_nsegs;
};

// The pool and the buckets are held by raw pointers, so a plain copy would leave two grids
// pointing at the same memory. That is why copying is deleted and copyFrom exists.
class dtProximityGrid
{
public:
    dtProximityGrid();
    ~dtProximityGrid();
    dtProximityGrid(const dtProximityGrid&) = delete;
    dtProximityGrid& operator=(const dtProximityGrid&) = delete;

    bool init(int poolSize);
    void resetCellSize(float cellSizeX, float cellSizeY);
    void addItem(unsigned short id, const float* bounds);
    int queryItems(const float* bounds, unsigned short* ids, int maxIds, int flags) const;
    int getItemCount() const { return m_poolHead; }
    // Makes this grid answer every query as other does, with a pool of
    // other's size; false (and this grid unchanged when it had that size)
    // when the room cannot be had.
    bool copyFrom(const dtProximityGrid& other);

private:
    struct Item
    {
        unsigned short id;
        // Items are chained by a 16-bit number rather than by a pointer, which limits how large a
        // pool the chains can address.
        unsigned short next;
        short x, y;
    };
    void clear();
    float m_invCellSizeX, m_invCellSizeY;
    Item* m_pool;
    int m_poolHead;
    int m_poolSize;
    unsigned short* m_buckets;
    int m_bucketsSize;
    int m_bounds[4];
};

dtProximityGrid* dtAllocProximityGrid();
void dtFreeProximityGrid(dtProximityGrid* grid);

struct dtObstacleAvoidanceParams
{
    float velBias;
    float weightDesVel;
    float weightCurVel;
    float weightSide;
    float weightToi;
    float unusedByQuery;
    float horizTime;
    unsigned char unusedBySampler;
    unsigned char adaptiveDivs;
    unsigned char adaptiveRings;
    unsigned char adaptiveDepth;
};

struct dtObstacleCircle
{
    float p[3];
    float vel[3];
    float rad;
    float weight;
    float dvel[3];
    // addCircle takes no argument for dp and np, so they are working values of the query and not
    // the caller's input.
    float dp[3];
    float np[3];
};

struct dtObstacleSegment
{
    float p[3], q[3];
    bool touch;
};

// The obstacles live in fixed arrays, so one query object can serve agent after agent: reset it,
// add the circles and segments near the agent, then sample.
class dtObstacleAvoidanceQuery
{
public:
    static const int MAX_CIRCLES = 8;
    static const int MAX_SEGMENTS = 8;

    dtObstacleAvoidanceQuery();
    void reset();
    void addCircle(const float* pos, float rad, float weight, const float* vel, const float* dvel);
    void addSegment(const float* p, const float* q);
    void prepare(const float* pos, const float* dvel, float vmax, const dtObstacleAvoidanceParams* params);
    float processSample(const float* vcand, float cs, const float* pos, float rad, const float* vel,
                        const float* dvel, const float* target);
    int sampleVelocityAdaptive(const float* pos, float rad, float vmax, const float* vel, const float* dvel,
                               const float* target, float* nvel, const dtObstacleAvoidanceParams* params);
    int getObstacleCircleCount() const { return m_ncircles; }
    int getObstacleSegmentCount() const { return m_nsegments; }
    const dtObstacleCircle& getCircle(int i) const { return m_circles[i]; }
    const dtObstacleSegment& getSegment(int i) const { return m_segments[i]; }

private:
    dtObstacleAvoidanceParams m_params;
    // Reciprocals of a time and a speed, so that scoring a sample can multiply where it would
    // otherwise divide.
    float m_invHorizTime;
    float m_invVmax;
    dtObstacleCircle m_circles[MAX_CIRCLES];
    dtObstacleSegment m_segments[MAX_SEGMENTS];
    int m_ncircles;
    int m_nsegments;
};

// An object obtained here goes back through the matching free function below, not through delete.
dtObstacleAvoidanceQuery* dtAllocObstacleAvoidanceQuery();
void dtFreeObstacleAvoidanceQuery(dtObstacleAvoidanceQuery* query);
