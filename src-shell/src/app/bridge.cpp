/*
 * Serves the native commands that web pages call through a custom URI scheme. handle checks the
 * origin, method, command name and window permission, reads the headers and body into a
 * commands::Request, then runs the command on the main thread or on a GTask worker thread. For a
 * worker, a Call carries the request there and brings the outcome back to finish_on_main_loop,
 * which answers. create_bridge_script builds the user script that defines the bridge in allowed
 * pages.
 */
#include "bridge.h"

#include "app/config.h"
#include "app/response.h"
#include "native/utf8.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace quorvale::app {
namespace {
using commands::Reply;

// Every call in flight on a worker thread: what it needs there and what it answers.
struct Call {
    // Holds a reference taken in handle, dropped by the destructor when the task frees its data.
    WebKitURISchemeRequest* request;
    const commands::Command* command;
    commands::Request arguments;
    const commands::Environment* environment;
    std::optional<Result<Reply>> outcome;
    HeaderList cors;

    ~Call() { g_object_unref(request); }
};

void refuse(WebKitURISchemeRequest* request, unsigned status, std::string sentence,
            const HeaderList& cors = {}) {
    finish_request(request, status, "text/plain", std::move(sentence), cors);
}

// Raw replies move into the response: an audio buffer may be hundreds of megabytes.
void answer(WebKitURISchemeRequest* request, Result<Reply> outcome, const HeaderList& cors) {
    if (!outcome.ok()) {
        // A failed command answers 500 with its error text.
        refuse(request, 500, outcome.error(), cors);
        return;
    }
    Reply reply = std::move(outcome).value();
    if (auto* raw = std::get_if<commands::RawBytes>(&reply)) {
        finish_request(request, 200, "application/octet-stream", std::move(raw->bytes), cors);
        return;
    }
    finish_request(request, 200, "application/json", std::get<nlohmann::json>(reply).dump(), cors);
}

// Reads the request body whole; beyond `limit` bytes only the fact that it is larger matters, so
// the reading stops one byte past it.
std::optional<std::string> read_body(WebKitURISchemeRequest* request, std::size_t limit,
                                     std::string& error) {
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    std::string body;
    if (stream == nullptr) {
        // A request without a body stream reads as an empty body.
        return body;
    }
    constexpr std::size_t chunk = 1 << 20;
    GError* failure = nullptr;
    for (;;) {
        const std::size_t at = body.size();
        // With a limit of 10 the first read asks for 11 bytes; if all 11 arrive, the body is
        // larger than the limit and the loop stops holding 11 bytes.
        const std::size_t want = std::min(chunk, limit + 1 - at);
        body.resize(at + want);
        gsize got = 0;
        if (!g_input_stream_read_all(stream, body.data() + at, want, &got, nullptr, &failure)) {
            error = failure->message;
            g_clear_error(&failure);
            g_object_unref(stream);
            return std::nullopt;
        }
        body.resize(at + got);
        // read_all returns fewer bytes than asked only at the end of the stream.
        if (got < want || body.size() > limit) {
            break;
        }
    }
    g_object_unref(stream);
    return body;
}

void run_on_worker(GTask* task, gpointer, gpointer data, GCancellable*) {
    auto* call = static_cast<Call*>(data);
    // Runs on a worker thread; the outcome is written into the Call, which the main loop reads
    // only after the task completes.
    call->outcome = commands::run_command(*call->command, call->arguments, *call->environment);
    g_task_return_boolean(task, TRUE);
}

void finish_on_main_loop(GObject*, GAsyncResult* result, gpointer) {
    // GTask calls this in the main context of the thread that created the task.
    auto* call = static_cast<Call*>(g_task_get_task_data(G_TASK(result)));
    answer(call->request, std::move(*call->outcome), call->cors);
}

std::string origin_of_view(WebKitURISchemeRequest* request) {
    WebKitWebView* view = webkit_uri_scheme_request_get_web_view(request);
    const char* address = view ? webkit_web_view_get_uri(view) : nullptr;
    // The origin of the address the view shows, or empty when there is none.
    return address ? origin_of(address) : std::string();
}

} // namespace

WebKitUserScript* create_bridge_script(RunMode mode) {
    // The allow list narrows injection by scheme and host (it cannot name a port); the script
    // itself checks the whole origin.
    const std::string own_pages = std::string(config::document_origin) + "/*";
    const std::string development_pages = "http://127.0.0.1/*";
    const char* allowed[] = {own_pages.c_str(),
                             mode == RunMode::development ? development_pages.c_str() : nullptr,
                             nullptr};
    // These origins go into the script as a JSON array for defineBridge.
    nlohmann::json origins = {config::document_origin};
    if (mode == RunMode::development) {
        origins.push_back(config::development_origin);
    }
    // Wrapped in a function that runs at once, so the script's names stay out of the page's global
    // scope.
    const std::string source = "(() => {\n" + std::string(bridge_script_source) +
                               "\ndefineBridge(" + origins.dump() + ");\n})();";
    return webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allowed, nullptr);
}

Bridge::Bridge(commands::Environment environment, RunMode mode)
    : environment_(std::move(environment))
    , mode_(mode) {}

void Bridge::handle(WebKitURISchemeRequest* request) {
    SoupMessageHeaders* request_headers = webkit_uri_scheme_request_get_http_headers(request);
    const char* origin_header =
        request_headers ? soup_message_headers_get_one(request_headers, "Origin") : nullptr;

    // Only pages of the shell's own origin may call, and their requests must say so. A page that
    // navigated elsewhere gets nothing, however it addresses the shell.
    if (!may_call_commands(origin_of_view(request), mode_) ||
        (origin_header != nullptr && !may_call_commands(origin_of(origin_header), mode_))) {
        refuse(request, 403, "this page may not use the native commands");
        return;
    }
    // The development server's pages call across origins.
    HeaderList cors;
    // CORS headers are added only when the caller's origin differs from the document origin.
    if (origin_header != nullptr && origin_of(origin_header) != config::document_origin) {
        cors = {{"Access-Control-Allow-Origin", origin_header},
                {"Access-Control-Allow-Headers", "content-type, x-render-job, x-filename"},
                {"Vary", "Origin"}};
    }
    const std::string method = webkit_uri_scheme_request_get_http_method(request);
    // Preflight requests get 204 with the CORS headers before the method is checked.
    if (method == "OPTIONS") {
        finish_request(request, 204, "text/plain", "", cors);
        return;
    }
    if (method != "POST") {
        refuse(request, 405, "the native commands are called with POST", cors);
        return;
    }

    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    const std::string name(path.substr(config::command_path_prefix.size()));
    const commands::Command* command = commands::find_command(name);
    if (command == nullptr) {
        refuse(request, 404, "unknown command " + name, cors);
        return;
    }
    if (!permits(main_capability(), config::window_label, command->name)) {
        refuse(request, 403, name + " is not allowed in this window", cors);
        return;
    }

    commands::Request arguments;
    if (request_headers != nullptr) {
        soup_message_headers_foreach(
            request_headers,
            [](const char* header, const char* value, gpointer into) {
                // Header names are lowercased so lookups such as "content-type" match any case; a
                // later header with the same name overwrites an earlier one.
                static_cast<commands::Request*>(into)->headers[asciiLower(header)] = value;
            },
            &arguments);
    }
    std::string read_error;
    auto body = read_body(request, command->body_limit_bytes, read_error);
    if (!body) {
        refuse(request, 400, "cannot read the request of " + name + ": " + read_error, cors);
        return;
    }
    const std::string* type = arguments.header("content-type");
    // A prefix test, so "application/json; charset=utf-8" also counts; any other type passes the
    // body as raw bytes.
    if (type != nullptr && type->rfind("application/json", 0) == 0) {
        try {
            // An empty JSON body becomes an empty object.
            arguments.payload =
                body->empty() ? nlohmann::json::object() : nlohmann::json::parse(*body);
        } catch (const nlohmann::json::parse_error& error) {
            refuse(request, 400, "the arguments of " + name + " were not valid JSON", cors);
            return;
        }
    } else {
        arguments.payload = commands::RawBytes{std::move(*body)};
    }

    if (command->execution == commands::Execution::main_thread) {
        answer(request, commands::run_command(*command, arguments, environment_), cors);
        return;
    }
    // The Call takes its own reference to the request, since the answer comes after handle
    // returns.
    auto* call = new Call{WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)),
                          command,
                          std::move(arguments),
                          &environment_,
                          std::nullopt,
                          std::move(cors)};
    GTask* task = g_task_new(nullptr, nullptr, finish_on_main_loop, nullptr);
    // The task deletes the Call when it frees its data, which drops the request reference.
    g_task_set_task_data(task, call, [](gpointer data) { delete static_cast<Call*>(data); });
    g_task_run_in_thread(task, run_on_worker);
    // The running task holds its own reference until it completes, so this one can be dropped now.
    g_object_unref(task);
}

} // namespace quorvale::app
