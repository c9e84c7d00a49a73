#include "game/services/AllLanguages.h"

int AllLanguages::IndexOfShort(const std::string& code) {
    for (size_t i = 0; i < listLangShort.size(); ++i)
        if (listLangShort[i] == code) return static_cast<int>(i);
    return -1;
}
