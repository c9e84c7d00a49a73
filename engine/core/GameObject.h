#pragma once
// A scene object: name, tag, layer, active flag, a transform with ordered
// children, and its components. Objects are created, copied and destroyed
// through the World (engine/core/World.h); parents own their children.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace eng {

class Component;
struct TypeInfo;
class World;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag;
    int layer = 0;

    // ---- transform (local values are the stored ones) ----
    Vec3 localPosition{};
    Quat localRotation{};
    Vec3 localScale{1, 1, 1};

    Vec3 position() const;
    void SetPosition(const Vec3& world);
    Quat rotation() const;
    void SetRotation(const Quat& world);
    Vec3 lossyScale() const;
    Vec3 localEulerAngles() const { return localRotation.EulerAngles(); }
    void SetLocalEulerAngles(const Vec3& deg) { localRotation = Quat::Euler(deg); }
    Vec3 TransformPoint(const Vec3& local) const;
    // Local-to-world matrix (parents included).
    Mat4 localToWorldMatrix() const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }

    GameObject* parent() const { return parent_; }
    // Moves this object under another (nullptr = scene root). With
    // worldPositionStays the world position and rotation are kept.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int i) const { return children_[static_cast<size_t>(i)].get(); }
    int GetSiblingIndex() const;
    // A child path relative to this object: "Road/Light"; "." is this object.
    GameObject* Find(std::string_view path) const;
    GameObject* root();
    // Full path from the scene root, for messages.
    std::string Path() const;

    // ---- activation ----
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    // ---- components ----
    template <class T> T* AddComponent();
    Component* AddComponent(const TypeInfo& type);
    template <class T> T* GetComponent() const;
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    template <class T> T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    bool destroyRequested() const { return destroyRequested_; }

    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

private:
    friend class World;
    friend class Component;
    explicit GameObject(World* world, std::string n);

    void UpdateActiveInHierarchy(bool parentActive);
    Component* AttachComponent(std::unique_ptr<Component> c);

    World* world_;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;   // true once placed in an active hierarchy
    bool dontDestroyOnLoad_ = false;
    bool destroyRequested_ = false;
    bool isTemplate_ = false;          // loaded prefab, never awakened
};

}  // namespace eng

namespace eng {

template <class T> T* Component::GetComponent() const { return gameObject_ ? gameObject_->GetComponent<T>() : nullptr; }

template <class T> T* GameObject::AddComponent() {
    return static_cast<T*>(AttachComponent(std::make_unique<T>()));
}
template <class T> T* GameObject::GetComponent() const {
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}
template <class T> T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isTemplate_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& ch : children_) {
        if (!includeInactive && !ch->activeSelf_) continue;
        if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}
template <class T> void GameObject::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeSelf_) return;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (const auto& ch : children_) ch->GetComponentsInChildren(out, includeInactive);
}
template <class T> T* GameObject::GetComponentInParent() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace eng
