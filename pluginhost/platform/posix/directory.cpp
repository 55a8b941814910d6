#include "../directory.h"

#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/stat.h>

namespace quorvale::platform {

namespace {

EntryKind kindOfMode(mode_t mode) {
    if (S_ISLNK(mode)) return EntryKind::link;
    return S_ISDIR(mode) ? EntryKind::folder : EntryKind::other;
}

// Most file systems fill in the type; for those that do not, one lstat per such entry.
std::optional<EntryKind> kindOf(DIR* folder, const dirent& entry) {
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::folder;
    case DT_LNK:
        return EntryKind::link;
    case DT_UNKNOWN: {
        struct stat status {};
        if (::fstatat(::dirfd(folder), entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            return std::nullopt;
        return kindOfMode(status.st_mode);
    }
    default:
        return EntryKind::other;
    }
}

} // namespace

std::optional<std::vector<DirectoryEntry>> listDirectory(const std::string& path) {
    const std::unique_ptr<DIR, int (*)(DIR*)> folder(::opendir(path.c_str()), ::closedir);
    if (!folder) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    while (const dirent* entry = ::readdir(folder.get())) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        // An entry whose type cannot be read is skipped.
        if (auto kind = kindOf(folder.get(), *entry)) entries.push_back({std::string(name), *kind});
    }
    return entries;
}

} // namespace quorvale::platform
