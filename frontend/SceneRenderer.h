// The 3D view: meshes with their materials, a directional light with shadows, the sky, route
// lines, and cameras with culling masks, far clip, field of view, viewports and render targets.
#pragma once

#include <epoxy/gl.h>

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Scene.h"
#include "engine/render/RenderData.h"
#include "frontend/GlCommon.h"

namespace frontend {

// What one frame draws, read from the scene tree.
struct SceneSnapshot {
    struct Item {
        glm::mat4 model;
        engine::MeshPtr mesh;
        engine::MaterialPtr material;
        int layer = 0;
        bool castShadows = true;
        float drawDistance = 0.0f;  // 0: as far as the camera sees
        bool hidesInside = false;   // see engine::MeshRenderer::hidesInside
    };
    struct Line {
        const engine::LineRenderer* line;
        glm::mat4 model;
        int layer = 0;
    };
    struct View {
        engine::Camera* camera;
        glm::mat4 world;
    };
    std::vector<Item> items;  // the static renderers' first (see engine::MeshRenderer::isStatic)
    size_t staticItems = 0;
    // Changes whenever the static items are read again (0: not known, as in a snapshot made by hand).
    uint64_t staticVersion = 0;
    std::vector<Line> lines;
    std::vector<View> cameras;  // enabled cameras, by depth
    bool hasLight = false;
    glm::vec3 toLight{0.35f, 0.85f, 0.4f};
    glm::vec3 lightColor{1.0f};
    float lightIntensity = 1.0f;
    bool lightShadows = true;
};

// What the loaded scenes show this frame: active objects only, interface trees (under a Canvas)
// left out. The walk of the scene trees that finds the renderers, lines, cameras and lights is
// kept while the scenes' structure stands still (engine::StructureEpoch); a frame then only reads
// their fields and world poses, which on a street of thousands of objects is most of the saving.
class SceneSnapshots {
public:
    // This frame's snapshot, written over the last one; valid until the next take.
    const SceneSnapshot& take(const std::vector<engine::Scene*>& scenes);

private:
    struct Found {
        engine::GameObject* object = nullptr;
        engine::Component* component = nullptr;
    };
    void find(engine::GameObject* g);
    uint64_t epoch_ = 0;
    std::vector<engine::Scene*> scenes_;
    std::vector<Found> statics_, meshes_, lines_, cameras_;  // renderers: static ones apart
    void readItem(const Found& f, SceneSnapshot::Item& it);
    Found sun_;
    SceneSnapshot snapshot_;
};

// Camera matrices: the camera's right is the screen's right, its forward looks into the screen.
glm::mat4 viewMatrix(const glm::mat4& cameraWorld);
glm::mat4 projectionMatrix(const engine::Camera& c, float aspect);

class SceneRenderer {
public:
    bool init(std::string& error);
    void shutdown();

    // Render-target cameras first, into their named textures.
    void renderTargets(const SceneSnapshot& s, int screenHeight = 720);
    // The sun's shadow map of this frame, around the camera that shows most of the screen (after
    // renderTargets). Sent apart from the screen so that a rasterizer on the processor can fill it
    // in while the last frame is being finished.
    void renderShadows(const SceneSnapshot& s);
    // What the screen cameras will draw this frame, worked out on the processor alone (after
    // renderShadows), so that it can be done while the rasterizer is still busy with the last frame.
    void planScreen(const SceneSnapshot& s, int width, int height);
    // Screen cameras into `framebuffer` of `width` x `height` pixels, with this frame's shadow map
    // and plan (each made here if not made before). False when no camera drew.
    bool renderScreen(const SceneSnapshot& s, GLuint framebuffer, int width, int height);
    // On a software rasterizer, the copies of this frame's render targets and shadow map that the
    // interface and the views read (see readCopies_); made once a frame, by renderScreen if not
    // before. Made once the last frame's views are filled in (after it was presented, or where
    // finishing it waits for them anyway), so that they wait for nothing more.
    void copyForReading();
    // The colour texture of a render target (0 if no camera draws into it); rows bottom to top.
    GLuint targetTexture(const std::string& name) const;

    TextureCache textures;
    int drawCalls() const { return drawCalls_; }
    // Triangles sent to the rasterizer in the last frame, all passes (shadows, targets, screen).
    long triangles() const { return triangles_; }
    // The bare pass, for measuring what the looks cost: the same geometry in flat colours, no
    // textures, shadows, fog or sky.
    void setBare(bool on) { bare_ = on; }
    // A rasterizer on the processor fills the soft shadows' map at three quarters of the size a
    // graphics card gets (1536 texels instead of 2048): on it that is a tenth of the frame.
    void setSoftwareRasterizer(bool on) { software_ = on; }  // before init
    bool bare() const { return bare_; }
    // Custom meshes uploaded and not yet freed (a mesh's copy is freed once the mesh has gone).
    size_t uploadedMeshes() const { return custom_.size(); }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ebo = 0;
        GLsizei count = 0;
        int version = -1;
        std::weak_ptr<engine::Mesh> source;
        float radius = 1.0f;
        glm::vec3 centre{0.0f};
        bool instancesPointed = false;  // its vertex array's instance attributes set (see drawInstanced)
        // The mesh's parts (engine::Mesh::parts) as uploaded, with their bounds; empty: drawn whole.
        struct Part {
            GLsizei first, count;  // in indices
            glm::vec3 centre;
            float radius;
        };
        std::vector<Part> parts;
    };
    // Runs of a mesh's indices drawn on their own: the parts of it a camera sees.
    struct Run {
        GLsizei first, count;
    };
    // What each drawn copy of a mesh carries: where it stands and its colour. Copies that share
    // a mesh, a texture and a shading mode go to the rasterizer in one instanced draw.
    struct Instance {
        glm::mat4 model;
        glm::mat3 normal;
        glm::vec4 color;
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        GLuint read = 0;  // on a software rasterizer, the copy the interface reads (see readCopies_)
        int size = 0;
        long lastUsed = 0;                        // the frame it was last drawn in
        const engine::Camera* drawnBy = nullptr;  // the camera it was last drawn by
    };
    // Where each thing of a snapshot stands this frame, worked out once for all the frame's views.
    struct Placed {
        GpuMesh* mesh = nullptr;  // null: nothing to draw
        glm::vec3 centre{0.0f};   // of its bounding sphere, in the world
        float radius = 0.0f;
        bool outward = false;  // a closed shape, not mirrored (see closedOutward)
    };
    void place(const SceneSnapshot& s);
    void placeOnce(const SceneSnapshot& s);  // unless this frame's snapshot is placed already
    // The screen cameras from the last that fills the screen (it hides those before it) on, by depth.
    static std::vector<const SceneSnapshot::View*> screenViews(const SceneSnapshot& s);
    static void freeMesh(GpuMesh& m);
    void freeGoneMeshes();
    GpuMesh* meshFor(const engine::MeshPtr& m);
    static bool sameMesh(const GpuMesh& g, const engine::MeshPtr& m);
    // A sphere or cylinder with fewer sides instead of `fine` when the shape covers fewer than
    // a few dozen pixels of radius (the fewest at 0: the map and the shadows); other shapes keep `fine`.
    GpuMesh* roundDetail(const engine::MeshPtr& m, GpuMesh* fine, float pixels);
    void renderView(const SceneSnapshot& s, const engine::Camera& cam, const glm::mat4& camWorld, int vx, int vy,
                    int vw, int vh, bool withShadows, bool clearColor);
    void renderShadowMap(const SceneSnapshot& s, const glm::mat4& camWorld, const engine::Camera& cam);
    void drawSky(const glm::mat4& invViewProj, const glm::vec4& background, const glm::vec3& toLight);
    void drawLines(const SceneSnapshot& s, const engine::Camera& cam, const glm::mat4& camWorld,
                   const glm::mat4& viewProj);
    void ensureShadowMap(int size);
    void uploadInstances(const std::vector<Instance>& instances);
    void pointInstances(size_t first);
    // `count` copies of the mesh from copy `first` of the instance buffer; or, given runs, copy
    // `first` alone drawn by those runs of its indices.
    void drawInstanced(GpuMesh& mesh, size_t first, size_t count, const Run* runs = nullptr, size_t runCount = 0);

    // Which lit shader a draw takes. The choices are compiled into the shader rather than made
    // per pixel: a rasterizer on the processor works out both sides of every branch.
    struct LitVariant {
        bool textured = false, emissive = false;
        int shadows = 0;  // 0 none, 1 one filtered tap, 2 soft (four)
        int fog = 0;      // 0 none, 1 the scene's own fog, 2 haze towards the far clip
        int index() const { return ((textured ? 1 : 0) * 2 + (emissive ? 1 : 0)) * 9 + shadows * 3 + fog; }
    };
    static constexpr int kLitVariants = 2 * 2 * 3 * 3;
    // What every lit draw of one view shares; set on each variant the view uses, as it is first used.
    struct LitView {
        glm::mat4 viewProj{1.0f}, lightViewProj{1.0f};
        glm::vec3 toLight{0.0f}, lightColor{0.0f}, ambient{0.0f}, camPos{0.0f}, fogColor{0.0f};
        float fogStart = 0.0f, fogEnd = 1.0f, fogDensity = 0.0f, shadowTexel = 0.0f;
    };
    // One view: what it sees, in batches with their copies' instance data, and what it draws with.
    struct ViewPlan {
        const engine::Camera* cam = nullptr;  // null: nothing to draw
        glm::mat4 camWorld{1.0f}, view{1.0f}, viewProj{1.0f};
        int vx = 0, vy = 0, vw = 0, vh = 0;
        bool clearColor = true;
        int fog = 0, shadowMode = 0;
        LitView lit;
        struct Batch {
            GpuMesh* mesh;
            GLuint tex;
            bool emissive, cull;
            size_t first, count;            // of `instances`
            size_t firstRun = 0, runs = 0;  // of `runs`, for one copy drawn by parts; none: whole
        };
        std::vector<Batch> batches;      // opaque, in drawing order
        std::vector<Batch> transparent;  // one copy each, far to near
        std::vector<Instance> instances;
        std::vector<Run> runs;
    };
    ViewPlan planView(const SceneSnapshot& s, const engine::Camera& cam, const glm::mat4& camWorld, int vx, int vy,
                      int vw, int vh, bool withShadows, bool clearColor);
    void drawView(const SceneSnapshot& s, const ViewPlan& plan);
    // The variant in use with this view's uniforms; null if it failed to build (nothing is drawn with it).
    Program* useLit(LitVariant v);
    bool buildLit(LitVariant v, std::string& error);

    Program lit_[kLitVariants];
    bool litFailed_[kLitVariants] = {};  // not built, and not tried again
    long litViewOf_[kLitVariants] = {};  // the view whose uniforms each variant holds
    LitView litView_;
    long viewSerial_ = 0;
    Program depth_, sky_, line_;
    GpuMesh shapes_[4];
    GpuMesh fewerSides_[2][2];  // the cylinder and the sphere with 10 sides, then with 6
    std::unordered_map<const engine::Mesh*, GpuMesh> custom_;
    std::map<std::string, Target> targets_;
    GLuint skyVao_ = 0;
    GLuint lineVao_ = 0, lineVbo_ = 0;
    GLuint instanceVbo_ = 0;
    std::vector<Instance> instances_;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    // A software rasterizer (llvmpipe) takes a texture it has drawn into as being drawn into
    // until it reuses that frame's work records, and waits for all its queued work each time the
    // draws' textures change while such a texture is bound. So on it the views read a copy of the
    // shadow map, and the interface copies of the render targets, that the processor makes once a
    // frame before the views.
    bool readCopies_ = false;
    bool baseInstance_ = false;  // draws can name their first instance (OpenGL 4.2)
    long copiedFrame_ = -1;      // the frame whose render targets and shadow map were copied
    GLuint shadowRead_ = 0;
    int shadowSize_ = 0;
    int shadowMode_ = 0;
    glm::mat4 lightViewProj_{1.0f};
    GLuint whiteTex_ = 0;
    GLuint cloudTex_ = 0;
    long frame_ = 0;
    std::vector<Placed> placed_;  // by the snapshot's items
    std::vector<size_t> hiders_;  // the items that hide what lies inside them (hidesInside boxes)
    // Each item's mesh last frame, as far as placing it needs: the uploaded mesh is not read
    // again while the item's mesh stays the same.
    struct LastMesh {
        std::weak_ptr<engine::Mesh> owner;
        const engine::Mesh* mesh = nullptr;  // null: nothing known yet
        int version = -1;
        engine::MeshShape shape = engine::MeshShape::Box;
        GpuMesh* drawn = nullptr;  // null: nothing to draw
        glm::vec3 centre{0.0f};
        float radius = 0.0f;
    };
    std::vector<LastMesh> lastMeshes_;  // by the snapshot's items
    long placedFrame_ = -1;
    std::vector<GLsizei> runCounts_;       // a draw by runs: their lengths and offsets, kept
    std::vector<const void*> runOffsets_;  // from draw to draw
    uint64_t placedStatics_ = 0;           // the snapshot's staticVersion when its static items were placed
    size_t staticHiders_ = 0;              // of hiders_, the static items' (first)
    long shadowFrame_ = -1;                // the frame whose shadow map was drawn last
    long planFrame_ = -1;                  // the frame the screen's plans are for
    int planWidth_ = 0, planHeight_ = 0;
    std::vector<ViewPlan> screenPlans_;
    // The texture of each material met this frame (the cache's ids are long strings).
    std::unordered_map<const engine::Material*, GLuint> frameTextures_;
    int drawCalls_ = 0;
    long triangles_ = 0;
    bool bare_ = false;
    bool software_ = false;
};

}  // namespace frontend
