/*
 * Derives world-space transforms, paths and active state from the parent chain, and moves objects
 * between owners. Only local values are stored, so each world query climbs through parent_, and
 * the setters convert a world value back to local. The owning list is the parent's children_ or,
 * without a parent, one of the World's root or template lists. SetActive and SetParent both finish
 * in UpdateActiveInHierarchy, which carries a change down the branch and reports it to the World
 * component by component.
 */
#include "engine/core/GameObject.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace eng {

GameObject::GameObject(World* world, std::string n) : name(std::move(n)), world_(world) {}

GameObject::~GameObject() = default;

Vec3 GameObject::position() const {
    return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void GameObject::SetPosition(const Vec3& world) {
    localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Quat GameObject::rotation() const { return parent_ ? parent_->rotation() * localRotation : localRotation; }

// Since world rotation is parent * local, the parent's inverse must multiply from the left.
void GameObject::SetRotation(const Quat& world) {
    localRotation = parent_ ? parent_->rotation().Inverse() * world : world;
}

// Multiplies scales axis by axis and ignores rotation, so it is only approximate when a rotated
// child sits under a non-uniform scale.
Vec3 GameObject::lossyScale() const {
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale) : localScale;
}

Vec3 GameObject::TransformPoint(const Vec3& local) const {
    Vec3 p = localRotation * Vec3::Scale(local, localScale) + localPosition;
    return parent_ ? parent_->TransformPoint(p) : p;
}

Mat4 GameObject::localToWorldMatrix() const {
    Mat4 local = Mat4::TRS(localPosition, localRotation, localScale);
    return parent_ ? parent_->localToWorldMatrix() * local : local;
}

// Undoes TransformPoint in reverse order, outermost parent first. With no parent, no rotation,
// position x 1 and scale 2, world x 5 becomes (5 - 1) / 2 = 2. An axis with zero scale yields 0
// instead of dividing by zero.
Vec3 GameObject::InverseTransformPoint(const Vec3& world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = localRotation.Inverse() * (p - localPosition);
    auto inv = [](float s) { return s == 0 ? 0.0f : 1.0f / s; };
    return {p.x * inv(localScale.x), p.y * inv(localScale.y), p.z * inv(localScale.z)};
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) {
            Log::Error("SetParent: ", name, " cannot become a child of its own descendant");
            return;
        }
    // Must be read before parent_ changes, because both are computed through the old parent.
    Vec3 worldPos = position();
    Quat worldRot = rotation();
    std::unique_ptr<GameObject> self;
    auto& from = parent_ ? parent_->children_ : (isTemplate_ ? world_->templates_ : world_->roots_);
    for (auto it = from.begin(); it != from.end(); ++it)
        if (it->get() == this) {
            // Taking ownership before the erase keeps this object alive while its old slot
            // disappears.
            self = std::move(*it);
            from.erase(it);
            break;
        }
    if (!self) return;
    parent_ = newParent;
    if (newParent) {
        // The whole branch becomes part of the scene or of a template.
        auto mark = [](auto& rec, GameObject* o, bool asTemplate) -> void {
            o->isTemplate_ = asTemplate;
            for (auto& ch : o->children_) rec(rec, ch.get(), asTemplate);
        };
        mark(mark, this, newParent->isTemplate_);
        newParent->children_.push_back(std::move(self));
    } else {
        (isTemplate_ ? world_->templates_ : world_->roots_).push_back(std::move(self));
    }
    // Scale is not compensated: localScale stays as it was, so the world scale can change with the
    // new parent.
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
    }
    // Runs last, so hooks fired by the move see the new parent and the final transform.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : !isTemplate_);
}

int GameObject::GetSiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : (isTemplate_ ? world_->templates_ : world_->roots_);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

// Walks one segment at a time; an empty path returns this object, and "Road//Light" equals
// "Road/Light". Among siblings of the same name the first wins.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        const GameObject* next = nullptr;
        for (const auto& ch : cur->children_)
            if (ch->name == part) { next = ch.get(); break; }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

GameObject* GameObject::root() {
    GameObject* r = this;
    while (r->parent_) r = r->parent_;
    return r;
}

std::string GameObject::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    activeSelf_ = value;
    // Under an inactive parent only the flag changes; it takes effect when the parent becomes
    // active.
    UpdateActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : !isTemplate_);
}

void GameObject::UpdateActiveInHierarchy(bool parentActive) {
    bool now = parentActive && activeSelf_ && !isTemplate_ && !destroyRequested_;
    // An unchanged state ends the walk here, so the branch below gets no repeated notifications.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Components of this object first, then the children, in order. A hook
    // that flips this object again has already sent the rest its own way,
    // so stop as soon as the state is no longer the one being sent.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_ == now; ++i)
        world_->OnComponentActivityChanged(components_[i].get());
    for (size_t i = 0; i < children_.size() && activeInHierarchy_ == now; ++i)
        children_[i]->UpdateActiveInHierarchy(now);
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    c->gameObject_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // On an inactive object the component is first reported when UpdateActiveInHierarchy turns the
    // object active.
    if (activeInHierarchy_) world_->OnComponentActivityChanged(raw);
    return raw;
}

}  // namespace eng
