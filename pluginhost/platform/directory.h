#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quorvale::platform {

enum class EntryKind { folder, link, other };

struct DirectoryEntry {
    std::string name;
    EntryKind kind;
};

// The entries of a folder in listing order, without "." and "..", each with the type the listing
// itself reports (a symbolic link is a link, never what it points to). Nothing when the folder
// cannot be listed.
std::optional<std::vector<DirectoryEntry>> listDirectory(const std::string& path);

} // namespace quorvale::platform
