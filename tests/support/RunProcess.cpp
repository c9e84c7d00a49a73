/*
 * Runs a program to its end with its three standard streams tied to files in a temp folder, then
 * reads the output files back and picks out the JSON lines. With files instead of pipes the parent
 * can wait first and read afterwards, since a child that prints a lot cannot block on a full pipe.
 * The wait has no time limit.
 */
#include "support/RunProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {

std::string TempDir(const std::string& tag) {
    // The process id keeps test processes running side by side apart, the counter the calls within
    // one process.
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::temp_directory_path() /
               ("quorvex-" + tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

static std::string Slurp(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

ProcessResult Run(const std::vector<std::string>& args, const std::string& input, const std::vector<std::string>& env) {
    ProcessResult r;
    std::string dir = TempDir("proc");
    std::string inPath = dir + "/in", outPath = dir + "/out", errPath = dir + "/err";
    {
        // The inner scope closes the stream, so the whole input is on disk before the child opens
        // it.
        std::ofstream in(inPath);
        in << input;
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        int fin = ::open(inPath.c_str(), O_RDONLY);
        int fout = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int ferr = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fin, 0);
        ::dup2(fout, 1);
        ::dup2(ferr, 2);
        for (const auto& e : env) ::putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by a signal gives 128 plus its number, so SIGSEGV (11) reads as 139. A failed
    // execv gives 127.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.out = Slurp(outPath);
    r.err = Slurp(errPath);
    std::istringstream lines(r.out);
    std::string line;
    while (std::getline(lines, line)) {
        // The last argument turns a parse error into a discarded value instead of an exception, so
        // plain log lines are passed over.
        auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_discarded() && j.is_object()) r.json.push_back(std::move(j));
    }
    std::filesystem::remove_all(dir);
    return r;
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    EXPECT_TRUE(f) << "cannot read " << path;
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

bool NoGl(const ProcessResult& r) {
    if (r.exitCode == 0) return false;
    for (const char* m : {"quorvex: no display available (", "quorvex: cannot open the game window (",
                          "quorvex: cannot create an OpenGL 3.3 core context ("})
        if (r.err.find(m) != std::string::npos) return true;
    return false;
}

}  // namespace testsupport
