// What the front end draws: meshes with materials, cameras, lights, line renderers, quality.
// Plain data on components; the game and the tests read and write it, the front end renders it.
#pragma once

#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

struct Material {
    std::string name;
    glm::vec4 color{1, 1, 1, 1};
    std::string texture;  // texture id (a skin), empty for a plain colour
    bool emissive = false;
};
using MaterialPtr = std::shared_ptr<Material>;
MaterialPtr MakeMaterial(std::string name, glm::vec4 color, std::string texture = {});

enum class MeshShape { Box, Cylinder, Sphere, Plane, Custom };

struct Mesh {
    MeshShape shape = MeshShape::Box;
    // Custom meshes: triangles as positions with normals and texture coordinates.
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<unsigned> indices;
    // Custom meshes: the triangles are the outer faces of closed solids, each counter-clockwise
    // seen from outside, and no camera goes inside one; the front end skips the faces turned away.
    bool closed = false;
    // Custom meshes: runs of `indices` (whole triangles, `first` and `count` in indices) that lie
    // close together, such as the parts of a block of the city's: a camera that sees only some of
    // the mesh draws only those runs. Empty: the mesh is drawn whole.
    struct Part {
        unsigned first = 0, count = 0;
    };
    std::vector<Part> parts;
    int version = 0;  // bumped when the geometry changes, so the front end re-uploads it
};
using MeshPtr = std::shared_ptr<Mesh>;
MeshPtr SharedShape(MeshShape shape);

// Draws its mesh at the object's transform (a unit shape scaled by the transform).
class MeshRenderer : public Component {
    ENGINE_DATA_COMPONENT(MeshRenderer)
public:
    MeshPtr mesh;
    std::vector<MaterialPtr> materials;  // shared by default; Instance() makes them the renderer's own
    bool castShadows = true;
    // Beyond this distance from a perspective camera the renderer leaves it out (0: as far as the
    // camera sees); for small things that would be a pixel or less there.
    float drawDistance = 0.0f;
    // A closed, opaque box (shape Box, an opaque material): what lies wholly inside it cannot be
    // seen from a camera outside it, so the renderer leaves that out of such a camera's view.
    bool hidesInside = false;
    // Set by a builder on what stays as it is built (the city's merged meshes): neither the
    // object nor its parents move, and the mesh, materials and the fields above do not change,
    // while the scene's objects stay the same. The front end then reads it once, when objects
    // come, go or are switched on or off, instead of every frame.
    bool isStatic = false;
    void InstanceMaterials();
};

class Camera : public Component {
    ENGINE_DATA_COMPONENT(Camera)
public:
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;
    int cullingMask = ~0;  // bit per layer
    int depth = 0;
    glm::vec4 viewport{0, 0, 1, 1};  // x, y, w, h as fractions of the screen
    std::string targetTexture;       // "" draws to the screen; otherwise a named render target
    glm::vec4 backgroundColor{0.55f, 0.72f, 0.92f, 1.0f};
    static Camera* main();  // the enabled camera tagged "MainCamera", else the first enabled one
};

class Light : public Component {
    ENGINE_DATA_COMPONENT(Light)
public:
    glm::vec3 color{1, 0.97f, 0.9f};
    float intensity = 1.0f;
    bool shadows = true;
};

class LineRenderer : public Component {
    ENGINE_DATA_COMPONENT(LineRenderer)
public:
    std::vector<glm::vec3> positions;
    float width = 1.0f;
    glm::vec4 color{0.2f, 0.6f, 1.0f, 1.0f};
    bool useWorldSpace = true;
    int positionCount() const { return static_cast<int>(positions.size()); }
    void SetPositionCount(int n) { positions.resize(static_cast<size_t>(n < 0 ? 0 : n)); }
    void SetPosition(int i, glm::vec3 p) {
        if (i >= 0 && i < positionCount()) positions[static_cast<size_t>(i)] = p;
    }
};

// Shown on a render target: an interface image fed by a camera (the mini-map).
class RawImage : public Component {
    ENGINE_DATA_COMPONENT(RawImage)
public:
    std::string texture;
    glm::vec4 color{1, 1, 1, 1};
};

struct QualitySettings {
    static inline int level = 1;         // 0 low .. 2 high
    static inline int shadows = 1;       // 0 off, 1 hard, 2 soft
    static inline int antiAliasing = 2;  // samples
    static inline float shadowDistance = 80.0f;
    static void SetQualityLevel(int l);
    static void reset() { SetQualityLevel(1); }
};

struct RenderSettings {
    static inline bool fog = false;
    static inline glm::vec4 fogColor{0.7f, 0.78f, 0.86f, 1};
    static inline float fogDensity = 0.002f;
    static inline glm::vec3 ambient{0.45f, 0.47f, 0.5f};
};

}  // namespace engine
