#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <variant>

namespace quorvale::commands {

// Bytes that cross the bridge as they are (audio buffers, files), never as JSON.
struct RawBytes {
    std::string bytes;
};

// One call of a native command: either a JSON argument object or a raw body, plus the request
// headers (names in lower case).
struct Request {
    std::variant<nlohmann::json, RawBytes> payload;
    std::map<std::string, std::string, std::less<>> headers;

    const RawBytes* raw() const { return std::get_if<RawBytes>(&payload); }
    const nlohmann::json* arguments() const { return std::get_if<nlohmann::json>(&payload); }
    const std::string* header(std::string_view name) const {
        const auto found = headers.find(name);
        return found == headers.end() ? nullptr : &found->second;
    }
};

// A command's answer: a JSON value or raw bytes.
using Reply = std::variant<nlohmann::json, RawBytes>;

} // namespace quorvale::commands
