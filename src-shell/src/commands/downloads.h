#pragma once

#include "native/result.h"
#include "request.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace quorvale::commands {

// Where downloads go, or the failure "no downloads folder: …".
using DownloadsFolder = std::function<Result<std::filesystem::path>()>;

// Shows a file in the system file manager without waiting for it; answers an error text when the
// file manager could not be asked at all.
using FileManager = std::function<std::optional<std::string>(const std::filesystem::path& file)>;

// Writes the raw body into the Downloads folder under the cleaned "x-filename", never replacing an
// existing entry: "song.wav", then "song (1).wav" … "song (999).wav". Replies with the full path.
Result<Reply> save_download(const Request& request, const DownloadsFolder& downloads);

// Asks the file manager to show `path`, which must resolve to a place inside the Downloads folder.
Result<Reply> reveal_download(const Request& request, const DownloadsFolder& downloads,
                              const FileManager& file_manager);

} // namespace quorvale::commands
