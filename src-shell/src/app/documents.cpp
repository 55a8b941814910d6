/*
 * Serves the interface's documents from a brotli-compressed blob embedded in the program. A
 * request path is normalised, then looked up by binary search in the table, with fallbacks for
 * paths that have no extension. The entry's slice of the blob is decompressed to its recorded
 * size. Its content type comes from the stored path's extension, or else from sniffing its first
 * bytes. Any failure yields no document, which the caller turns into a 404.
 */
#include "documents.h"

#include "commands/header_value.h"
#include "native/utf8.h"

#include <algorithm>
#include <array>
#include <brotli/decode.h>
#include <utility>

namespace quorvale::app {
namespace {

const EmbeddedDocument* find(const DocumentTable& table, std::string_view path) {
    // lower_bound needs table.documents sorted by path in ascending byte order; in an unsorted
    // table, entries that exist can be missed.
    const auto found = std::lower_bound(
        table.documents.begin(), table.documents.end(), path,
        [](const EmbeddedDocument& document, std::string_view key) { return document.path < key; });
    return found != table.documents.end() && found->path == path ? &*found : nullptr;
}

std::optional<std::string> decompress(const DocumentTable& table,
                                      const EmbeddedDocument& document) {
    // The buffer gets the recorded original length, and a decoded size that differs in either
    // direction counts as a failure, so a truncated or mismatched entry is never served.
    std::string bytes(document.original_bytes, '\0');
    std::size_t size = bytes.size();
    const auto result =
        BrotliDecoderDecompress(document.compressed_bytes, table.blob + document.offset, &size,
                                reinterpret_cast<uint8_t*>(bytes.data()));
    if (result != BROTLI_DECODER_RESULT_SUCCESS || size != bytes.size()) {
        return std::nullopt;
    }
    return bytes;
}

bool has_extension(std::string_view path) {
    const auto slash = path.rfind('/');
    const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return last.find('.') != std::string_view::npos;
}

} // namespace

std::string content_type_for(std::string_view path, std::string_view bytes) {
    static const std::array<std::pair<std::string_view, std::string_view>, 27> types{{
        {"html", "text/html"},        {"htm", "text/html"},
        {"js", "text/javascript"},    {"mjs", "text/javascript"},
        {"css", "text/css"},          {"json", "application/json"},
        {"map", "application/json"},  {"webmanifest", "application/manifest+json"},
        {"wasm", "application/wasm"}, {"onnx", "application/octet-stream"},
        {"svg", "image/svg+xml"},     {"png", "image/png"},
        {"jpg", "image/jpeg"},        {"jpeg", "image/jpeg"},
        {"gif", "image/gif"},         {"webp", "image/webp"},
        {"avif", "image/avif"},       {"ico", "image/x-icon"},
        {"woff", "font/woff"},        {"woff2", "font/woff2"},
        {"ttf", "font/ttf"},          {"otf", "font/otf"},
        {"txt", "text/plain"},        {"xml", "application/xml"},
        {"mp3", "audio/mpeg"},        {"wav", "audio/wav"},
        {"ogg", "audio/ogg"},
    }};
    const auto dot = path.rfind('.');
    // Only a dot after the last slash counts: "v1.2/readme" has none and falls through to
    // sniffing. Case is ignored, so "LOGO.PNG" gives image/png.
    if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
        const std::string extension = asciiLower(path.substr(dot + 1));
        for (const auto& [known, type] : types) {
            if (known == extension) {
                return std::string(type);
            }
        }
    }
    // Only the first 64 bytes are lowercased and leading whitespace is skipped, so a page that
    // starts with a newline and then <!DOCTYPE html> is still HTML.
    const std::string start = asciiLower(bytes.substr(0, 64));
    const auto opening = start.find_first_not_of(" \t\r\n");
    if (opening != std::string::npos &&
        (start.compare(opening, 9, "<!doctype") == 0 || start.compare(opening, 5, "<html") == 0)) {
        return "text/html";
    }
    if (bytes.substr(0, 8) == "\x89PNG\r\n\x1a\n") {
        return "image/png";
    }
    if (bytes.substr(0, 4) == std::string_view("\0asm", 4)) {
        return "application/wasm";
    }
    return "application/octet-stream";
}

std::optional<ServedDocument> serve_document(const DocumentTable& table,
                                             std::string_view request_path) {
    // Trailing slashes are stripped first, so "/about/" and "/about" look up the same entry, and
    // "/" becomes empty and then index.html.
    while (!request_path.empty() && request_path.back() == '/') {
        request_path.remove_suffix(1);
    }
    const auto decoded = commands::decode_header_value(request_path);
    if (!decoded) {
        return std::nullopt;
    }
    std::string_view path = *decoded;
    if (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    if (path.empty()) {
        path = "index.html";
    }
    const EmbeddedDocument* document = find(table, path);
    // Only extensionless paths fall back: "/settings" tries settings, settings.html,
    // settings/index.html and finally index.html, while a missing "/logo.png" gets no document.
    if (document == nullptr && !has_extension(path)) {
        for (const std::string& candidate :
             {std::string(path) + ".html", std::string(path) + "/index.html",
              std::string("index.html")}) {
            if ((document = find(table, candidate))) {
                break;
            }
        }
    }
    if (document == nullptr) {
        return std::nullopt;
    }
    auto bytes = decompress(table, *document);
    if (!bytes) {
        return std::nullopt;
    }
    // The type comes from the stored entry's path, so "/settings" served from settings.html is
    // text/html.
    std::string type = content_type_for(document->path, *bytes);
    return ServedDocument{std::move(*bytes), std::move(type)};
}

} // namespace quorvale::app
