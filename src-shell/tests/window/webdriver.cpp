/*
 * Starts WebKitWebDriver on a free loopback port in a process group of its own, opens one session
 * that launches the shell with --automation, and turns page actions into HTTP requests. Each
 * public method goes through call, which sends JSON with libsoup and returns the reply's "value",
 * throwing on a transport error, a non-200 status or an unparsable body. The constructor waits for
 * the driver to be ready, then creates the session and sets its timeouts before any action runs.
 * The destructor ends the session, waits for the shell to exit, then kills the whole group and
 * releases the subprocess and HTTP session.
 */
#include "webdriver.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace quorvale::testing {
namespace {

// The zeroed sin_port asks the kernel for any free port at bind; getsockname then reads back the
// port it chose.
int free_port() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(probe);
    return ntohs(address.sin_port);
}

// Runs in the forked child before exec, so the driver leads a new group whose id is its pid, and
// the shell it starts joins that group.
void own_process_group(gpointer) {
    ::setpgid(0, 0);
}

// Whether anything but the driver itself (the group's leader) still runs in its group.
bool shell_still_running(pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Skips non-numeric /proc entries (not processes) and the group leader itself.
        if (name.find_first_not_of("0123456789") != std::string::npos || std::stoi(name) == group) {
            continue;
        }
        std::ifstream file(entry.path() / "stat");
        const std::string stat((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
        // The command name sits in parentheses and may itself contain spaces or ")", so the last
        // ") " marks where the state, parent and process group fields begin.
        const auto after_name = stat.rfind(") ");
        if (after_name == std::string::npos) {
            continue;
        }
        std::istringstream fields(stat.substr(after_name + 2));
        std::string state;
        long parent = 0;
        long process_group = 0;
        fields >> state >> parent >> process_group;
        // Zombies have exited and only wait to be reaped, so they do not count as running.
        if (process_group == group && state != "Z") {
            return true;
        }
    }
    return false;
}

} // namespace

WebDriverSession::WebDriverSession(const std::filesystem::path& shell,
                                   const std::filesystem::path& log_file) {
    const int port = free_port();
    base_ = "http://127.0.0.1:" + std::to_string(port);
    GSubprocessLauncher* launcher = g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_STDIN_INHERIT);
    g_subprocess_launcher_set_stdout_file_path(launcher, log_file.c_str());
    g_subprocess_launcher_set_stderr_file_path(launcher, log_file.c_str());
    g_subprocess_launcher_set_child_setup(launcher, own_process_group, nullptr, nullptr);
    const std::string port_option = "--port=" + std::to_string(port);
    GError* error = nullptr;
    driver_ = g_subprocess_launcher_spawn(launcher, &error, "WebKitWebDriver", port_option.c_str(),
                                          nullptr);
    g_object_unref(launcher);
    if (driver_ == nullptr) {
        const std::string message = error->message;
        g_clear_error(&error);
        throw std::runtime_error("cannot start WebKitWebDriver: " + message);
    }
    // The 180 s timeout exceeds the 150 s script timeout set below, so a slow async script ends
    // with the driver's own error rather than an HTTP timeout.
    http_ = soup_session_new_with_options("timeout", 180, nullptr);

    // Polls every 50 ms. Failed requests are retried until attempt passes 200, about 10 s, and the
    // last error is then rethrown.
    for (int attempt = 0;; ++attempt) {
        try {
            if (call("GET", "/status").value("ready", false)) {
                break;
            }
        } catch (const std::exception&) {
            if (attempt > 200) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const nlohmann::json capabilities = {
        {"capabilities",
         {{"alwaysMatch",
           {{"webkitgtk:browserOptions",
             {{"binary", shell.string()}, {"args", {"--automation"}}}}}}}}};
    // The shell binary and its --automation flag reach WebKitWebDriver through the
    // webkitgtk:browserOptions capability above.
    session_ = call("POST", "/session", capabilities)["sessionId"].get<std::string>();
    // Times are in milliseconds: 150 s for async scripts, 60 s for page loads.
    call("POST", "/session/" + session_ + "/timeouts", {{"script", 150000}, {"pageLoad", 60000}});
}

WebDriverSession::~WebDriverSession() {
    if (!session_.empty()) {
        try {
            // A failure is ignored because a destructor must not throw.
            call("DELETE", "/session/" + session_);
        } catch (const std::exception&) {
            // The group is killed below anyway.
        }
    }
    if (driver_ != nullptr) {
        const char* id = g_subprocess_get_identifier(driver_);
        if (id != nullptr) {
            // The shell closes its window when the session ends; let it finish as a user's
            // would (its storage is written on the way out) before the group is killed.
            const pid_t group = std::stoi(id);
            // Waits at most 200 × 50 ms, about 10 s.
            for (int attempt = 0; attempt < 200 && shell_still_running(group); ++attempt) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ::kill(-group, SIGKILL);
        }
        // Reaps the killed driver so no zombie is left behind.
        g_subprocess_wait(driver_, nullptr, nullptr);
        g_object_unref(driver_);
    }
    if (http_ != nullptr) {
        g_object_unref(http_);
    }
}

nlohmann::json WebDriverSession::call(const char* method, const std::string& path,
                                      const nlohmann::json& body) {
    SoupMessage* message = soup_message_new(method, (base_ + path).c_str());
    // A null body sends no request body, which suits GET and DELETE. POSTs that need no data pass
    // an empty object instead.
    if (!body.is_null()) {
        const std::string text = body.dump();
        GBytes* bytes = g_bytes_new(text.data(), text.size());
        soup_message_set_request_body_from_bytes(message, "application/json", bytes);
        g_bytes_unref(bytes);
    }
    GError* error = nullptr;
    GBytes* reply = soup_session_send_and_read(http_, message, nullptr, &error);
    // The status is read before the message is released.
    const unsigned status = soup_message_get_status(message);
    g_object_unref(message);
    if (reply == nullptr) {
        const std::string text = error->message;
        g_clear_error(&error);
        throw std::runtime_error(std::string(method) + " " + path + ": " + text);
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(reply, &size));
    // g_bytes_get_data may return null for an empty reply, so an empty string is used in that
    // case.
    const std::string text(data ? data : "", size);
    g_bytes_unref(reply);
    // Parses without throwing; invalid JSON comes back as a discarded value.
    const auto parsed = nlohmann::json::parse(text, nullptr, false);
    if (status != 200 || parsed.is_discarded()) {
        throw std::runtime_error(std::string(method) + " " + path + " answered " +
                                 std::to_string(status) + ": " + text);
    }
    // WebDriver wraps each result in a "value" member.
    return parsed["value"];
}

ScriptResult WebDriverSession::run(const std::string& body, const nlohmann::json& args) {
    // execute/async appends a callback as the last argument, and args arrives as arguments[0]. The
    // body's returned value or thrown error is passed to that callback as {ok, value} or {ok,
    // error}, with undefined becoming null.
    const std::string script =
        "const done = arguments[arguments.length - 1];\n"
        "const args = arguments[0];\n"
        "(async () => {\n" +
        body +
        "\n})().then(\n"
        "  (value) => done({ ok: true, value: value === undefined ? null : value }),\n"
        "  (error) => done({ ok: false, error: error instanceof Error ? error.message : "
        "String(error) }));";
    const auto reply = call("POST", "/session/" + session_ + "/execute/async",
                            {{"script", script}, {"args", {args}}});
    if (reply.value("ok", false)) {
        return {true, reply["value"], ""};
    }
    return {false, nullptr, reply.value("error", std::string("no result"))};
}

void WebDriverSession::navigate(const std::string& address) {
    call("POST", "/session/" + session_ + "/url", {{"url", address}});
}

std::string WebDriverSession::current_address() {
    return call("GET", "/session/" + session_ + "/url").get<std::string>();
}

void WebDriverSession::click(const std::string& css_selector) {
    const auto element = call("POST", "/session/" + session_ + "/element",
                              {{"using", "css selector"}, {"value", css_selector}});
    // The element reference is an object whose first member's value is the element id; that value
    // is taken here.
    const std::string id = element.begin().value().get<std::string>();
    call("POST", "/session/" + session_ + "/element/" + id + "/click", nlohmann::json::object());
}

nlohmann::json WebDriverSession::window_rect() {
    return call("GET", "/session/" + session_ + "/window/rect");
}

void WebDriverSession::set_window_size(int width, int height) {
    call("POST", "/session/" + session_ + "/window/rect", {{"width", width}, {"height", height}});
}

std::string WebDriverSession::screenshot_png() {
    const auto encoded = call("GET", "/session/" + session_ + "/screenshot").get<std::string>();
    gsize size = 0;
    // The screenshot arrives base64-encoded and is decoded into the raw PNG bytes returned.
    guchar* bytes = g_base64_decode(encoded.c_str(), &size);
    std::string png(reinterpret_cast<const char*>(bytes), size);
    g_free(bytes);
    return png;
}

} // namespace quorvale::testing
