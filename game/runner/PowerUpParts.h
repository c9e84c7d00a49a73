#pragma once
// The parts of the power-ups that live on models: where a power-up model
// sits on each character (ItemAddHero), the coin attractors worn by the
// hero (MagnetController) and the coin flying to one (MoveToMagnet), and the
// hoverboard's looks (sparks, the board shown on the back, the mesh of the
// chosen board).
#include <string>
#include <vector>

#include "engine/core/Reflect.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

// One character's attachment of a power-up model.
struct SetupItemBody {
    std::string codeBody;      // the character's body code (HeroController.codeBody)
    std::string nameBoneAdd;   // the bone object the model goes under
    eng::Vec3 localPoint{};
    eng::Vec3 localAngle{};    // degrees
    eng::Vec3 localScale{1, 1, 1};
};
ENG_STRUCT(SetupItemBody)

class ItemAddHero : public eng::Component {
public:
    std::vector<SetupItemBody> setupItem;
    // The row for a body code, or nullptr.
    const SetupItemBody* RowFor(const std::string& codeBody) const;
};

enum class TypeMagnet { magnet, sneaker, hoverboard };
ENG_ENUM(TypeMagnet, "magnet", "sneaker", "hoverboard")

class MagnetController : public eng::Component {
public:
    float radiusMagnet = 10;
    float speedMove = 0.1f;
    float radiusEnd = 0.1f;
    TypeMagnet typeMagnet = TypeMagnet::magnet;
    float oldTime = 0;

    // Whether this attractor pulls the coin object `coin` now (the rules of
    // the three kinds); `hero` is the character wearing it.
    bool Pulls(eng::GameObject* coin, eng::GameObject* hero) const;
    void FixedUpdate() override;

    static constexpr float kStepSeconds = 0.1f;   // attractors look around at most this often
    static constexpr float kBehindWidth = 0.5f;   // sneaker and board pulls: this near the hero in x

private:
    std::vector<eng::Collider*> found_;
};

class MoveToMagnet : public eng::Component {
public:
    eng::Ref<eng::GameObject> myMagnet;
    float speedMove = 0.1f;
    float radiusEnd = 0.1f;
    eng::Ref<eng::GameObject> oldParent;

    // Attaches a flight to `coin` towards `target`, detaching it from its
    // group and switching its collider off.
    static MoveToMagnet* Attach(eng::GameObject* coin, eng::GameObject* target, float speed, float radius);
    void FixedUpdate() override;

private:
    void GiveUp();
};

class PlaySparksSkis : public eng::Component {
public:
    eng::Ref<eng::ParticleSystem> parLeft;
    eng::Ref<eng::ParticleSystem> parRight;
    void PlayParticle(bool leftSide);
};

// On a character: the board carried on its back shows while the player
// has boards left and none is ridden.
class CheckUseSkis : public eng::Component {
public:
    eng::Ref<eng::GameObject> boneControllSkis;
    eng::Ref<eng::GameObject> meshShowSkis;
    void FixedUpdate() override;
};

struct SetupMeshHoverboard {
    std::string id;
    std::string mesh;
    eng::Ref<eng::Material> material;
};
ENG_STRUCT(SetupMeshHoverboard)

class ChangeMeshHoverboard : public eng::Component {
public:
    std::vector<SetupMeshHoverboard> listHoverboard;
    void OnEnable() override;
};

class AddChangeMesh : public eng::Component {
public:
    eng::Ref<eng::GameObject> objectCheck;
    void OnEnable() override;

private:
    bool done_ = false;
};
