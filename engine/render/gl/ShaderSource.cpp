/*
 * Builds one GLSL text out of a shader file and its includes, and turns source numbers in the
 * driver's log back into file names. LoadShaderSource reads the main file and Expand copies it
 * line by line, calling itself for each new include. The files list ties the two halves together:
 * it stops a second inclusion, and a file's index in it is the source number that
 * DescribeShaderLog looks up later.
 */
#include "engine/render/gl/ShaderSource.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

namespace eng::gl {

namespace {

// Binary mode keeps the bytes as they are, so Expand has to strip the '\r' of CRLF files itself.
// An empty file succeeds with empty text.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// `line` holds `#include "name"`: the name, or false when the line is some
// other directive. `malformed` is set for an #include without a quoted name.
bool ParseInclude(const std::string& line, std::string& name, bool& malformed) {
    size_t i = line.find_first_not_of(" \t");
    if (i == std::string::npos || line[i] != '#') return false;
    i = line.find_first_not_of(" \t", i + 1);
    if (i == std::string::npos || line.compare(i, 7, "include") != 0) return false;
    i += 7;
    size_t open = line.find_first_not_of(" \t", i);
    size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
    // The name needs an opening quote first, a closing quote later and something in between, so ""
    // is malformed. Text after the closing quote is ignored.
    malformed = open == std::string::npos || line[open] != '"' || close == std::string::npos || close == open + 1;
    if (!malformed) name = line.substr(open + 1, close - open - 1);
    return true;
}

bool Expand(const std::string& dir, const std::string& name, int sourceNumber, const std::string& text,
            ShaderSource& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    out.text += "#line 1 " + std::to_string(sourceNumber) + "\n";
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string include;
        bool malformed = false;
        if (!ParseInclude(line, include, malformed)) {
            out.text += line;
            out.text += '\n';
            continue;
        }
        const std::string where = name + ":" + std::to_string(lineNo) + ": ";
        if (malformed) {
            error = where + "expected #include \"name.glsl\"";
            return false;
        }
        if (std::find(out.files.begin(), out.files.end(), include) == out.files.end()) {
            std::string included;
            if (!ReadFile(dir + "/" + include, included)) {
                error = where + "cannot read included \"" + include + "\" (" + dir + "/" + include + ")";
                return false;
            }
            int number = static_cast<int>(out.files.size());
            // Listed before the recursion, so a file that includes itself, directly or through
            // others, is found in the list and skipped instead of recursing forever.
            out.files.push_back(include);
            if (!Expand(dir, include, number, included, out, error)) return false;
        }
        // Back in this file, on the line after the #include.
        out.text += "#line " + std::to_string(lineNo + 1) + " " + std::to_string(sourceNumber) + "\n";
    }
    return true;
}

}  // namespace

bool LoadShaderSource(const std::string& dir, const std::string& name, ShaderSource& out, std::string& error) {
    // Starts empty because source numbers are positions in out.files and the shader itself must be
    // 0. After a failure, out can hold a partly expanded text.
    out = {};
    std::string text;
    if (!ReadFile(dir + "/" + name, text)) {
        error = name + ": cannot read " + dir + "/" + name;
        return false;
    }
    out.files.push_back(name);
    return Expand(dir, name, 0, text, out, error);
}

const char* ShaderPrelude() {
#ifdef QUORVEX_GLES
    return "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
    return "#version 330 core\n";
#endif
}

std::string DescribeShaderLog(const std::string& log, const std::vector<std::string>& files) {
    std::istringstream in(log);
    std::string line, out;
    while (std::getline(in, line)) {
        size_t digits = 0;
        while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
        // Fewer than six digits keeps the number small enough for stoul. "0(12) : error" becomes
        // the first file's name plus "(12) : error"; a number beyond the list leaves the line as
        // it was.
        if (digits > 0 && digits < 6 && digits < line.size() && (line[digits] == ':' || line[digits] == '(')) {
            size_t n = std::stoul(line.substr(0, digits));
            if (n < files.size()) line = files[n] + line.substr(digits);
        }
        out += line;
        out += '\n';
    }
    return out;
}

}  // namespace eng::gl
