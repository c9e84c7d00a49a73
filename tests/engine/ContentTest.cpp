/*
 * Writes small JSON content trees to a temporary folder, loads them through Content and checks the
 * objects, assets and error messages that come out. A probe component carries the values being
 * read and records what it saw when it woke. Prefabs load as cached templates that do not wake;
 * instantiating one or loading a scene makes live objects, and the probe's awake count tells the
 * two apart. Content and World are shared by the whole process, so the fixture clears both around
 * each test and points Content at a new folder.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>

#include "engine/core/ReflectTable.h"
#include "engine/audio/Audio.h"
#include "engine/core/Content.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace fs = std::filesystem;

enum class ProbeMode { idle, run, jump };
// These strings are the names the JSON uses, in the order of the enumerators: "jump" reads as
// ProbeMode::jump and is written back as "jump". Another name is an error that quotes it.
ENG_ENUM(ProbeMode, "idle", "run", "jump")

// Carries one field of every kind the loader reads.
class ContentProbe : public eng::Component {
public:
    // The defaults of the plain fields differ from the values that the round-trip test writes, so
    // a field the loader skipped would show.
    int count = 0;
    float speed = 0;
    bool flag = false;
    std::string label;
    ProbeMode mode = ProbeMode::idle;
    eng::Vec3 offset{};
    std::vector<int> steps;
    // Each element is resolved on its own, and an error names its index, as in targets[1]. The
    // path "." means the root object of the file.
    std::vector<eng::Ref<eng::GameObject>> targets;
    eng::Ref<eng::GameObject> target;
    // Written as the path of an object; the loader then picks the component of this type on it. An
    // object without one is an error.
    eng::Ref<eng::BoxCollider> box;
    // The base class accepts a component of another type: for "Arm" it ends up on that object's
    // BoxCollider.
    eng::Ref<eng::Component> anyComponent;
    eng::Ref<eng::Material> material;
    // Takes two forms: {"prefab": "other"} refers to the template of another file, a plain string
    // is a path to an object in the same tree.
    eng::Ref<eng::GameObject> prefabRef;

    // Shared by all probes in the process, so the fixture sets it back to 0 before each test.
    static inline int awakeCount = 0;
    // Recorded during Awake, because a check made after loading could not tell whether the
    // reference was filled in before or after the object woke.
    bool sawTargetInAwake = false;
    // Shows whether an instance already had its own name when it woke, or still the name of its
    // template.
    std::string rootNameInAwake;

    void Awake() override {
        ++awakeCount;
        sawTargetInAwake = static_cast<bool>(target);
        rootNameInAwake = gameObject()->root()->name;
    }
};
// The loader knows a component's fields by this list, and a key it doesn't know is reported as an
// unknown field. The members that record what Awake saw are left out, as they are results and not
// content.
ENG_REFLECT(ContentProbe, ENG_FIELD(count), ENG_FIELD(speed), ENG_FIELD(flag), ENG_FIELD(label), ENG_FIELD(mode),
            ENG_FIELD(offset), ENG_FIELD(steps), ENG_FIELD(targets), ENG_FIELD(target), ENG_FIELD(box),
            ENG_FIELD(anyComponent), ENG_FIELD(material), ENG_FIELD(prefabRef))

namespace {

using eng::Content;
using eng::GameObject;

// Gives each test an empty content folder of its own. Files have to be written before the load
// that reads them, and a file changed after a successful load is read again only after
// Content::Clear.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Counts the tests within one process, while the process id in the folder name keeps test
        // programs that run at the same time apart.
        static std::atomic<int> serial{0};
        dir_ = fs::temp_directory_path() /
               ("quorvex_content_" + std::to_string(getpid()) + "_" + std::to_string(serial++));
        fs::create_directories(dir_);
        eng::World::Get().Clear();
        Content::SetRoot(dir_.string());
        ContentProbe::awakeCount = 0;
    }
    void TearDown() override {
        Content::Clear();
        eng::World::Get().Clear();
        std::error_code ec;
        // The overload with an error code doesn't throw, so a folder that can't be removed does
        // not fail a test that passed.
        fs::remove_all(dir_, ec);
    }
    // Creates missing folders on the way and replaces a file that exists, which the tests that
    // write the same file twice rely on. The stream is a temporary that closes at the end of its
    // statement, so the text is on disk before the next load.
    void Write(const std::string& rel, const std::string& text) {
        fs::path p = dir_ / rel;
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // The message of the ContentError that loading `prefab` throws.
    std::string ErrorOf(const std::string& prefab) {
        try {
            Content::LoadPrefab(prefab);
        } catch (const eng::ContentError& e) {
            return e.what();
        }
        return "(no error)";
    }
    // Passes null through, so a lookup that found no object gives a null probe and needs no check
    // of its own first.
    static ContentProbe* Probe(const GameObject* o) { return o ? o->GetComponent<ContentProbe>() : nullptr; }

    fs::path dir_;
};

TEST_F(ContentTest, EveryFieldKindReadsBackAsWritten) {
    Write("materials/red.json", R"({"color": [1, 0, 0, 1], "emission": [0.5, 0, 0, 0], "lit": false})");
    Write("prefabs/other.json", R"({"name": "Other"})");
    Write("prefabs/probe.json", R"({
        "tag": "Enemy", "layer": "ZKT-Item",
        "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
        "components": [
          {"type": "ContentProbe", "count": 7, "speed": 2.5, "flag": true, "label": "hi", "mode": "jump",
           "offset": [1, -2, 3.5], "steps": [3, 1, 2], "targets": [".", "Arm"], "target": "Arm",
           "box": "Arm", "anyComponent": "Arm", "material": "materials/red", "prefabRef": {"prefab": "other"}},
          {"type": "ParticleSystem", "burst": 4, "loop": true, "enabled": false}
        ],
        "children": [
          {"name": "Arm", "components": [{"type": "BoxCollider", "size": [1, 2, 3], "isTrigger": true}]},
          {"name": "Hidden", "active": false}
        ]})");

    GameObject* root = Content::LoadPrefab("probe");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name, "probe");   // no "name": the file stem
    EXPECT_EQ(root->tag, "Enemy");
    EXPECT_EQ(root->layer, eng::Layers::NameToLayer("ZKT-Item"));
    EXPECT_FLOAT_EQ(root->localPosition.z, 3);
    EXPECT_NEAR(root->localEulerAngles().y, 90, 1e-3);
    EXPECT_FLOAT_EQ(root->localScale.x, 2);
    ASSERT_EQ(root->childCount(), 2);
    // Inactive children are built like the others and keep their place in the child order.
    EXPECT_FALSE(root->GetChild(1)->activeSelf());

    ContentProbe* p = Probe(root);
    ASSERT_NE(p, nullptr);
    GameObject* arm = root->Find("Arm");
    EXPECT_EQ(p->count, 7);
    EXPECT_FLOAT_EQ(p->speed, 2.5f);
    EXPECT_TRUE(p->flag);
    EXPECT_EQ(p->label, "hi");
    EXPECT_EQ(p->mode, ProbeMode::jump);
    EXPECT_FLOAT_EQ(p->offset.z, 3.5f);
    // The extra parentheses keep the commas in the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(p->steps, (std::vector<int>{3, 1, 2}));
    ASSERT_EQ(p->targets.size(), 2u);
    EXPECT_EQ(p->targets[0].get(), root);
    EXPECT_EQ(p->targets[1].get(), arm);
    EXPECT_EQ(p->target.get(), arm);
    EXPECT_EQ(p->box.get(), arm->GetComponent<eng::BoxCollider>());
    EXPECT_EQ(p->anyComponent.get(), arm->GetComponent<eng::BoxCollider>());
    ASSERT_TRUE(p->material);
    EXPECT_EQ(p->material->assetName, "materials/red");
    EXPECT_FLOAT_EQ(p->material->color.x, 1);
    EXPECT_FLOAT_EQ(p->material->emission.x, 0.5f);
    EXPECT_FALSE(p->material->lit);
    // A prefab reference is the cached template itself, not a copy of it.
    EXPECT_EQ(p->prefabRef.get(), Content::LoadPrefab("other"));

    auto* ps = root->GetComponent<eng::ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    EXPECT_EQ(ps->burst, 4);
    EXPECT_FALSE(ps->enabled());
    EXPECT_TRUE(arm->GetComponent<eng::BoxCollider>()->isTrigger);

    // The plain values write back exactly as they were read.
    eng::Json back = eng::WriteFields(p, p->Type());
    EXPECT_EQ(back["mode"], "jump");
    EXPECT_EQ(back["steps"], eng::Json::parse("[3, 1, 2]"));
    EXPECT_EQ(back["offset"], eng::Json::parse("[1, -2, 3.5]"));
    EXPECT_EQ(back["label"], "hi");
    EXPECT_EQ(back["material"], "materials/red");

    // Loaded once: the same template every time.
    EXPECT_EQ(Content::LoadPrefab("probe"), root);
}

TEST_F(ContentTest, ReferencesPointIntoTheTreeAndIntoEachCopy) {
    Write("prefabs/rig.json", R"({"name": "Rig",
        "components": [{"type": "ContentProbe", "target": "Arm/Hand", "box": "Arm/Hand", "targets": ["Arm", "."]}],
        "children": [{"name": "Arm", "children": [
            {"name": "Hand", "components": [{"type": "BoxCollider"}]}]}]})");

    GameObject* tmpl = Content::LoadPrefab("rig");
    GameObject* hand = tmpl->Find("Arm/Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(Probe(tmpl)->target.get(), hand);
    EXPECT_EQ(ContentProbe::awakeCount, 0);   // templates never wake up

    // Copying a tree moves references that point inside it over to the matching objects of the
    // copy. Without that, the copy's target would still be the Hand of the template.
    GameObject* copy = eng::Instantiate(*tmpl);
    ContentProbe* p = Probe(copy);
    EXPECT_EQ(p->target.get(), copy->Find("Arm/Hand"));
    EXPECT_NE(p->target.get(), hand);
    EXPECT_EQ(p->box.get(), copy->Find("Arm/Hand")->GetComponent<eng::BoxCollider>());
    EXPECT_EQ(p->targets[0].get(), copy->Find("Arm"));
    EXPECT_EQ(p->targets[1].get(), copy);
    // The references of the copy are in place before its Awake runs, so components may use them
    // there.
    EXPECT_TRUE(p->sawTargetInAwake);
}

TEST_F(ContentTest, PrefabInstancesTakeOverridesWithoutTouchingTheTemplate) {
    Write("prefabs/obstacles/barrier.json", R"({"name": "Barrier",
        "components": [{"type": "ContentProbe", "count": 1, "label": "base", "target": "Light"}],
        "children": [{"name": "Light"}]})");
    // The same prefab is used three times: renamed, moved and overridden; renamed and inactive;
    // and as it stands. Field overrides are grouped by component type and apply to the root of the
    // instance.
    Write("prefabs/track.json", R"({"name": "Track",
        "components": [{"type": "ContentProbe", "target": "B1/Light", "targets": ["B2", "Barrier"]}],
        "children": [
          {"prefab": "obstacles/barrier", "name": "B1", "position": [5, 0, 12], "rotation": [0, 180, 0],
           "fields": {"ContentProbe": {"count": 7, "prefabRef": "B2"}}},
          {"prefab": "obstacles/barrier", "name": "B2", "active": false},
          {"prefab": "obstacles/barrier"}
        ]})");

    GameObject* track = Content::LoadPrefab("track");
    GameObject* b1 = track->Find("B1");
    GameObject* b2 = track->Find("B2");
    GameObject* plain = track->Find("Barrier");   // the template's own name, no "(Clone)"
    ASSERT_TRUE(b1 && b2 && plain);
    EXPECT_FLOAT_EQ(b1->localPosition.x, 5);
    EXPECT_FLOAT_EQ(b1->localPosition.z, 12);
    EXPECT_NEAR(b1->localEulerAngles().y, 180, 1e-3);
    EXPECT_FALSE(b2->activeSelf());
    EXPECT_EQ(Probe(b1)->count, 7);
    EXPECT_EQ(Probe(b1)->label, "base");            // not overridden: from the template
    EXPECT_EQ(Probe(b1)->prefabRef.get(), b2);      // override paths start at the file's root
    EXPECT_EQ(Probe(b1)->target.get(), b1->Find("Light"));   // the instance's own child
    EXPECT_EQ(Probe(b2)->count, 1);
    // A path may lead into an instance, so the references of the outer file can be resolved only
    // once its children have been built and renamed.
    EXPECT_EQ(Probe(track)->target.get(), b1->Find("Light"));
    EXPECT_EQ(Probe(track)->targets[1].get(), plain);

    GameObject* barrier = Content::LoadPrefab("obstacles/barrier");
    // The override was written to the instance, so the cached template keeps its count of 1 and
    // later instances start from that.
    EXPECT_EQ(Probe(barrier)->count, 1);
    EXPECT_EQ(Probe(barrier)->target.get(), barrier->Find("Light"));
}

TEST_F(ContentTest, BadInputNamesFileObjectAndField) {
    Write("prefabs/lamp.json", R"({"name": "Lamp", "components": [{"type": "ContentProbe"}]})");
    Write("prefabs/broken.json", R"({"name": "Broken", "children": [{"name": "In", "components": [
        {"type": "SphereCollider", "radius": "big"}]}]})");
    // Two files that use each other. Each is well formed by itself, so the cycle shows only while
    // following the references, and the message spells out the chain.
    Write("prefabs/loop_a.json", R"({"name": "A", "children": [{"prefab": "loop_b"}]})");
    Write("prefabs/loop_b.json", R"({"name": "B", "children": [{"prefab": "loop_a"}]})");
    Write("materials/bad.json", R"({"colr": [1, 0, 0, 1]})");

    struct Row {
        const char* what;
        std::string body;        // prefabs/bad.json
        std::string expected;    // a part of the message
    };
    // Builds a prefab around the given fields, which are raw JSON text set right behind the
    // component's type. The child "Arm" has no components, so a path to it resolves but asking it
    // for a collider fails.
    auto probe = [](const std::string& fields) {
        return R"({"name": "P", "components": [{"type": "ContentProbe", )" + fields +
               R"(}], "children": [{"name": "Arm"}]})";
    };
    const Row rows[] = {
        {"unknown field", probe(R"("cuont": 1)"), "prefabs/bad.json: P: ContentProbe.cuont: unknown field"},
        {"unknown component type", R"({"name": "P", "children": [{"name": "Arm", "components": [{"type": "Nope"}]}]})",
         "prefabs/bad.json: P/Arm: components[0]: unknown component type \"Nope\""},
        {"wrong type", R"({"name": "P", "children": [{"name": "Arm", "components": [{"type": "BoxCollider", "size": [1, 2]}]}]})",
         "prefabs/bad.json: P/Arm: BoxCollider.size: expected [x, y, z], got [1,2]"},
        {"wrong enum name", probe(R"("mode": "fly")"), "prefabs/bad.json: P: ContentProbe.mode: unknown value \"fly\""},
        {"wrong list element", probe(R"("steps": [1, "x"])"), "prefabs/bad.json: P: ContentProbe.steps[1]: expected an integer"},
        {"dangling path", probe(R"("target": "Arm/Nope")"),
         "prefabs/bad.json: P: ContentProbe.target: no object at path \"Arm/Nope\""},
        {"dangling path in a list", probe(R"("targets": [".", "Leg"])"),
         "prefabs/bad.json: P: ContentProbe.targets[1]: no object at path \"Leg\""},
        {"object without the component", probe(R"("box": "Arm")"),
         "prefabs/bad.json: P: ContentProbe.box: object \"Arm\" has no component"},
        {"missing prefab instance", R"({"name": "P", "children": [{"name": "Arm"}, {"prefab": "ghost", "name": "G"}]})",
         "prefabs/bad.json: P/G: prefab: no prefab named \"ghost\""},
        {"missing prefab reference", probe(R"("prefabRef": {"prefab": "ghost"})"),
         "prefabs/bad.json: P: ContentProbe.prefabRef: no prefab named \"ghost\""},
        {"missing asset", probe(R"("material": "materials/nope")"),
         "prefabs/bad.json: P: ContentProbe.material: no asset named \"materials/nope\""},
        {"asset of the wrong kind", probe(R"("material": "sounds/beep")"),
         "prefabs/bad.json: P: ContentProbe.material: no asset named \"sounds/beep\""},
        {"broken asset", probe(R"("material": "materials/bad")"), "materials/bad.json: Material.colr: unknown field"},
        {"bad layer", R"({"name": "P", "children": [{"name": "Arm", "layer": "ZKT-Nope"}]})",
         "prefabs/bad.json: P/Arm: layer: unknown layer \"ZKT-Nope\""},
        {"unknown object key", R"({"name": "P", "children": [{"name": "Arm", "colour": 1}]})",
         "prefabs/bad.json: P/Arm: colour: unknown key"},
        {"unknown instance key", R"({"name": "P", "children": [{"prefab": "lamp", "tag": "x"}]})",
         "prefabs/bad.json: P/Lamp: tag: unknown key for a prefab instance"},
        {"child without a name", R"({"name": "P", "children": [{"name": "Arm"}, {"tag": "x"}]})",
         "prefabs/bad.json: P/children[1]: name: an object needs a name"},
        {"override of a missing component", R"({"name": "P", "children": [{"prefab": "lamp", "fields": {"BoxCollider": {}}}]})",
         "prefabs/bad.json: P/Lamp: fields.BoxCollider: prefab \"lamp\" has no BoxCollider on its root"},
        {"unknown field in an override", R"({"name": "P", "children": [{"prefab": "lamp", "name": "L2", "fields": {"ContentProbe": {"nope": 1}}}]})",
         "prefabs/bad.json: P/L2: ContentProbe.nope: unknown field"},
        {"error inside a used prefab names that file", R"({"name": "P", "children": [{"prefab": "broken"}]})",
         "prefabs/broken.json: Broken/In: SphereCollider.radius: expected a number, got \"big\""},
        {"prefab that contains itself", R"({"name": "P", "children": [{"prefab": "loop_a"}]})",
         "prefabs/loop_b.json: B/children[0]: prefab: prefab \"loop_a\" contains itself (bad -> loop_a -> loop_b -> loop_a)"},
        {"syntax error", "{\n  \"name\": \"P\",\n  \"tag\": tru\n}", "prefabs/bad.json:3:13: syntax error"},
        {"syntax error at a list", "{\"name\": \"P\",\n \"position\": [1 2, 3]}", "prefabs/bad.json:2:17: syntax error"},
    };
    // Each row overwrites the same file. Clear at the end drops what the row did load, such as the
    // lamp prefab, so rows do not depend on their order.
    for (const Row& r : rows) {
        Write("prefabs/bad.json", r.body);
        std::string msg = ErrorOf("bad");
        EXPECT_NE(msg.find(r.expected), std::string::npos) << r.what << "\n  got: " << msg;
        Content::Clear();
    }
}

TEST_F(ContentTest, AFailedLoadLeavesNothingCachedOrBehind) {
    Write("prefabs/p.json", R"({"name": "P", "components": [{"type": "ContentProbe", "target": "Nope"}]})");
    EXPECT_NE(ErrorOf("p").find("no object at path"), std::string::npos);
    EXPECT_NE(ErrorOf("p").find("no object at path"), std::string::npos);   // not cached as good

    Write("prefabs/p.json", R"({"name": "P", "components": [{"type": "ContentProbe", "target": "."}]})");
    // There is no Clear between the failed loads and this one: the corrected file is picked up
    // because a failure leaves no entry in the cache.
    GameObject* p = Content::LoadPrefab("p");
    EXPECT_EQ(Probe(p)->target.get(), p);
    // Templates are kept outside the world, so neither the failed loads nor the good one added a
    // root to it.
    EXPECT_TRUE(eng::World::Get().roots().empty());

    EXPECT_EQ(ErrorOf("missing"), "prefabs/missing.json: no prefab named \"missing\" (the file does not exist)");
    // A name that climbs out of the content folder gets the same answer as a prefab that does not
    // exist.
    EXPECT_NE(ErrorOf("../escape").find("no prefab named"), std::string::npos);
}

TEST_F(ContentTest, AssetsLoadOnceAndKeepTheirRawParams) {
    Write("materials/road_water.json", R"({"color": [0, 0.4, 1, 1]})");
    // Loading stores the params as they are and does not run the recipe, so keys and shapes that a
    // tone would refuse are accepted here.
    Write("sounds/beep.json", R"({"length": 0.3, "recipe": "tone", "params": {"freq": [440, 880], "shape": "sine"}})");
    Write("prefabs/speaker.json", R"({"name": "Speaker", "components": [
        {"type": "AudioSource", "clip": "sounds/beep", "volume": 0.5},
        {"type": "MeshRenderer", "mesh": "sphere", "material": "materials/road_water"}]})");

    auto* m = Content::LoadAsset<eng::Material>("materials/road_water");
    EXPECT_FLOAT_EQ(m->color.y, 0.4f);
    EXPECT_TRUE(m->lit);   // not given: the construction default
    // The same pointer, not an equal copy: objects that name this material share one instance, so
    // a change to it reaches them all.
    EXPECT_EQ(Content::LoadAsset<eng::Material>("materials/road_water"), m);

    auto* clip = Content::LoadAsset<eng::AudioClip>("sounds/beep");
    EXPECT_FLOAT_EQ(clip->length, 0.3f);
    EXPECT_EQ(clip->recipe, "tone");
    EXPECT_EQ(clip->params, eng::Json::parse(R"({"freq": [440, 880], "shape": "sine"})"));

    GameObject* speaker = Content::LoadPrefab("speaker");
    EXPECT_EQ(speaker->GetComponent<eng::AudioSource>()->clip.get(), clip);
    EXPECT_EQ(speaker->GetComponent<eng::MeshRenderer>()->material.get(), m);

    // Takes a callable so that loads of different asset types can share the one catch. The
    // messages are compared whole, including the file name at the front.
    auto messageOf = [](auto load) {
        try {
            load();
        } catch (const eng::ContentError& e) {
            return std::string(e.what());
        }
        return std::string("(no error)");
    };
    EXPECT_EQ(messageOf([] { Content::LoadAsset<eng::Material>("materials/none"); }),
              "materials/none.json: no Material named \"materials/none\" (the file does not exist)");
    // The file exists, but the folder in the name decides the kind of asset, so the request is
    // refused with a hint about the right folder.
    EXPECT_EQ(messageOf([] { Content::LoadAsset<eng::Material>("sounds/beep"); }),
              "sounds/beep: a Material is named \"materials/<name>\"");
    Write("sounds/noisy.json", R"({"recipe": "noise", "params": 3})");
    EXPECT_EQ(messageOf([] { Content::LoadAsset<eng::AudioClip>("sounds/noisy"); }),
              "sounds/noisy.json: AudioClip.params: expected an object, got 3");

    // Clearing lets go of the assets: references to them read empty.
    eng::Ref<eng::Material> ref(m);
    Content::Clear();
    EXPECT_FALSE(ref);
}

TEST_F(ContentTest, ExpandersTurnCompactFilesIntoPrefabs) {
    // "rows": N becomes N children named Row<i>.
    Content::RegisterExpander("rowsets", [](const eng::Json& compact, const std::string& name) {
        if (!compact.contains("rows")) throw eng::ContentError(name + ".json: rows: missing");
        eng::Json children = eng::Json::array();
        // For the file whose rows is "x", get<int> throws the JSON library's own exception. The
        // last check of this test expects even that to arrive as a ContentError that starts with
        // the file name.
        for (int i = 0; i < compact["rows"].get<int>(); ++i)
            children.push_back({{"name", "Row" + std::to_string(i)},
                                {"components", eng::Json::array({eng::Json{{"type", compact.value("kind", "BoxCollider")}}})}});
        return eng::Json{{"name", "Set"}, {"children", children}};
    });
    Write("rowsets/three.json", R"({"rows": 3})");
    Write("rowsets/empty.json", R"({})");
    Write("rowsets/wrong.json", R"({"rows": 1, "kind": "Nope"})");
    Write("rowsets/sloppy.json", R"({"rows": "x"})");

    // The first folder of the name selects the expander, and the file is read from rowsets/
    // instead of prefabs/.
    GameObject* set = Content::LoadPrefab("rowsets/three");
    EXPECT_EQ(set->name, "Set");
    ASSERT_EQ(set->childCount(), 3);
    EXPECT_NE(set->Find("Row2")->GetComponent<eng::BoxCollider>(), nullptr);
    // The expanded result is cached under the compact name, like any other prefab.
    EXPECT_EQ(Content::LoadPrefab("rowsets/three"), set);

    EXPECT_EQ(ErrorOf("rowsets/empty"), "rowsets/empty.json: rows: missing");
    // Problems in the expanded tree still name the compact file.
    EXPECT_EQ(ErrorOf("rowsets/wrong"), "rowsets/wrong.json: Set/Row0: components[0]: unknown component type \"Nope\"");
    EXPECT_EQ(ErrorOf("rowsets/sloppy").rfind("rowsets/sloppy.json: ", 0), 0u) << ErrorOf("rowsets/sloppy");
}

TEST_F(ContentTest, SceneRootsWakeUpCompleteUnderTheirOwnNames) {
    Write("prefabs/rig.json", R"({"name": "Rig", "components": [{"type": "ContentProbe", "target": "Arm"}],
        "children": [{"name": "Arm"}]})");
    Write("scenes/Main.json", R"({"objects": [
        {"name": "Camera", "position": [0, 3, -6], "components": [{"type": "ContentProbe", "target": "Lens"}],
         "children": [{"name": "Lens"}]},
        {"prefab": "rig", "name": "Hero", "fields": {"ContentProbe": {"count": 3}}},
        {"prefab": "rig"},
        {"name": "Sleeping", "active": false, "components": [{"type": "ContentProbe"}]}
    ]})");

    eng::World& w = eng::World::Get();
    // Connects the world's scene loading to the files: after this, "Main" stands for
    // scenes/Main.json.
    Content::InstallSceneLoader(w);
    w.LoadSceneNow("Main");
    // Inactive roots count too: Camera, Hero, Rig and Sleeping.
    ASSERT_EQ(w.roots().size(), 4u);
    GameObject* camera = w.Find("Camera");
    GameObject* hero = w.Find("Hero");
    GameObject* rig = w.Find("Rig");
    ASSERT_TRUE(camera && hero && rig);
    EXPECT_FLOAT_EQ(camera->localPosition.y, 3);
    EXPECT_EQ(Probe(camera)->target.get(), w.Find("Camera/Lens"));
    EXPECT_EQ(Probe(hero)->target.get(), w.Find("Hero/Arm"));
    EXPECT_EQ(Probe(hero)->count, 3);
    EXPECT_TRUE(Probe(hero)->sawTargetInAwake);
    // The name given in the scene is set before Awake runs; otherwise the probe would have
    // recorded "Rig".
    EXPECT_EQ(Probe(hero)->rootNameInAwake, "Hero");
    EXPECT_TRUE(camera->activeInHierarchy());
    EXPECT_FALSE(w.Find("Sleeping")->activeSelf());
    EXPECT_EQ(ContentProbe::awakeCount, 3);   // the inactive root waits

    // Loading again replaces the scene.
    w.LoadSceneNow("Main");
    // Still four and not eight, because the old roots are gone once the second load is done.
    EXPECT_EQ(w.roots().size(), 4u);
}

TEST_F(ContentTest, ABrokenSceneAddsNothing) {
    Write("scenes/Bad.json", R"({"objects": [
        {"name": "Fine", "components": [{"type": "ContentProbe"}]},
        {"name": "Broken", "components": [{"type": "ContentProbe", "target": "Gone"}]}]})");
    eng::World& w = eng::World::Get();
    std::string error;
    // The first object is valid, yet the world stays empty and nothing wakes: a scene has to be
    // built whole before any of it is added.
    EXPECT_FALSE(Content::TryLoadScene(w, "Bad", &error));
    EXPECT_EQ(error, "scenes/Bad.json: Broken: ContentProbe.target: no object at path \"Gone\"");
    EXPECT_TRUE(w.roots().empty());
    EXPECT_EQ(ContentProbe::awakeCount, 0);

    EXPECT_FALSE(Content::TryLoadScene(w, "Nowhere", &error));
    EXPECT_EQ(error, "scenes/Nowhere.json: no such scene");

    // Through the world's loader the failure reaches the caller.
    Content::InstallSceneLoader(w);
    // TryLoadScene reports a failure by its return value and a message, while a load through the
    // world throws, so a caller there can't overlook it.
    EXPECT_THROW(w.LoadSceneNow("Bad"), eng::ContentError);
}

TEST_F(ContentTest, CheckAllReportsEveryBrokenFileOnce) {
    Write("prefabs/good.json", R"({"name": "Good", "components": [{"type": "BoxCollider"}]})");
    Write("prefabs/bad_field.json", R"({"name": "BadField", "components": [{"type": "BoxCollider", "sise": [1, 1, 1]}]})");
    // Both users fail only because of bad_field, so the expected list has the error once, under
    // the file that has to change.
    Write("prefabs/uses_bad_1.json", R"({"name": "U1", "children": [{"prefab": "bad_field"}]})");
    Write("prefabs/uses_bad_2.json", R"({"name": "U2", "children": [{"prefab": "bad_field"}]})");
    Write("materials/ok.json", R"({"color": [1, 1, 1, 1]})");
    Write("sounds/bad.json", R"({"length": "long"})");
    Write("scenes/Main.json", R"({"objects": [{"prefab": "good"}, {"prefab": "gone"}]})");
    // Passes with a key the loader has never heard of: config files only have to be valid JSON
    // here.
    Write("config/ads.json", R"({"anything": ["the owner checks it"]})");
    Write("text/en.json", "{\"a\": 1,, }");
    Write("misc/thing.json", "{}");
    Write("prefabs/notes.txt", "hello");
    Write(".git/ignored.txt", "ignored");   // dot folders are not content

    size_t files = 0;
    std::vector<std::string> errors = Content::CheckAll(dir_.string(), &files);
    // In order of path, which the comparison by index needs. In text/en.json the second comma is
    // the ninth character, hence 1:9.
    const std::vector<std::string> expected = {
        "misc/thing.json: unknown content file (expected under prefabs/, scenes/, config/, text/, anim/clips/, "
        "anim/controllers/, icons/, materials/, sounds/",
        "prefabs/bad_field.json: BadField: BoxCollider.sise: unknown field",
        "prefabs/notes.txt: not a content file (content files are .json)",
        "scenes/Main.json: objects[1]: prefab: no prefab named \"gone\"",
        "sounds/bad.json: AudioClip.length: expected a number, got \"long\"",
        "text/en.json:1:9: syntax error",
    };
    // Stops the test on a different count, so the loop below can't read past the end of errors.
    ASSERT_EQ(errors.size(), expected.size()) << testing::PrintToString(errors);
    // Compares only the start of each message, as some go on after the part given here.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(errors[i].rfind(expected[i], 0), 0u) << "expected: " << expected[i] << "\n  got: " << errors[i];
    // Seven files from prefabs to sounds, then the scene, the config, the text and the misc file
    // make eleven with notes.txt counted among the prefabs. The file in .git is left out.
    EXPECT_EQ(files, 11u);
    EXPECT_EQ(Content::Root(), dir_.string());   // the previous root is back
    EXPECT_EQ(ContentProbe::awakeCount, 0);
    EXPECT_TRUE(eng::World::Get().roots().empty());   // scenes were only built, never started
}

TEST_F(ContentTest, CheckAllOfGoodContentIsEmpty) {
    Write("prefabs/good.json", R"({"name": "Good", "components": [{"type": "ContentProbe", "target": "."}]})");
    Write("scenes/Main.json", R"({"objects": [{"prefab": "good"}]})");
    // Valid for this check although the params are empty: it reads the fields of a clip but does
    // not synthesise it.
    Write("sounds/beep.json", R"({"length": 0.2, "recipe": "tone", "params": {}})");
    size_t files = 0;
    EXPECT_TRUE(Content::CheckAll(dir_.string(), &files).empty());
    EXPECT_EQ(files, 3u);
    // A folder that does not exist counts as one error, so a mistyped path can't pass for good
    // content. The file count is optional.
    EXPECT_EQ(Content::CheckAll((dir_ / "nope").string()).size(), 1u);
}

}  // namespace
