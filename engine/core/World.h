#pragma once
// The world: owns every scene object and prefab template, runs the frame
// (see Component.h for the order of the hooks), the delayed steps, the
// stepped routines, deferred destruction and scene loading.
//
// Provides: object creation, Instantiate (deep copy, references inside the
// copy re-pointed to the copy, the copy named "<name>(Clone)"), Destroy
// with delay, DontDestroyOnLoad, LoadScene by name (at the end of the
// frame), a hook for the physics step after each FixedUpdate pass.
// Does not: load files itself (the content loader registers a scene
// loader), or run more than one world at a time.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace eng {

struct MethodInfo;

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The current world (created on first use).
    static World& Get();
    // Destroys every object and template, forgets delayed steps and
    // routines, resets Time. For tests and a clean restart.
    void Clear();

    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    // A template lives outside the scene: never active, never awakened;
    // only copies of it run.
    GameObject* CreateTemplate(std::string name);
    GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr);
    GameObject* Instantiate(const GameObject& original, const Vec3& position, GameObject* parent = nullptr);
    void Destroy(Object* object, float delay = 0);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);

    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    // A root object by path "Name/Child/...", or nullptr.
    GameObject* Find(std::string_view path) const;

    // One frame of `frameTime` seconds (clamped for the fixed steps).
    void Tick(float frameTime);

    using SceneLoader = std::function<void(World&, const std::string&)>;
    void SetSceneLoader(SceneLoader loader) { sceneLoader_ = std::move(loader); }
    void LoadScene(const std::string& name);
    // Loads at once (start-up and tests); the same steps as a deferred load.
    void LoadSceneNow(const std::string& name);
    const std::string& activeScene() const { return activeScene_; }

    // Runs after every FixedUpdate pass (the physics step).
    std::function<void()> afterFixedUpdate;

    // ---- used by Component and GameObject ----
    void ScheduleInvoke(Component* c, const MethodInfo* m, float delay, float rate);
    void CancelInvoke(Component* c, std::string_view method);
    bool IsInvoking(const Component* c, std::string_view method) const;
    RoutineHandle StartRoutine(Component* c, Routine routine);
    void StopRoutine(RoutineHandle h);
    void StopRoutinesOf(const Component* c);
    void OnComponentActivityChanged(Component* c);

    size_t activeComponentCount() const { return active_.size(); }
    size_t pendingInvokeCount() const { return invokes_.size(); }
    size_t routineCount() const { return routines_.size(); }

private:
    friend class GameObject;
    struct InvokeEntry {
        Ref<Component> target;
        const MethodInfo* method;
        double due;
        float rate;   // < 0: once
        long long seq;
    };
    struct RoutineEntry {
        RoutineHandle id;
        Ref<Component> owner;
        Routine::Handle handle;
    };
    struct DestroyEntry {
        Ref<Object> object;
        double due;
    };

    void RunStarts();
    void RunFixedStep();
    void RunInvokes();
    void RunRoutines(bool endOfFrame);
    bool Step(Routine::Handle h);
    void Kill(RoutineEntry& e);
    void PruneRoutines();
    void RunDestroys();
    void CompactActive();
    void Activate(GameObject* o);
    void SendDisable(Component* c);
    void DestroyTree(GameObject* o);
    void DestroyComponent(Component* c);
    std::unique_ptr<GameObject> Detach(GameObject* o);
    GameObject* InstantiateAt(const GameObject& original, GameObject* parent, const Vec3* position);
    std::unique_ptr<GameObject> CloneTree(const GameObject& src, RemapTable& map, std::vector<GameObject*>& made);

    std::vector<std::unique_ptr<GameObject>> roots_;
    std::vector<std::unique_ptr<GameObject>> templates_;
    std::vector<Component*> active_;
    bool activeDirty_ = false;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<InvokeEntry> invokes_;
    long long invokeSeq_ = 0;
    std::vector<RoutineEntry> routines_;
    RoutineHandle nextRoutine_ = 1;
    bool inRoutinePass_ = false;   // entries are only erased outside a pass
    std::vector<DestroyEntry> destroys_;
    double fixedAccumulator_ = 0;
    SceneLoader sceneLoader_;
    std::string pendingScene_;
    std::string activeScene_;
    int iterating_ = 0;
};

// Shorthands for the current world: the one spelling game code uses.
inline GameObject* Instantiate(const GameObject& original, GameObject* parent = nullptr) {
    return World::Get().Instantiate(original, parent);
}
inline void Destroy(Object* object, float delay = 0) { World::Get().Destroy(object, delay); }
inline void DontDestroyOnLoad(GameObject* object) { World::Get().DontDestroyOnLoad(object); }

}  // namespace eng
