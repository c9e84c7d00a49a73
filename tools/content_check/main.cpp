// Checks every file under a content folder the way the game loads it and
// lists each problem on its own line. Exit code 1 when there is any.
#include <iostream>
#include <string>

#include "engine/core/Content.h"
#include "game/world/PieceFormat.h"

int main(int argc, char** argv) {
    if (argc > 2 || (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h"))) {
        std::cerr << "usage: content_check [CONTENT_DIR]\n";
        return argc > 2 ? 2 : 0;
    }
    const std::string dir = argc == 2 ? argv[1] : QUORVEX_CONTENT_DIR;
    RegisterPieceFormat();
    size_t files = 0;
    const std::vector<std::string> errors = eng::Content::CheckAll(dir, &files);
    for (std::string e : errors) {
        for (char& c : e)
            if (c == '\n' || c == '\r') c = ' ';   // one problem, one line
        std::cerr << e << "\n";
    }
    if (!errors.empty()) return 1;
    std::cout << "content ok: " << files << " files\n";
    return 0;
}
