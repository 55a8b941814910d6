#pragma once

#include <filesystem>
#include <gio/gio.h>
#include <libsoup/soup.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace quorvale::testing {

// What a script run in the page produced: its value, or the message of what it threw.
struct ScriptResult {
    bool ok;
    nlohmann::json value;
    std::string error;
};

// Drives one window of a shell program through WebKitWebDriver: the real window and web view,
// started with --automation. The driver and the shell run in a process group of their own that
// is killed when the session ends.
class WebDriverSession {
public:
    WebDriverSession(const std::filesystem::path& shell, const std::filesystem::path& log_file);
    ~WebDriverSession();
    WebDriverSession(const WebDriverSession&) = delete;
    WebDriverSession& operator=(const WebDriverSession&) = delete;

    // Runs `body`, the body of an async function that may use `args`, in the page.
    ScriptResult run(const std::string& body, const nlohmann::json& args = nlohmann::json::array());

    void navigate(const std::string& address);
    std::string current_address();
    void click(const std::string& css_selector);
    nlohmann::json window_rect();
    void set_window_size(int width, int height);
    std::string screenshot_png();

private:
    nlohmann::json call(const char* method, const std::string& path,
                        const nlohmann::json& body = nullptr);

    GSubprocess* driver_ = nullptr;
    SoupSession* http_ = nullptr;
    std::string base_;
    std::string session_;
};

} // namespace quorvale::testing
