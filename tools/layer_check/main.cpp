// Checks the source tree's layering: no cycle among the headers, and no
// include from a folder into one its rule (layers.txt) does not allow.
// Run by the test command:  layer_check SOURCE_DIR RULES_FILE
// Prints one line a problem ("file:line: ...") and exits 1 if there is any.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Include {
    std::string target;   // as written: "engine/core/Log.h"
    int line;
};

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

std::vector<Include> IncludesOf(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<Include> out;
    std::ifstream in(file);
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        std::smatch m;
        if (std::regex_search(text, m, include)) out.push_back({m[1], line});
    }
    return out;
}

bool ReadRules(const fs::path& file, std::map<std::string, std::set<std::string>>& rules, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot read the rules";
        return false;
    }
    std::string text;
    int line = 0;
    while (std::getline(in, text)) {
        ++line;
        if (const size_t hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        const size_t colon = text.find(':');
        if (colon == std::string::npos) {
            error = file.string() + ":" + std::to_string(line) + ": expected \"folder: allowed folders...\"";
            return false;
        }
        std::istringstream name(text.substr(0, colon)), allowed(text.substr(colon + 1));
        std::string folder, dep;
        name >> folder;
        if (rules.count(folder)) {
            error = file.string() + ":" + std::to_string(line) + ": \"" + folder + "\" has a rule already";
            return false;
        }
        auto& set = rules[folder];
        while (allowed >> dep) set.insert(dep);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: layer_check SOURCE_DIR RULES_FILE\n";
        return 2;
    }
    const fs::path root = argv[1];
    std::map<std::string, std::set<std::string>> rules;
    std::string error;
    if (!ReadRules(argv[2], rules, error)) {
        std::cerr << error << "\n";
        return 2;
    }

    // Every source file of ours, by its path from the root.
    std::map<std::string, std::vector<Include>> files;
    for (const char* top : {"engine", "game", "app", "tools"}) {
        if (!fs::exists(root / top)) continue;
        for (const auto& e : fs::recursive_directory_iterator(root / top)) {
            const std::string ext = e.path().extension().string();
            if (!e.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            files[fs::relative(e.path(), root).generic_string()] = IncludesOf(e.path());
        }
    }
    int problems = 0;
    for (const auto& [folder, allowed] : rules) {
        if (!fs::exists(root / folder)) {
            std::cout << "layers.txt: no folder or file \"" << folder << "\"\n";
            ++problems;
        }
        for (const std::string& dep : allowed)
            if (!fs::is_directory(root / dep)) {
                std::cout << "layers.txt: " << folder << ": no folder \"" << dep << "\"\n";
                ++problems;
            }
    }

    // Folder rules: an include of ours must stay in the folder or go to an allowed one.
    for (const auto& [path, includes] : files) {
        const std::string folder = FolderOf(path);
        auto rule = rules.find(folder);
        if (rule == rules.end()) continue;
        // A file may have a rule of its own on top of its folder's (a links file).
        auto own = rules.find(path);
        for (const Include& inc : includes) {
            if (!files.count(inc.target)) continue;   // not ours (a library header)
            const std::string to = FolderOf(inc.target);
            if (to == folder || rule->second.count(to)) continue;
            if (own != rules.end() && own->second.count(to)) continue;
            std::cout << path << ":" << inc.line << ": includes " << inc.target << ", but " << folder
                      << " may not use " << to << "\n";
            ++problems;
        }
    }

    // Header cycles: a depth-first walk over header -> header includes.
    std::map<std::string, int> mark;   // 0 new, 1 on the walk, 2 done
    std::vector<std::string> walk;
    std::set<std::string> reported;
    std::function<void(const std::string&)> visit = [&](const std::string& h) {
        mark[h] = 1;
        walk.push_back(h);
        for (const Include& inc : files[h]) {
            if (!files.count(inc.target) || fs::path(inc.target).extension() != ".h") continue;
            if (mark[inc.target] == 1) {
                auto from = std::find(walk.begin(), walk.end(), inc.target);
                std::string cycle;
                for (auto it = from; it != walk.end(); ++it) cycle += *it + " -> ";
                cycle += inc.target;
                if (reported.insert(inc.target).second) {
                    std::cout << h << ":" << inc.line << ": header cycle: " << cycle << "\n";
                    ++problems;
                }
            } else if (mark[inc.target] == 0) {
                visit(inc.target);
            }
        }
        walk.pop_back();
        mark[h] = 2;
    };
    for (const auto& [path, includes] : files)
        if (fs::path(path).extension() == ".h" && mark[path] == 0) visit(path);

    if (problems) std::cout << problems << " layering problem" << (problems == 1 ? "" : "s") << "\n";
    return problems ? 1 : 0;
}
