// The path an agent follows, kept up to date as the agent and its target
// move so that a full search is needed only when the path breaks or goes
// stale; and the merge steps that splice a local search into it.
#pragma once

#include "Runtime/Navigation/NavMeshQuery.h"

static const unsigned char DT_PATHCORRIDOR_VALID = 1;
static const unsigned char DT_PATHCORRIDOR_PARTIAL = 2;

int dtMergeCorridorStartMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorEndMoved(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);
int dtMergeCorridorStartShortcut(dtPolyRef* path, int npath, int maxPath, const dtPolyRef* visited, int nvisited);

class dtPathCorridor
{
public:
    dtPathCorridor();
    ~dtPathCorridor();
    dtPathCorridor(const dtPathCorridor&) = delete;
    dtPathCorridor& operator=(const dtPathCorridor&) = delete;
    // Moving hands the path buffer over, so agent pools can grow.
    dtPathCorridor& operator=(dtPathCorridor&& other) noexcept;

    bool init(const dtNavMesh* navMesh, int maxPath);
    void reset(dtPolyRef ref, const float* pos);
    void setToEnd();
    void setCorridor(const float* target, const dtNavMeshQuery* query, const dtPolyRef* path, int npath,
                     bool partial);
    dtStatus findCorners(float* cornerVerts, unsigned char* cornerFlags, dtPolyRef* cornerPolys, int* cornerCount,
                         int maxCorners, const dtNavMeshQuery* query) const;
    void optimizePathVisibilitySimple(const float* next, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool optimizePathTopology(dtNavMeshQuery* query, const dtQueryFilter* filter);
    bool moveOverOffmeshConnection(dtPolyRef offMeshConRef, float* startPos, float* endPos,
                                   const dtNavMeshQuery* query);
    void movePosition(const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter);
    void moveTargetPosition(const float* npos, const dtNavMeshQuery* query, const dtQueryFilter* filter);

    void SetPathValid(bool valid);
    void SetPathPartial(bool partial);
    void SetPathStale(bool stale);
    bool isPathStale() const;
    bool isPathValid() const { return (m_flags & DT_PATHCORRIDOR_VALID) != 0; }
    bool isPathPartial() const { return (m_flags & DT_PATHCORRIDOR_PARTIAL) != 0; }
    void freePath();

    const float* getPos() const { return m_pos; }
    const float* getTarget() const { return m_target; }
    dtPolyRef getFirstPoly() const { return m_npath ? m_path[0] : 0; }
    dtPolyRef getLastPoly() const { return m_npath ? m_path[m_npath - 1] : 0; }
    const dtPolyRef* getPath() const { return m_path; }
    int getPathCount() const { return m_npath; }

private:
    float m_pos[3];
    float m_target[3];
    const dtNavMesh* m_navMesh;
    dtPolyRef* m_path;
    int m_npath;
    int m_maxPath;
    unsigned char m_flags;
    unsigned int m_timeStamp;
};
