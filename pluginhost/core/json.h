#pragma once

// The strict JSON layer under the plug-in records: an exact compact writer and a reader that
// rejects duplicate keys and trailing text and names what is wrong.

#include "native/result.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale::json {

using Value = nlohmann::json;

// Shortest round-trip text that always carries a fraction or an exponent ("1.0", "1e-7");
// non-finite values are written as null.
std::string numberText(double value);

// A JSON string literal with only the required escapes; other bytes pass through unchanged.
std::string stringLiteral(std::string_view text);

// Writes compact JSON: no spaces, keys in the order they are written.
class Writer {
public:
    Writer& beginObject();
    Writer& endObject();
    Writer& beginArray();
    Writer& endArray();
    Writer& key(std::string_view name);
    Writer& string(std::string_view text);
    Writer& nullableString(const std::optional<std::string>& text);
    Writer& number(double value);
    Writer& integer(std::uint64_t value);
    Writer& boolean(bool value);
    Writer& stringArray(const std::vector<std::string>& texts);

    std::string take() { return std::move(out_); }

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    std::string out_;
    std::vector<bool> containerHasItems_;
    bool afterKey_ = false;
};

// Parses one JSON value; white space may surround it, nothing else may follow it. Duplicate
// keys in an object are an error. Syntax errors name the line and column.
Result<Value> parse(std::string_view text);

// Thrown by the field readers below and turned into an Error by the record readers.
struct ReadError {
    std::string message;
};

// Reads the fields of one object, naming the key (and where it sits) in every error.
class ObjectReader {
public:
    ObjectReader(const Value& object, std::string location);

    bool has(const char* key) const;
    std::string text(const char* key) const;
    std::optional<std::string> nullableText(const char* key) const;
    std::optional<std::string> optionalText(const char* key) const;
    bool boolean(const char* key) const;
    // A number field; null stands for a value that is not finite.
    double number(const char* key) const;
    std::uint64_t unsignedInteger(const char* key, std::uint64_t max, const char* typeName) const;
    std::vector<std::string> textArray(const char* key) const;
    const Value& array(const char* key) const;
    const Value& object(const char* key) const;
    std::string where(const char* key) const;

private:
    const Value& field(const char* key) const;

    const Value& object_;
    std::string location_;
};

double numberValue(const Value& value, const std::string& where);

} // namespace quorvale::json
