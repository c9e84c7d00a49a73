#pragma once
// The holder of the character and hoverboard templates, in selection order.
// It lives through scene loads and publishes its lists into the store.
#include <vector>

#include "engine/core/Reflect.h"

class ListCharacterUse : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> listHeroUse;
    std::vector<eng::Ref<eng::GameObject>> listSkisUse;

    void Awake() override;
    void Start() override;
};
