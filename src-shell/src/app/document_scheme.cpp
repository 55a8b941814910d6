/*
 * Routes each app-scheme request by address: anything not for localhost gets 404, paths under the
 * command prefix go to the bridge, and every other path is looked up in the embedded document
 * table and sent with its content type, or 404. The registration keeps the documents and the
 * bridge by reference, so both must outlive the web context.
 */
#include "document_scheme.h"

#include "app/config.h"
#include "app/response.h"

#include <string>

namespace quorvale::app {
namespace {

struct Scheme {
    const DocumentTable& documents;
    Bridge& bridge;
};

void not_found(WebKitURISchemeRequest* request) {
    finish_request(request, 404, "text/plain", "not found");
}

void handle(WebKitURISchemeRequest* request, gpointer data) {
    const auto& scheme = *static_cast<Scheme*>(data);
    GUri* address =
        g_uri_parse(webkit_uri_scheme_request_get_uri(request), G_URI_FLAGS_ENCODED, nullptr);
    const bool ours = address != nullptr && g_uri_get_host(address) != nullptr &&
                      g_ascii_strcasecmp(g_uri_get_host(address), "localhost") == 0 &&
                      g_uri_get_port(address) == -1;
    if (address != nullptr) {
        g_uri_unref(address);
    }
    if (!ours) {
        not_found(request);
        return;
    }
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    // rfind at position 0 is a prefix test: /ipc/run matches, /static/ipc/run does not.
    if (path.rfind(config::command_path_prefix, 0) == 0) {
        scheme.bridge.handle(request);
        return;
    }
    auto document = serve_document(scheme.documents, path);
    if (!document) {
        not_found(request);
        return;
    }
    finish_request(request, 200, document->content_type, std::move(document->bytes));
}

} // namespace

void register_document_scheme(WebKitWebContext* context, const DocumentTable& documents,
                              Bridge& bridge) {
    const std::string name(config::document_scheme);
    // The context owns the heap Scheme and deletes it through the destroy callback when the
    // registration goes away.
    webkit_web_context_register_uri_scheme(
        context, name.c_str(), handle, new Scheme{documents, bridge},
        [](gpointer data) { delete static_cast<Scheme*>(data); });
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, name.c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, name.c_str());
}

} // namespace quorvale::app
