/*
 * Turns the object tree into lists that a backend can draw. RenderFrame calls Collect once to walk
 * the tree and fill the frame's lists; BuildPass then culls, sorts and batches them for one camera
 * at a time, and BuildUi merges the UI commands. The lists hold plain pointers into the scene, so
 * Collect has to run before the passes of a frame and the objects must stay alive until those
 * passes are drawn.
 */
#include "engine/render/RenderQueue.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/core/World.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace eng::render {

namespace {

struct Frustum {
    // Each plane is (a, b, c, d), with a point inside when ax + by + cz + d >= 0. The normals are
    // not unit length.
    float plane[6][4];

    // Planes of the clip-space box -w <= x, y, z <= w, pulled back to world
    // space through the camera's projection * view.
    explicit Frustum(const Mat4& m) {
        // Plane 0 is row 3 plus row 0, which says w + x >= 0; plane 1 is row 3 minus row 0, so w -
        // x >= 0. Planes 2 to 5 do the same for y and z.
        for (int i = 0; i < 6; ++i) {
            int axis = i / 2;
            float sign = (i % 2 == 0) ? 1.0f : -1.0f;
            for (int c = 0; c < 4; ++c) plane[i][c] = m.at(3, c) + sign * m.at(axis, c);
        }
    }
    // Takes a box centre and half extents. `reach` is how far the box extends along the plane's
    // normal, so a box is rejected only when its nearest corner is still outside one plane. The
    // test errs on the side of drawing: a box beyond a frustum corner can pass. Both terms scale
    // with the normal, so it needs no normalising.
    bool Touches(const Vec3& c, const Vec3& e) const {
        for (const auto& p : plane) {
            float dist = p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3];
            float reach = std::abs(p[0]) * e.x + std::abs(p[1]) * e.y + std::abs(p[2]) * e.z;
            if (dist + reach < 0) return false;
        }
        return true;
    }
    bool TouchesSphere(const Vec3& c, float r) const {
        for (const auto& p : plane) {
            // The radius is a world distance, so it has to be scaled by the normal's length to
            // compare with the unnormalised plane value.
            float len = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
            if (p[0] * c.x + p[1] * c.y + p[2] * c.z + p[3] + r * len < 0) return false;
        }
        return true;
    }
};

// Axis-aligned world box around local bounds carried through an affine matrix.
void WorldBox(const Mat4& m, const Bounds& b, Vec3& center, Vec3& extent) {
    const Vec3& c = b.center;
    center = {m.at(0, 0) * c.x + m.at(0, 1) * c.y + m.at(0, 2) * c.z + m.at(0, 3),
              m.at(1, 0) * c.x + m.at(1, 1) * c.y + m.at(1, 2) * c.z + m.at(1, 3),
              m.at(2, 0) * c.x + m.at(2, 1) * c.y + m.at(2, 2) * c.z + m.at(2, 3)};
    const Vec3 h = b.size * 0.5f;
    // Absolute matrix entries give the largest reach on each axis. A unit cube turned 45 degrees
    // about z has half extents of 0.707 in x and y instead of 0.5. Translation moves only the
    // centre.
    extent = {std::abs(m.at(0, 0)) * h.x + std::abs(m.at(0, 1)) * h.y + std::abs(m.at(0, 2)) * h.z,
              std::abs(m.at(1, 0)) * h.x + std::abs(m.at(1, 1)) * h.y + std::abs(m.at(1, 2)) * h.z,
              std::abs(m.at(2, 0)) * h.x + std::abs(m.at(2, 1)) * h.y + std::abs(m.at(2, 2)) * h.z};
}

// Parent * TRS for affine matrices (the bottom row stays 0 0 0 1), written
// out: this runs for every active object every frame.
Mat4 ChildMatrix(const Mat4& parent, const GameObject& o) {
    // The terms below give a pure rotation only for a unit quaternion.
    const Quat& q = o.localRotation;
    const Vec3& s = o.localScale;
    const Vec3& t = o.localPosition;
    const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z, wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    // Columns of the local rotation * scale.
    const float l[3][3] = {{(1 - 2 * (yy + zz)) * s.x, 2 * (xy + wz) * s.x, 2 * (xz - wy) * s.x},
                           {2 * (xy - wz) * s.y, (1 - 2 * (xx + zz)) * s.y, 2 * (yz + wx) * s.y},
                           {2 * (xz + wy) * s.z, 2 * (yz - wx) * s.z, (1 - 2 * (xx + yy)) * s.z}};
    const float* p = parent.m;   // column-major
    // Only the upper three rows are written below; the bottom row stays as a default Mat4 has it,
    // the same default that Collect passes as the roots' identity parent.
    Mat4 r;
    float* m = r.m;
    for (int c = 0; c < 3; ++c) {
        m[c * 4 + 0] = p[0] * l[c][0] + p[4] * l[c][1] + p[8] * l[c][2];
        m[c * 4 + 1] = p[1] * l[c][0] + p[5] * l[c][1] + p[9] * l[c][2];
        m[c * 4 + 2] = p[2] * l[c][0] + p[6] * l[c][1] + p[10] * l[c][2];
    }
    // The local offset goes through the parent's rotation and scale before the parent's own
    // translation is added.
    m[12] = p[0] * t.x + p[4] * t.y + p[8] * t.z + p[12];
    m[13] = p[1] * t.x + p[5] * t.y + p[9] * t.z + p[13];
    m[14] = p[2] * t.x + p[6] * t.y + p[10] * t.z + p[14];
    return r;
}

Vec3 Rgb(const Vec4& v) { return {v.x, v.y, v.z}; }

// The look of a scene without RenderSettings. Made at start-up, so that it
// takes the same object id in every run rather than one mid-game.
const RenderSettings kDefaultSettings;

}  // namespace

void RenderQueue::Collect(World& world) {
    cameras_.clear();
    items_.clear();
    emitters_.clear();
    shadows_.clear();
    light_ = nullptr;
    // Filled before the walk, because Visit looks up every object it reaches in this list.
    Physics::DrawShifts(shifts_);
    const Mat4 identity;
    for (const auto& root : world.roots()) Visit(root.get(), identity, false);

    std::sort(cameras_.begin(), cameras_.end(), [](const CameraEntry& a, const CameraEntry& b) {
        // std::sort is not stable, so cameras of equal depth fall back to the order in which the
        // walk found them. Otherwise they could swap between frames.
        return a.camera->depth != b.camera->depth ? a.camera->depth < b.camera->depth : a.order < b.order;
    });
    // The UI follows the first camera in depth order with drawsUi, or else the last one. With
    // three cameras and none flagged this is 2; a flag on the middle one makes it 1; without
    // cameras it stays -1.
    uiAfter_ = static_cast<int>(cameras_.size()) - 1;
    for (size_t i = 0; i < cameras_.size(); ++i)
        if (cameras_[i].camera->drawsUi) {
            uiAfter_ = static_cast<int>(i);
            break;
        }

    const RenderSettings* rs = RenderSettings::current.get();
    if (!rs || !rs->isActiveAndEnabled()) rs = &kDefaultSettings;
    look_.ambient = Rgb(rs->ambient);
    look_.fog = rs->fog;
    look_.fogColor = Rgb(rs->fogColor);
    look_.fogStart = rs->fogStart;
    look_.fogEnd = rs->fogEnd;
    look_.skyTop = Rgb(rs->skyTop);
    look_.skyHorizon = Rgb(rs->skyHorizon);
    const Material* sky = rs->skyMaterial.get();
    look_.skyBands = sky != nullptr;
    look_.skyRotation = sky ? sky->GetFloat("_Rotation") : 0.0f;
    if (light_) {
        look_.lightDirection = light_->gameObject()->rotation() * Vec3{0, 0, 1};
        look_.lightColor = Rgb(light_->color) * light_->intensity;
    } else {
        // look_ survives from frame to frame, so a light that has gone must be overwritten here or
        // it would keep shining.
        look_.lightDirection = {0, 0, 1};
        look_.lightColor = {};
    }
}

// Parents are handled before children, each child building on the matrix its parent was drawn
// with. An inactive object ends the walk for its whole subtree, while a disabled component skips
// only itself.
void RenderQueue::Visit(GameObject* o, const Mat4& parent, bool shifted) {
    if (!o->activeInHierarchy()) return;
    Mat4 world = ChildMatrix(parent, *o);
    for (const Physics::DrawShift& s : shifts_)
        if (s.object == o) {
            // Multiplying from the left applies the shift in world space. The children receive the
            // shifted matrix and move along with the body.
            world = s.shift * world;
            shifted = true;
            break;
        }
    for (const auto& owned : o->components()) {
        Component* c = owned.get();
        if (!c->enabled()) continue;
        // Exact types: cheaper than a dynamic_cast on every component of the scene.
        const std::type_info& type = typeid(*c);
        if (type == typeid(MeshRenderer)) {
            const auto* mr = static_cast<const MeshRenderer*>(c);
            const Mesh* mesh = mr->sharedMesh();
            // Besides skipping empty draws, this lets BuildPass read the mesh of every item
            // without a null check.
            if (!mesh || mesh->indices.empty()) continue;
            Item& item = items_.emplace_back();
            item.mesh = mesh;
            item.world = world;
            if (const Material* m = mr->material.get()) {
                item.color = m->color;
                item.emission = m->emission;
                item.lit = m->lit;
                item.bend = m->bend;
            }
            // Alpha just below 1 still counts as opaque: 0.9995 is batched with the solid meshes,
            // 0.99 is not.
            item.transparent = item.color.w < 0.999f;
        } else if (type == typeid(ParticleSystem)) {
            const auto* ps = static_cast<const ParticleSystem*>(c);
            // The origin comes from the drawn matrix, so local particles follow an interpolated
            // body. ParticlePosition would use the object's own position instead.
            if (ps->particleCount() > 0) emitters_.push_back({ps, {world.at(0, 3), world.at(1, 3), world.at(2, 3)}});
        } else if (type == typeid(BlobShadow)) {
            // Unshifted: the object's own position, exactly as the shadow reads it.
            const Vec3 at = shifted ? Vec3{world.at(0, 3), world.at(1, 3), world.at(2, 3)} : o->position();
            shadows_.push_back({static_cast<const BlobShadow*>(c), at});
        } else if (type == typeid(Camera)) {
            // The list's size before the push serves as the camera's discovery order, which breaks
            // depth ties in Collect.
            cameras_.push_back({static_cast<Camera*>(c), static_cast<int>(cameras_.size())});
        } else if (type == typeid(Light)) {
            // The first enabled light in walk order wins; later ones are ignored.
            if (!light_) light_ = static_cast<const Light*>(c);
        }
    }
    for (int i = 0; i < o->childCount(); ++i) Visit(o->GetChild(i), world, shifted);
}

void RenderQueue::BuildPass(size_t index, int width, int height, CameraPass& pass, RenderStats& stats, bool withInstances) {
    Camera& cam = *cameras_[index].camera;
    // A zero-sized target gets a square aspect instead of a division by zero.
    const float aspect = width > 0 && height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;

    // By index: a listener may add another listener.
    for (size_t i = 0; i < cam.onPreCull.size(); ++i) cam.onPreCull[i](cam);
    const Frustum frustum(cam.projectionMatrix(aspect) * cam.worldToCameraMatrix());
    const Vec3 eye = cam.gameObject()->position();
    const Vec3 forward = cam.gameObject()->rotation() * Vec3{0, 0, 1};

    visible_.clear();
    int culled = 0;
    for (uint32_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        Vec3 center, extent;
        WorldBox(it.world, it.mesh->bounds, center, extent);
        if (!frustum.Touches(center, extent)) {
            ++culled;
            continue;
        }
        // Bit 63 is transparency, bits 1 to 32 the mesh id and bit 0 the bend flag. An opaque,
        // bent item with mesh id 5 gets 11 and its unbent twin 10, so equal batches end up
        // adjacent and opaque ones come first. Going through uint32_t keeps a negative id from
        // spilling into the top bit.
        uint64_t key = (static_cast<uint64_t>(it.transparent) << 63) |
                       (static_cast<uint64_t>(static_cast<uint32_t>(it.mesh->GetInstanceID())) << 1) |
                       static_cast<uint64_t>(it.bend);
        // Depth is measured along the view direction to the centre of the box, not as
        // straight-line distance from the eye.
        visible_.push_back({key, Vec3::Dot(center - eye, forward), i});
    }

    pass.shadows.clear();
    for (const Shadow& s : shadows_) {
        Vec3 c;
        float r, alpha;
        // The outputs of Footprint are read only once it has returned true.
        if (!s.shadow->Footprint(s.at, c, r, alpha) || !frustum.TouchesSphere(c, r)) continue;
        pass.shadows.push_back({{c.x, c.y, c.z}, r, {0, 0, 0, alpha}, s.shadow->bend ? 1.0f : 0.0f});
    }
    pass.particles.clear();
    for (const Emitter& e : emitters_) {
        const ParticleSystem& ps = *e.system;
        const float bend = ps.bend ? 1.0f : 0.0f;
        for (const auto& p : ps.particles()) {
            Vec3 at = ps.worldSpace ? p.position : e.origin + p.position;
            float size = ps.ParticleSize(p);
            Vec4 color = ps.ParticleColor(p);
            // Size is the quad's edge, so its corners lie 0.707 x size from the centre. Testing
            // with the full size leaves room for any orientation. Particles with no size or no
            // opacity are dropped here as well.
            if (size <= 0 || color.w <= 0 || !frustum.TouchesSphere(at, size)) continue;
            pass.particles.push_back({{at.x, at.y, at.z}, size, {color.x, color.y, color.z, color.w}, bend});
        }
    }

    for (size_t i = 0; i < cam.onPreRender.size(); ++i) cam.onPreRender[i](cam);

    pass.camera = &cam;
    // The matrices are read again after the onPreRender listeners. A camera change made there
    // affects drawing, but culling has already used the earlier view.
    pass.view = cam.worldToCameraMatrix();
    pass.projection = cam.projectionMatrix(aspect);
    pass.clearColor = cam.clearColor;
    pass.clearDepth = cam.clearDepth;
    // The sky goes with clearing the colour: a camera that keeps the picture beneath it must not
    // paint sky over it.
    pass.drawSky = cam.clearColor;
    pass.background = cam.backgroundColor;

    // Opaque batches by mesh; transparent instances far to near inside each
    // batch, and transparent batches by their farthest instance.
    std::sort(visible_.begin(), visible_.end(), [](const Visible& a, const Visible& b) {
        if (a.key != b.key) return a.key < b.key;
        // Depth matters only for transparent items, which must blend far to near. The item index
        // settles remaining ties, so the order is the same for the same input.
        if (a.key >> 63) {
            if (a.depth != b.depth) return a.depth > b.depth;
        }
        return a.item < b.item;
    });
    pass.instances.clear();
    pass.batches.clear();
    int triangles = 0;
    uint32_t placed = 0;
    for (const Visible& v : visible_) {
        const Item& it = items_[v.item];
        // Sorting has put matching items next to each other, so comparing with the last batch is
        // enough. The depth stored is that of the first item, which for a transparent batch is its
        // farthest one.
        if (pass.batches.empty() || pass.batches.back().mesh != it.mesh || pass.batches.back().bend != it.bend ||
            pass.batches.back().transparent != it.transparent)
            pass.batches.push_back({it.mesh, placed, 0, it.bend, it.transparent, v.depth});
        ++pass.batches.back().count;
        ++placed;
        triangles += static_cast<int>(it.mesh->indices.size() / 3);
        // Counting is finished by this point, so statistics and batch ranges come out the same
        // whether or not instance data is written.
        if (!withInstances) continue;
        InstanceData d;
        std::copy(std::begin(it.world.m), std::end(it.world.m), d.model);
        d.color[0] = it.color.x; d.color[1] = it.color.y; d.color[2] = it.color.z; d.color[3] = it.color.w;
        d.emission[0] = it.emission.x; d.emission[1] = it.emission.y; d.emission[2] = it.emission.z;
        d.emission[3] = it.lit ? 1.0f : 0.0f;
        pass.instances.push_back(d);
    }
    auto firstTransparent = std::find_if(pass.batches.begin(), pass.batches.end(), [](const Batch& b) { return b.transparent; });
    pass.firstTransparent = static_cast<size_t>(firstTransparent - pass.batches.begin());
    // Only the transparent tail is reordered, and only the batches move: `first` still points at
    // the same instances. A batch with farthest depth 9 is drawn before one at 4 even if its
    // instances are stored later.
    std::sort(firstTransparent, pass.batches.end(), [](const Batch& a, const Batch& b) {
        return a.farthest != b.farthest ? a.farthest > b.farthest : a.first < b.first;
    });

    // Added rather than assigned, because every camera contributes: a mesh seen by two cameras
    // counts twice.
    stats.instances += static_cast<int>(visible_.size());
    stats.culled += culled;
    stats.drawCalls += static_cast<int>(pass.batches.size());
    stats.triangles += triangles;
    if (pass.drawSky) {
        stats.drawCalls += 1;
        stats.triangles += 1;
    }
    if (!pass.shadows.empty()) {
        stats.drawCalls += 1;
        // Each quad is two triangles, and all the shadows count as one draw call.
        stats.triangles += 2 * static_cast<int>(pass.shadows.size());
    }
    if (!pass.particles.empty()) {
        stats.drawCalls += 1;
        stats.triangles += 2 * static_cast<int>(pass.particles.size());
    }
}

void RenderQueue::BuildUi(const DrawList2D& ui, std::vector<UiRun>& runs, RenderStats& stats) {
    runs.clear();
    const size_t indexTotal = ui.indices.size();
    for (const DrawCmd2D& cmd : ui.commands) {
        // The range is added up in size_t so that a large 32-bit start and count cannot wrap round
        // and pass the check.
        if (cmd.indexCount == 0 || static_cast<size_t>(cmd.firstIndex) + cmd.indexCount > indexTotal) continue;
        // A clip width of 0 means no clipping at all. An empty clip is recognised by a negative
        // width or a height of 0 or less.
        const bool clipped = cmd.clipW != 0;
        if (clipped && (cmd.clipW < 0 || cmd.clipH <= 0)) continue;   // clipped away entirely
        if (!runs.empty()) {
            UiRun& last = runs.back();
            bool sameClip = last.clipped == clipped &&
                            (!clipped || (last.clipX == cmd.clipX && last.clipY == cmd.clipY && last.clipW == cmd.clipW &&
                                          last.clipH == cmd.clipH));
            // A command joins the last run only if its indices follow on directly: a run from 0
            // with 6 indices and a command at 6 with 12 become one run of 18. Earlier runs are not
            // searched, because that would change the paint order.
            if (last.texture == cmd.texture && sameClip && last.firstIndex + last.indexCount == cmd.firstIndex) {
                last.indexCount += cmd.indexCount;
                continue;
            }
        }
        runs.push_back({cmd.texture, cmd.firstIndex, cmd.indexCount, clipped, cmd.clipX, cmd.clipY, cmd.clipW, cmd.clipH});
    }
    for (const UiRun& r : runs) stats.triangles += static_cast<int>(r.indexCount / 3);
    stats.drawCalls += static_cast<int>(runs.size());
}

void QueuedRenderer::RenderFrame(World& world, int width, int height, const DrawList2D* ui) {
    stats_ = {};
    queue_.Collect(world);
    BeginFrame(width, height);
    auto drawUi = [&] {
        if (!ui) return;
        RenderQueue::BuildUi(*ui, uiRuns_, stats_);
        // BuildUi has already added its counts by now, so they do not depend on what the backend
        // does in DrawUi.
        if (!uiRuns_.empty()) DrawUi(*ui, uiRuns_, width, height);
    };
    // Without a camera the loop below would never reach the UI, so it is drawn here on a cleared
    // screen.
    if (queue_.cameraCount() == 0) {
        ClearScreen();
        drawUi();
        return;
    }
    for (size_t i = 0; i < queue_.cameraCount(); ++i) {
        // All cameras share pass_, so each pass has to be drawn before the next BuildPass
        // overwrites it.
        queue_.BuildPass(i, width, height, pass_, stats_, draws_);
        DrawPass(pass_, queue_.look(), width, height);
        // Cameras later in depth order draw after the UI and can cover it.
        if (static_cast<int>(i) == queue_.uiAfter()) drawUi();
    }
}

}  // namespace eng::render
