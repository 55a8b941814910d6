#pragma once

#include "native/result.h"

#include <filesystem>
#include <optional>
#include <string>

// What the download commands need from the desktop session, through GIO.
namespace quorvale::commands {

// The user's Downloads folder from the XDG user directories, else "~/Downloads".
Result<std::filesystem::path> user_downloads_folder();

// Asks the desktop's file manager over D-Bus to show the file selected; when that is impossible,
// opens the folder that holds it with the default handler. Does not wait for the file manager.
std::optional<std::string> show_in_file_manager(const std::filesystem::path& file);

} // namespace quorvale::commands
