#pragma once

#include <string>
#include <vector>

namespace quorvale::testing {

struct HostRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs the built quorvale-pluginhost with the arguments and standard input given; `environment`
// adds NAME=value settings to the test's own environment.
HostRun runHost(const std::vector<std::string>& args, const std::string& input = "",
                const std::vector<std::string>& environment = {});

// Full path of a fixture plug-in built for the tests, for example "gain.clap".
std::string fixturePath(const std::string& name);

// The text with every "$P" replaced by the path.
std::string withPath(std::string text, const std::string& path);

// The record `probe` prints for a bundle it could not use, with "$P" standing for the path.
std::string unusableProbeRecord(const char* format, const std::string& error);

// Probes the bundle and expects exit code 0, nothing on standard error and exactly the record
// ("$P" standing for the path) on one line.
void expectProbeRecord(const std::string& path, const std::string& record);

// A fresh empty folder for one test.
std::string makeTempDir();

// A fresh empty folder, removed with everything in it when the test is done.
class TempDir {
public:
    TempDir()
        : path_(makeTempDir()) {}
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

} // namespace quorvale::testing
