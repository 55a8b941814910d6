/*
 * Turns a status, content type and body into a finished app-scheme response. The body is streamed
 * from memory, and the type is set on the response and also sent as a header, followed by any
 * extra headers.
 */
#include "response.h"

namespace quorvale::app {

void finish_request(WebKitURISchemeRequest* request, unsigned status, std::string_view content_type,
                    std::string body, const HeaderList& extra_headers) {
    // The body moves to the heap, and the GBytes frees it when its last reference goes, so the
    // stream can still read it after this function returns.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(
        owned->data(), owned->size(), [](gpointer text) { delete static_cast<std::string*>(text); },
        owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    WebKitURISchemeResponse* response =
        webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(bytes)));
    const std::string type(content_type);
    webkit_uri_scheme_response_set_status(response, status, nullptr);
    webkit_uri_scheme_response_set_content_type(response, type.c_str());
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    // For example, "text/css" is sent as "text/css; charset=utf-8", while image/png is left as it
    // is.
    const bool is_text = type.rfind("text/", 0) == 0 || type == "application/json";
    soup_message_headers_append(headers, "Content-Type",
                                is_text ? (type + "; charset=utf-8").c_str() : type.c_str());
    for (const auto& [name, value] : extra_headers) {
        soup_message_headers_append(headers, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
    g_bytes_unref(bytes);
}

} // namespace quorvale::app
