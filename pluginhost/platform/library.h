#pragma once

#include "native/result.h"

#include <memory>
#include <string>

namespace quorvale::platform {

// A shared library loaded into this process, unloaded when the last owner lets go.
class Library {
public:
    static Result<std::shared_ptr<Library>> open(const std::string& path);
    ~Library();
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    // The exported symbol, or null when the library has none of that name.
    void* symbol(const char* name) const;
    // The loader's own handle, for module entry points that ask for it.
    void* nativeHandle() const { return handle_; }

private:
    explicit Library(void* handle)
        : handle_(handle) {}
    void* handle_;
};

} // namespace quorvale::platform
