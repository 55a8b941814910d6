/*
 * Checks how serve_document maps request paths onto the embedded documents and how
 * content_type_for picks a media type. Each table row gives a path, a marker text the served bytes
 * must contain (or nothing, meaning no document is served) and the expected type.
 */
#include "app/documents.h"

#include <gtest/gtest.h>

namespace quorvale::app {
namespace {

struct Served {
    std::string path;
    std::optional<std::string> marker; // text the served document must contain; nothing: 404
    std::string type;
};

// The test pages, packed into this test by the same packer as the interface.
TEST(ServeDocument, FindsDocumentsAndFallsBackOnlyForRoutes) {
    const Served cases[] = {
        {"/", "shell test page", "text/html"},
        {"", "shell test page", "text/html"},
        {"/index.html", "shell test page", "text/html"},
        {"/other", "other page", "text/html"},       // "<path>.html"
        {"/other.html/", "other page", "text/html"}, // trailing "/" removed
        {"/studio", "shell test page", "text/html"}, // a client-side route
        {"/studio/project-1/", "shell test page", "text/html"},
        {"/assets/app.js", "testPageScriptRan", "text/javascript"},
        {"/assets/%61pp.js", "testPageScriptRan", "text/javascript"}, // percent-decoded
        {"/assets/style.css", "background", "text/css"},
        {"/assets/empty.wasm", std::string("\0asm", 4), "application/wasm"},
        {"/assets/missing.js", std::nullopt, ""}, // never the entry page for a file
        {"/studio/logo.png", std::nullopt, ""},
    };
    for (const Served& c : cases) {
        const auto served = serve_document(embedded_documents, c.path);
        // ASSERT ends the test here, so the marker is only dereferenced when a document was both
        // expected and served.
        ASSERT_EQ(served.has_value(), c.marker.has_value()) << c.path;
        if (served) {
            EXPECT_NE(served->bytes.find(*c.marker), std::string::npos) << c.path;
            EXPECT_EQ(served->content_type, c.type) << c.path;
        }
    }
}

TEST(ContentType, ComesFromTheExtensionThenTheBytes) {
    EXPECT_EQ(content_type_for("models/basic-pitch.onnx", "x"), "application/octet-stream");
    // An upper-case extension still matches, so extension matching ignores case.
    EXPECT_EQ(content_type_for("fonts/Inter.WOFF2", ""), "font/woff2");
    EXPECT_EQ(content_type_for("icon.svg", ""), "image/svg+xml");
    // With no known extension the bytes decide, and blanks before a doctype still read as HTML.
    EXPECT_EQ(content_type_for("LICENSE", "  <!DOCTYPE html><html>"), "text/html");
    EXPECT_EQ(content_type_for("blob", std::string("\0asm\1\0\0\0", 8)), "application/wasm");
    // The dot in a folder name is not taken as the file's extension.
    EXPECT_EQ(content_type_for("dir.v2/file", "plain"), "application/octet-stream");
}

} // namespace
} // namespace quorvale::app
