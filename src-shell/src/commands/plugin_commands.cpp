/*
 * Runs the plugin host for two commands. plugin_scan turns the roots argument into host arguments
 * and replies with the host's standard output as a JSON text after checking it is UTF-8.
 * plugin_render stages the raw audio in a private scratch directory, sends the decoded
 * x-render-job header on the host's standard input, and replies with the bytes the host left in
 * the output file. Both run the host in its own process group under a time limit and turn its exit
 * code and standard error into one sentence.
 */
#include "plugin_commands.h"

#include "header_value.h"
#include "native/process.h"
#include "native/utf8.h"

#include <atomic>
#include <cerrno>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace quorvale::commands {
namespace fs = std::filesystem;
namespace {

// Every render gets a directory of its own, even when several run at once.
std::atomic<unsigned long> render_counter{0};

// The plugin host leads a process group of its own, so that stopping it also stops the probe or
// render-worker children it started.
ChildCommand plugin_host_command(const fs::path& host, std::vector<std::string> arguments) {
    return {.executable = host.string(),
            .arguments = std::move(arguments),
            .group = ProcessGroup::own,
            .pollInterval = std::chrono::milliseconds(10)};
}

std::string trimmed_text(std::string_view bytes) {
    return std::string(trimWhitespace(utf8Lossy(bytes)));
}

// The directory is created exclusively and private to the user: a name in the shared temporary
// folder that already exists (left by an earlier shell, or placed there by someone else) is
// never reused; the next counter value is tried instead.
Result<fs::path> create_scratch_directory() {
    // An error from temp_directory_path skips the create step and falls straight to the failure
    // below.
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) {
        fs::create_directories(temporary, error);
    }
    if (error) {
        return Error{"cannot open a scratch directory: " + error.message()};
    }
    constexpr int attempts = 100;
    int last_error = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // The process id keeps different shells apart and the atomic counter keeps concurrent
        // renders in one shell apart; each attempt takes a fresh counter value.
        const fs::path directory = temporary / ("quorvale-render-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(render_counter++));
        // mkdir fails with EEXIST instead of reusing an entry, and 0700 keeps the directory
        // private to the user.
        if (::mkdir(directory.c_str(), 0700) == 0) {
            return directory;
        }
        last_error = errno;
        // Only a name collision is retried, up to 100 times; any other error ends the loop at
        // once.
        if (last_error != EEXIST) {
            break;
        }
    }
    return Error{"cannot open a scratch directory: " + std::generic_category().message(last_error)};
}

// Removes the scratch directory however the render ended.
struct ScratchDirectory {
    fs::path path;
    // Errors are ignored because the destructor cannot report them, and a directory left behind is
    // never reused.
    ~ScratchDirectory() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
};

std::optional<std::string> write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file) {
        file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        file.close();
    }
    if (!file) {
        // EIO stands in when the stream failed without setting errno, so the message is never
        // about success.
        return std::generic_category().message(errno ? errno : EIO);
    }
    return std::nullopt;
}

Result<std::string> read_file(const fs::path& path) {
    std::error_code error;
    // The size is taken first and exactly that many bytes are read; a file that cannot be read in
    // full is a failure.
    const auto size = fs::file_size(path, error);
    if (error) {
        return Error{error.message()};
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes(size, '\0');
    if (!file || !file.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return Error{std::generic_category().message(errno ? errno : EIO)};
    }
    return bytes;
}

Result<std::vector<std::string>> read_roots(const Request& request) {
    const nlohmann::json* arguments = request.arguments();
    const Error invalid{"invalid arguments for plugin_scan: roots must be a list of texts"};
    if (arguments == nullptr || !arguments->is_object() || !arguments->contains("roots") ||
        !(*arguments)["roots"].is_array()) {
        return invalid;
    }
    std::vector<std::string> roots;
    // An empty list passes, so the host is run with "scan" alone.
    for (const auto& root : (*arguments)["roots"]) {
        if (!root.is_string()) {
            return invalid;
        }
        roots.push_back(root.get<std::string>());
    }
    return roots;
}

} // namespace

Result<Reply> plugin_scan(const Request& request, const HostLocator& locate_host,
                          std::chrono::seconds limit) {
    auto roots = read_roots(request);
    if (!roots.ok()) {
        return fail(roots.error());
    }
    auto host = locate_host();
    if (!host.ok()) {
        return fail(host.error());
    }
    std::vector<std::string> arguments{"scan"};
    arguments.insert(arguments.end(), roots.value().begin(), roots.value().end());
    auto result = finishedOrMessage(
        runChild(plugin_host_command(host.value(), std::move(arguments)), std::nullopt, limit));
    if (!result.ok()) {
        return fail(result.error());
    }
    const ChildFinished& finished = result.value();
    if (finished.exitCode != 0) {
        return Error{"the plugin scan failed: " + trimmed_text(finished.err)};
    }
    if (auto invalid = describeInvalidUtf8(finished.out)) {
        return Error{"the plugin scan returned invalid UTF-8: " + *invalid};
    }
    return Reply{nlohmann::json(finished.out)};
}

Result<std::string> read_render_job(bool has_raw_body, std::size_t body_bytes,
                                    const std::string* job_header) {
    // Checked in order: raw body, size, then header; an empty decoded header is still accepted.
    if (!has_raw_body) {
        return Error{"plugin_render expects raw audio bytes"};
    }
    if (body_bytes > max_render_body_bytes) {
        return Error{"that render is too large to process in one job"};
    }
    const auto decoded = job_header ? decode_header_value(*job_header) : std::nullopt;
    if (!decoded) {
        return Error{"plugin_render needs an x-render-job header"};
    }
    return *decoded;
}

Result<Reply> plugin_render(const Request& request, const HostLocator& locate_host,
                            std::chrono::seconds limit) {
    const RawBytes* body = request.raw();
    auto job = read_render_job(body != nullptr, body ? body->bytes.size() : 0,
                               request.header("x-render-job"));
    if (!job.ok()) {
        return fail(job.error());
    }
    auto host = locate_host();
    if (!host.ok()) {
        return fail(host.error());
    }
    auto directory = create_scratch_directory();
    if (!directory.ok()) {
        return fail(directory.error());
    }
    // Built only after the directory exists, so every later return, and any exception, removes it.
    const ScratchDirectory scratch{directory.value()};
    const fs::path input_file = scratch.path / "in.raw";
    const fs::path output_file = scratch.path / "out.raw";
    // body is non-null here because read_render_job already refused a request without raw bytes.
    if (auto error = write_file(input_file, body->bytes)) {
        return Error{"cannot stage the audio for rendering: " + *error};
    }

    auto result = finishedOrMessage(
        runChild(plugin_host_command(host.value(), {"render", "--input-file", input_file.string(),
                                                    "--output-file", output_file.string()}),
                 std::move(job).value(), limit));
    if (!result.ok()) {
        return fail(result.error());
    }
    const ChildFinished& finished = result.value();
    // A host that failed says why on standard error; that explains more than the broken pipe
    // its early exit caused.
    std::string reason = trimmed_text(finished.err);
    // A nonzero exit with text on standard error reports that text unchanged; standard error is
    // ignored when the host exits with 0.
    if (finished.exitCode != 0 && !reason.empty()) {
        return Error{std::move(reason)};
    }
    // Even with exit code 0, a failed write of the job is a failure.
    if (finished.inputError) {
        return Error{"could not send the render job: " + *finished.inputError};
    }
    if (finished.exitCode != 0) {
        return Error{"the plugin crashed while rendering"};
    }
    auto output = read_file(output_file);
    if (!output.ok()) {
        return Error{"the render produced no audio: " + output.error()};
    }
    return Reply{RawBytes{std::move(output).value()}};
}

} // namespace quorvale::commands
