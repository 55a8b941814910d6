/*
 * Helpers that run the built plug-in host as a child through the shell and collect what it left
 * behind. runHost writes standard input into a temporary folder and builds one env command line
 * with every piece single-quoted. It redirects the three streams to files there, reads them back,
 * and removes the folder. The probe helpers compare the host's output with a record in which "$P"
 * is replaced by the bundle path.
 */
#include "host_process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>

namespace quorvale::testing {

namespace {

// Single quotes keep everything literal in the shell. An embedded quote becomes '\'' (close,
// escaped quote, reopen), so it's turns into 'it'\''s'.
std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempDir::~TempDir() {
    std::filesystem::remove_all(path_);
}

std::string makeTempDir() {
    std::string pattern = "/tmp/quorvale-test-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

HostRun runHost(const std::vector<std::string>& args, const std::string& input,
                const std::vector<std::string>& environment) {
    const std::string dir = makeTempDir();
    writeFile(dir + "/in", input);
    std::string command = "env";
    for (const auto& setting : environment)
        command += " " + shellQuote(setting);
    command += " " + shellQuote(QUORVALE_PLUGINHOST);
    for (const auto& arg : args)
        command += " " + shellQuote(arg);
    command += " <" + shellQuote(dir + "/in") + " >" + shellQuote(dir + "/out") + " 2>" +
               shellQuote(dir + "/err");
    const int status = std::system(command.c_str());
    HostRun run;
    // A child killed by a signal has no exit status and is reported as -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = readFile(dir + "/out");
    run.err = readFile(dir + "/err");
    std::system(("rm -rf " + shellQuote(dir)).c_str());
    return run;
}

std::string withPath(std::string text, const std::string& path) {
    // The search resumes after the inserted path, so a path that itself contains "$P" is not
    // replaced again.
    for (auto at = text.find("$P"); at != std::string::npos; at = text.find("$P", at + path.size()))
        text.replace(at, 2, path);
    return text;
}

std::string unusableProbeRecord(const char* format, const std::string& error) {
    return R"({"path":"$P","format":")" + std::string(format) + R"(","ok":false,"error":")" +
           error + R"(","crashed":false,"plugins":[]})";
}

void expectProbeRecord(const std::string& path, const std::string& record) {
    const auto run = runHost({"probe", path});
    EXPECT_EQ(run.exitCode, 0) << path;
    EXPECT_EQ(run.err, "") << path;
    EXPECT_EQ(run.out, withPath(record, path) + "\n") << path;
}

std::string fixturePath(const std::string& name) {
    return std::string(QUORVALE_TEST_PLUGINS) + "/" + name;
}

} // namespace quorvale::testing
