#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <webkit2/webkit2.h>

namespace quorvale::app {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Finishes a request of the app scheme. The content type always goes into the response headers
// too: without it there, scripts see no type (and WebAssembly streaming refuses the module).
void finish_request(WebKitURISchemeRequest* request, unsigned status, std::string_view content_type,
                    std::string body, const HeaderList& extra_headers = {});

} // namespace quorvale::app
