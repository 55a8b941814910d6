/*
 * Test helpers. TemporaryFolder makes a unique folder under the system temporary directory and
 * deletes its whole tree when destroyed. write_text and read_text write and read whole files as
 * raw bytes.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace quorvale::commands::testing {

// A fresh folder for one test, removed with everything in it afterwards.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvale-test-XXXXXX");
        // mkdtemp replaces the trailing XXXXXX in place, which is why pattern is a modifiable
        // string and not a temporary path.
        path_ = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder() {
        // The error_code overload keeps removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // Copying is deleted because two copies would both remove the same folder.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

inline std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

} // namespace quorvale::commands::testing
