/*
 * Serves the two download commands. save_download checks for a raw body, decodes and cleans the
 * x-filename header, makes sure the Downloads folder exists and writes the bytes under the first
 * free name; reveal_download resolves the requested path and passes it to the file manager only
 * when it lies inside that folder.
 */
#include "downloads.h"

#include "download_name.h"
#include "header_value.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace quorvale::commands {
namespace fs = std::filesystem;
namespace {

constexpr int max_collision_suffix = 999;

std::string os_error_text(int error) {
    return std::generic_category().message(error);
}

// "song.wav" → "song (n).wav"; "notes" → "notes (n)".
std::string numbered_name(const std::string& name, int n) {
    // rfind takes the last dot, so "archive.tar.gz" becomes "archive.tar (2).gz".
    const auto dot = name.rfind('.');
    const std::string number = " (" + std::to_string(n) + ")";
    if (dot == std::string::npos) {
        return name + number;
    }
    return name.substr(0, dot) + number + name.substr(dot);
}

// Repeats write until every byte is out, because one call may write fewer bytes than asked; an
// interrupted call is retried, and any other failure returns false with errno still describing it.
bool write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// Creates the file exclusively, so that an entry that appears between choosing the name and
// writing is never overwritten: the next free name is taken instead.
Result<fs::path> write_new_file(const fs::path& folder, const std::string& name,
                                std::string_view bytes) {
    // Tries the plain name and then numbers 1 to 999, a thousand names in all, before giving up.
    for (int n = 0; n <= max_collision_suffix; ++n) {
        const fs::path target = folder / (n == 0 ? name : numbered_name(name, n));
        // O_EXCL makes the create fail with EEXIST instead of opening an existing entry; mode 0644
        // is further narrowed by the umask.
        const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return Error{"cannot write " + target.string() + ": " + os_error_text(errno)};
        }
        const bool written = write_all(fd, bytes);
        // errno is saved before close, which may change it; when writing succeeded but close
        // failed, close's errno is reported instead.
        const int write_error = errno;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            // A partial file would pass for the user's download: leave nothing behind.
            ::unlink(target.c_str());
            return Error{"cannot write " + target.string() + ": " +
                         os_error_text(written ? errno : write_error)};
        }
        return target;
    }
    return Error{"cannot save " + name + ": that name and all " +
                 std::to_string(max_collision_suffix) + " numbered names are taken in " +
                 folder.string()};
}

bool is_inside(const fs::path& path, const fs::path& root) {
    // A root given with a trailing separator ends in an empty component, which is left out of the
    // comparison.
    const auto root_end =
        std::find_if(root.begin(), root.end(), [](const fs::path& part) { return part.empty(); });
    // The comparison is per component, so "/home/u/Downloads2/a" is outside "/home/u/Downloads",
    // while the root itself counts as inside.
    return std::mismatch(root.begin(), root_end, path.begin(), path.end()).first == root_end;
}

} // namespace

Result<Reply> save_download(const Request& request, const DownloadsFolder& downloads) {
    const RawBytes* body = request.raw();
    if (body == nullptr) {
        return Error{"save_download expects raw bytes"};
    }
    const std::string* header = request.header("x-filename");
    const auto decoded = header ? decode_header_value(*header) : std::nullopt;
    // A missing header, one with non-ASCII characters, or a name that cleans to nothing such as
    // ".." all leave name empty and get the same answer.
    const std::string name = decoded ? clean_download_name(*decoded) : std::string();
    if (name.empty()) {
        return Error{"save_download needs an x-filename header"};
    }
    auto folder = downloads();
    if (!folder.ok()) {
        return fail(folder.error());
    }
    std::error_code error;
    // Creates the folder and any missing parents; an existing folder is not an error.
    fs::create_directories(folder.value(), error);
    if (error) {
        return Error{"cannot open " + folder.value().string() + ": " + error.message()};
    }
    auto target = write_new_file(folder.value(), name, body->bytes);
    if (!target.ok()) {
        return fail(target.error());
    }
    // Answers the full path actually written, which may carry a " (n)" number.
    return Reply{nlohmann::json(target.value().string())};
}

Result<Reply> reveal_download(const Request& request, const DownloadsFolder& downloads,
                              const FileManager& file_manager) {
    const nlohmann::json* arguments = request.arguments();
    if (arguments == nullptr || !arguments->is_object() || !arguments->contains("path") ||
        !(*arguments)["path"].is_string()) {
        return Error{"invalid arguments for reveal_download: path must be a text"};
    }
    const auto path = (*arguments)["path"].get<std::string>();
    auto folder = downloads();
    if (!folder.ok()) {
        return fail(folder.error());
    }
    std::error_code error;
    // If the Downloads folder cannot be resolved, for example because it does not exist yet, the
    // plain configured path is compared instead.
    fs::path root = fs::canonical(folder.value(), error);
    if (error) {
        root = folder.value();
    }
    // canonical requires the file to exist and resolves ".." and symbolic links, so
    // "Downloads/../.ssh" or a link pointing out of the folder fails the check below.
    const fs::path file = fs::canonical(path, error);
    if (error) {
        return Error{"cannot resolve " + path + ": " + error.message()};
    }
    if (!is_inside(file, root)) {
        return Error{"refusing to reveal a path outside the downloads folder"};
    }
    if (auto failure = file_manager(file)) {
        return Error{"cannot open the file manager: " + *failure};
    }
    return Reply{nlohmann::json(nullptr)};
}

} // namespace quorvale::commands
