#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorvale::testing {

// A desktop session of its own for the shell under test: home, XDG folders, a Downloads folder
// named in user-dirs.dirs, and a stand-in system handler for web, mail and folder addresses that
// records what it was asked to open. Sets the environment of this process, which the shell
// inherits through WebKitWebDriver.
class DesktopSandbox {
public:
    DesktopSandbox();
    ~DesktopSandbox();
    DesktopSandbox(const DesktopSandbox&) = delete;
    DesktopSandbox& operator=(const DesktopSandbox&) = delete;

    const std::filesystem::path& home() const { return home_; }
    const std::filesystem::path& downloads() const { return downloads_; }
    std::filesystem::path log_file(const std::string& name) const { return home_ / name; }

    // What the system handler was asked to open, waiting up to a few seconds for `count`.
    std::vector<std::string> opened(std::size_t count) const;

private:
    std::filesystem::path home_;
    std::filesystem::path downloads_;
};

} // namespace quorvale::testing
