/*
 * DesktopSandbox gives a test its own home and XDG folders by setting this process's environment,
 * which programs started afterwards inherit. The constructor writes a user-dirs file naming a
 * downloads folder and a script that appends its first argument to opened.txt. It also writes a
 * desktop entry for that script and a mimeapps.list making it the default handler for http, https,
 * mailto, tel and folders. opened() polls that log, and the destructor removes the whole home.
 */
#include "desktop_sandbox.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace quorvale::testing {
namespace fs = std::filesystem;
namespace {

void write(const fs::path& path, const std::string& text) {
    // Parent folders are created first because a fresh home has no .config or .local/share.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

} // namespace

DesktopSandbox::DesktopSandbox() {
    // mkdtemp fills in the XXXXXX in place, so the pattern must be a modifiable string.
    std::string pattern = fs::temp_directory_path() / "quorvale-shell-test-XXXXXX";
    home_ = ::mkdtemp(pattern.data());
    // The name has a space and matches the user-dirs.dirs entry below.
    downloads_ = home_ / "My Downloads";
    const fs::path data = home_ / ".local" / "share";
    const fs::path config = home_ / ".config";
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // Caches (fonts, shaders) are shared by every sandbox of the run: building them anew takes
    // seconds per start.
    ::setenv("XDG_CACHE_HOME", QUORVALE_TEST_CACHE, 1);
    // No session bus: the file manager is reached through the default handler of folders.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");

    // $HOME stays literal in the file, for whatever reads user-dirs.dirs to expand.
    write(config / "user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/My Downloads\"\n");

    const fs::path recorder = home_ / "record-open";
    // Each call appends one line, the address or folder it was asked to open.
    write(recorder,
          "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + (home_ / "opened.txt").string() + "'\n");
    fs::permissions(recorder, fs::perms::owner_all);
    // %u in Exec passes the address to the script as its first argument.
    write(data / "applications" / "quorvale-test-handler.desktop",
          "[Desktop Entry]\nType=Application\nName=Test handler\nExec=" + recorder.string() +
              " %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/"
              "mailto;x-scheme-handler/tel;inode/directory;\n");
    write(config / "mimeapps.list", "[Default Applications]\n"
                                    "x-scheme-handler/http=quorvale-test-handler.desktop\n"
                                    "x-scheme-handler/https=quorvale-test-handler.desktop\n"
                                    "x-scheme-handler/mailto=quorvale-test-handler.desktop\n"
                                    "x-scheme-handler/tel=quorvale-test-handler.desktop\n"
                                    "inode/directory=quorvale-test-handler.desktop\n");
}

DesktopSandbox::~DesktopSandbox() {
    std::error_code ignored;
    fs::remove_all(home_, ignored);
}

std::vector<std::string> DesktopSandbox::opened(std::size_t count) const {
    std::vector<std::string> lines;
    // Re-reads the whole log on each try, up to 100 tries 50ms apart (about five seconds). It
    // returns what it has even when fewer than count lines arrived.
    for (int attempt = 0; attempt < 100; ++attempt) {
        lines.clear();
        std::ifstream file(home_ / "opened.txt");
        for (std::string line; std::getline(file, line);) {
            lines.push_back(line);
        }
        if (lines.size() >= count) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return lines;
}

} // namespace quorvale::testing
