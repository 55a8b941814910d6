#include "../library.h"

#include <dlfcn.h>
#include <string_view>

namespace quorvale::platform {

Result<std::shared_ptr<Library>> Library::open(const std::string& path) {
    // A name without a slash would send dlopen searching the system's library folders.
    const std::string file = path.find('/') == std::string::npos ? "./" + path : path;
    // RTLD_LOCAL keeps one plug-in's symbols from resolving another's.
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* error = dlerror();
        std::string_view reason = error ? error : "the library could not be loaded";
        // The loader repeats the file name in front of its reason; the caller names it already.
        if (reason.starts_with(file + ": ")) reason.remove_prefix(file.size() + 2);
        return fail(std::string(reason));
    }
    return std::shared_ptr<Library>(new Library(handle));
}

Library::~Library() {
    dlclose(handle_);
}

void* Library::symbol(const char* name) const {
    return dlsym(handle_, name);
}

} // namespace quorvale::platform
