/*
 * Parses the options, then runs the game and returns its status; bad options exit with 2, help
 * with 0.
 */
#include <iostream>

#include "app/App.h"

int main(int argc, char** argv) {
    app::Options options;
    std::string error;
    if (!app::ParseOptions(argc, argv, options, error)) {
        std::cerr << "quorvex: " << error << "\n" << app::Usage();
        return 2;
    }
    if (options.help) {
        std::cout << app::Usage();
        return 0;
    }
    app::App game(options);
    return game.Run();
}
