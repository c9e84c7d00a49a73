#pragma once
// Shader text as the GL backend compiles it: a file from the shader folder
// with its `#include "name.glsl"` lines replaced by those files (each file
// at most once per shader), `#line` marks so the driver's messages point
// into the right file, and the version line put in front by code so that a
// GLES build can use its own.
#include <string>
#include <vector>

namespace eng::gl {

struct ShaderSource {
    std::string text;                 // without the version line
    std::vector<std::string> files;   // source-string numbers of #line: 0 is the shader itself
};

// Reads dir/name and expands its includes (names relative to dir). On a
// missing or malformed include the error names the file and the line.
bool LoadShaderSource(const std::string& dir, const std::string& name, ShaderSource& out, std::string& error);

// "#version 330 core", or "#version 300 es" with default precisions.
const char* ShaderPrelude();

// The driver's log with source numbers at the start of lines ("1:12(3): error")
// replaced by file names ("bend.glsl:12(3): error").
std::string DescribeShaderLog(const std::string& log, const std::vector<std::string>& files);

}  // namespace eng::gl
