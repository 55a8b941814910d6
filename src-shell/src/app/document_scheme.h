#pragma once

#include "app/bridge.h"
#include "app/documents.h"

#include <webkit2/webkit2.h>

namespace quorvale::app {

// Serves app://localhost/: the embedded documents, and the bridge under /ipc/. The scheme is
// secure (so pages get the features of a secure context) and CORS-enabled.
void register_document_scheme(WebKitWebContext* context, const DocumentTable& documents,
                              Bridge& bridge);

} // namespace quorvale::app
