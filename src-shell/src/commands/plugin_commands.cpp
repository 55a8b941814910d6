#include "plugin_commands.h"

#include "child_process.h"
#include "header_value.h"
#include "utf8.h"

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

std::string trimmed_text(std::string_view bytes) {
    return std::string(trim_white_space(decode_utf8_lossy(bytes)));
}

// The directory is created exclusively and private to the user: a name in the shared temporary
// folder that already exists (left by an earlier shell, or placed there by someone else) is
// never reused; the next counter value is tried instead.
Outcome<fs::path> create_scratch_directory() {
    std::error_code error;
    const fs::path temporary = fs::temp_directory_path(error);
    if (!error) {
        fs::create_directories(temporary, error);
    }
    if (error) {
        return Failure{"cannot open a scratch directory: " + error.message()};
    }
    constexpr int attempts = 100;
    int last_error = 0;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const fs::path directory = temporary / ("quorvale-render-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(render_counter++));
        if (::mkdir(directory.c_str(), 0700) == 0) {
            return directory;
        }
        last_error = errno;
        if (last_error != EEXIST) {
            break;
        }
    }
    return Failure{"cannot open a scratch directory: " +
                   std::generic_category().message(last_error)};
}

// Removes the scratch directory however the render ended.
struct ScratchDirectory {
    fs::path path;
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
        return std::generic_category().message(errno ? errno : EIO);
    }
    return std::nullopt;
}

Outcome<std::string> read_file(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    if (error) {
        return Failure{error.message()};
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes(size, '\0');
    if (!file || !file.read(bytes.data(), static_cast<std::streamsize>(size))) {
        return Failure{std::generic_category().message(errno ? errno : EIO)};
    }
    return bytes;
}

Outcome<std::vector<std::string>> read_roots(const Request& request) {
    const nlohmann::json* arguments = request.arguments();
    const Failure invalid{"invalid arguments for plugin_scan: roots must be a list of texts"};
    if (arguments == nullptr || !arguments->is_object() || !arguments->contains("roots") ||
        !(*arguments)["roots"].is_array()) {
        return invalid;
    }
    std::vector<std::string> roots;
    for (const auto& root : (*arguments)["roots"]) {
        if (!root.is_string()) {
            return invalid;
        }
        roots.push_back(root.get<std::string>());
    }
    return roots;
}

std::string parser_message(const nlohmann::json::parse_error& error) {
    // The library prefixes its messages with an internal tag such as "[json.exception...] ".
    const std::string_view what = error.what();
    const auto tag_end = what.find("] ");
    return std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2));
}

} // namespace

Outcome<Reply> plugin_scan(const Request& request, const HostLocator& locate_host,
                           std::chrono::seconds limit) {
    auto roots = read_roots(request);
    if (!roots.ok()) {
        return roots.failure();
    }
    auto host = locate_host();
    if (!host.ok()) {
        return host.failure();
    }
    std::vector<std::string> arguments{"scan"};
    arguments.insert(arguments.end(), roots.value().begin(), roots.value().end());
    auto child = start_child(host.value(), arguments, StandardInput::null_device);
    if (!child.ok()) {
        return Failure{"could not start the plugin host: " + child.error()};
    }
    Child started = std::move(child).value();
    auto result = run_with_time_limit(started, limit);
    if (!result.ok()) {
        return result.failure();
    }
    const ChildResult& finished = result.value();
    if (finished.exit_code != 0) {
        return Failure{"the plugin scan failed: " + trimmed_text(finished.errors)};
    }
    if (auto invalid = describe_invalid_utf8(finished.output)) {
        return Failure{"the plugin scan returned invalid UTF-8: " + *invalid};
    }
    return Reply{nlohmann::json(finished.output)};
}

Outcome<nlohmann::json> read_render_job(bool has_raw_body, std::size_t body_bytes,
                                        const std::string* job_header) {
    if (!has_raw_body) {
        return Failure{"plugin_render expects raw audio bytes"};
    }
    if (body_bytes > max_render_body_bytes) {
        return Failure{"that render is too large to process in one job"};
    }
    const auto decoded = job_header ? decode_header_value(*job_header) : std::nullopt;
    if (!decoded) {
        return Failure{"plugin_render needs an x-render-job header"};
    }
    nlohmann::json job;
    try {
        job = nlohmann::json::parse(*decoded);
    } catch (const nlohmann::json::parse_error& error) {
        return Failure{"the render job was not valid JSON: " + parser_message(error)};
    }
    if (!job.is_object() && !job.is_null()) {
        return Failure{"the render job must be a JSON object"};
    }
    return job;
}

Outcome<Reply> plugin_render(const Request& request, const HostLocator& locate_host,
                             std::chrono::seconds limit) {
    const RawBytes* body = request.raw();
    auto job = read_render_job(body != nullptr, body ? body->bytes.size() : 0,
                               request.header("x-render-job"));
    if (!job.ok()) {
        return job.failure();
    }
    auto host = locate_host();
    if (!host.ok()) {
        return host.failure();
    }
    auto directory = create_scratch_directory();
    if (!directory.ok()) {
        return directory.failure();
    }
    const ScratchDirectory scratch{directory.value()};
    const fs::path input_file = scratch.path / "in.raw";
    const fs::path output_file = scratch.path / "out.raw";
    if (auto error = write_file(input_file, body->bytes)) {
        return Failure{"cannot stage the audio for rendering: " + *error};
    }

    nlohmann::json rewritten = std::move(job).value();
    if (rewritten.is_null()) {
        rewritten = nlohmann::json::object();
    }
    rewritten["inputFile"] = input_file.string();
    rewritten["outputFile"] = output_file.string();

    auto child = start_child(host.value(), {"render"}, StandardInput::pipe);
    if (!child.ok()) {
        return Failure{"could not start the plugin host: " + child.error()};
    }
    Child started = std::move(child).value();
    auto result = run_with_time_limit(started, limit, rewritten.dump());
    if (!result.ok()) {
        return result.failure();
    }
    const ChildResult& finished = result.value();
    // A host that failed says why on standard error; that explains more than the broken pipe
    // its early exit caused.
    std::string reason = trimmed_text(finished.errors);
    if (finished.exit_code != 0 && !reason.empty()) {
        return Failure{std::move(reason)};
    }
    if (finished.input_error) {
        return Failure{"could not send the render job: " + *finished.input_error};
    }
    if (finished.exit_code != 0) {
        return Failure{"the plugin crashed while rendering"};
    }
    auto output = read_file(output_file);
    if (!output.ok()) {
        return Failure{"the render produced no audio: " + output.error()};
    }
    return Reply{RawBytes{std::move(output).value()}};
}

} // namespace quorvale::commands
