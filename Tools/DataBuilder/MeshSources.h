// The built-in meshes the data builder generates (cube, spheres, cylinders,
// capsules, planes, quad, icosahedra, pyramid), under the names of the
// built-in resource table: positions, normals and one texture coordinate,
// one triangle-list sub-mesh, bounds computed.
#pragma once

#include <string>

class Mesh;

// Fills mesh with the built-in shape named name ("Cube.fbx", ...); false,
// the mesh untouched, for a name that is no built-in mesh.
bool MakeBuiltinResourceMesh(const std::string& name, Mesh& mesh);
