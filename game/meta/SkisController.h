#pragma once
// A hoverboard's shop descriptor, on each hoverboard model template: its
// code (the selection key), price and name note.
#include <string>

#include "engine/core/Reflect.h"
#include "engine/ui/Icon.h"

class SkisController : public eng::Component {
public:
    std::string idSkis = "001";
    float costSkis = 10000;
    int noteSkis = 0;
    eng::Ref<eng::ui::Icon> iconSale;
};
