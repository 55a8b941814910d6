/*
 * Writes compact JSON through a small comma-tracking state machine, and reads JSON through
 * nlohmann::json with a duplicate-key check. ObjectReader then wraps field access and throws a
 * ReadError whose message names the quoted key path. The Writer depends on callers balancing begin
 * and end calls and giving each key exactly one value. containerHasItems_ holds one flag per open
 * container, and afterKey_ suppresses the comma between a key and its value. ObjectReader keeps a
 * reference into the parsed Value, so that Value must outlive it.
 */
#include "json.h"

#include "decimal.h"

#include <cmath>
#include <limits>
#include <set>

namespace quorvale::json {

std::string numberText(double value) {
    if (!std::isfinite(value)) return "null";
    std::string text = shortestDecimal(value);
    // Integral results gain ".0" so they read back as floating point: 44100 becomes "44100.0",
    // while "1e21" and "0.25" stay as they are.
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

std::string stringLiteral(std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out.push_back(hex[(c >> 4) & 0xF]);
                out.push_back(hex[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
    return out;
}

void Writer::beforeValue() {
    // A value directly after a key takes no comma; the flag is consumed here.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!containerHasItems_.empty()) {
        // Each item after the first in the innermost open container is preceded by a comma; at top
        // level no comma is ever written.
        if (containerHasItems_.back()) out_.push_back(',');
        containerHasItems_.back() = true;
    }
}

void Writer::open(char bracket) {
    beforeValue();
    out_.push_back(bracket);
    containerHasItems_.push_back(false);
}

void Writer::close(char bracket) {
    // The bracket is written as given and not matched against the one that opened the container,
    // so callers must pair begin and end calls of the same kind.
    containerHasItems_.pop_back();
    out_.push_back(bracket);
}

Writer& Writer::beginObject() {
    open('{');
    return *this;
}
Writer& Writer::endObject() {
    close('}');
    return *this;
}
Writer& Writer::beginArray() {
    open('[');
    return *this;
}
Writer& Writer::endArray() {
    close(']');
    return *this;
}

Writer& Writer::key(std::string_view name) {
    beforeValue();
    out_ += stringLiteral(name);
    out_.push_back(':');
    afterKey_ = true;
    return *this;
}

Writer& Writer::string(std::string_view text) {
    beforeValue();
    out_ += stringLiteral(text);
    return *this;
}

Writer& Writer::nullableString(const std::optional<std::string>& text) {
    if (!text) {
        // Null still counts as an item, so it gets its separator like any other value.
        beforeValue();
        out_ += "null";
        return *this;
    }
    return string(*text);
}

Writer& Writer::number(double value) {
    beforeValue();
    out_ += numberText(value);
    return *this;
}

Writer& Writer::integer(std::uint64_t value) {
    beforeValue();
    out_ += std::to_string(value);
    return *this;
}

Writer& Writer::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
    return *this;
}

Writer& Writer::stringArray(const std::vector<std::string>& texts) {
    beginArray();
    for (const auto& text : texts)
        string(text);
    return endArray();
}

namespace {

struct DuplicateKey {
    std::string key;
};

// nlohmann prefixes its messages with "[json.exception.parse_error.101] "; the rest already
// names line and column.
std::string withoutExceptionTag(std::string_view what) {
    if (!what.empty() && what.front() == '[') {
        // Only a leading tag closed by "] " is removed; any other message is kept whole.
        const auto end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

} // namespace

Result<Value> parse(std::string_view text) {
    // One key set per open object; the parser reports keys before their values.
    std::vector<std::set<std::string>> openObjects;
    // Called by nlohmann's parser for each event. Returning true keeps every value, and a
    // duplicate is reported by throwing out of the parse.
    auto detectDuplicates = [&](int, Value::parse_event_t event, Value& parsed) {
        switch (event) {
        case Value::parse_event_t::object_start:
            openObjects.emplace_back();
            break;
        case Value::parse_event_t::object_end:
            openObjects.pop_back();
            break;
        case Value::parse_event_t::key: {
            auto key = parsed.get<std::string>();
            // Keys are compared as exact strings within one object, so the same key in sibling or
            // nested objects is allowed; {"a":1,"a":2} fails with duplicate key "a".
            if (!openObjects.back().insert(key).second) throw DuplicateKey{std::move(key)};
            break;
        }
        default:
            break;
        }
        return true;
    };
    try {
        // nlohmann's parse of an iterator range rejects anything but white space after the value,
        // which enforces the no-trailing-text rule.
        return Value::parse(text.begin(), text.end(), detectDuplicates);
    } catch (const DuplicateKey& duplicate) {
        return fail("duplicate key " + stringLiteral(duplicate.key));
    } catch (const Value::exception& error) {
        return fail(withoutExceptionTag(error.what()));
    }
}

ObjectReader::ObjectReader(const Value& object, std::string location)
    : object_(object)
    , location_(std::move(location)) {
    // The check runs at construction, so a non-object fails before any field is read; an empty
    // location is named "the record".
    if (!object_.is_object())
        throw ReadError{(location_.empty() ? std::string("the record") : stringLiteral(location_)) +
                        " must be a JSON object"};
}

std::string ObjectReader::where(const char* key) const {
    // Location "plugins[0]" with key "name" gives the JSON string literal of "plugins[0].name".
    return stringLiteral(location_.empty() ? std::string(key) : location_ + "." + key);
}

bool ObjectReader::has(const char* key) const {
    return object_.contains(key);
}

const Value& ObjectReader::field(const char* key) const {
    const auto it = object_.find(key);
    if (it == object_.end()) throw ReadError{"missing key " + where(key)};
    return *it;
}

std::string ObjectReader::text(const char* key) const {
    const Value& value = field(key);
    if (!value.is_string()) throw ReadError{where(key) + " must be text"};
    return value.get<std::string>();
}

std::optional<std::string> ObjectReader::nullableText(const char* key) const {
    const Value& value = field(key);
    // Here null means there is no text, but the key itself must be present; optionalText handles a
    // key that may be missing.
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw ReadError{where(key) + " must be text or null"};
    return value.get<std::string>();
}

std::optional<std::string> ObjectReader::optionalText(const char* key) const {
    if (!has(key)) return std::nullopt;
    return text(key);
}

bool ObjectReader::boolean(const char* key) const {
    const Value& value = field(key);
    if (!value.is_boolean()) throw ReadError{where(key) + " must be true or false"};
    return value.get<bool>();
}

double numberValue(const Value& value, const std::string& where) {
    // Null reads back as NaN, pairing with numberText, which writes every non-finite value as
    // null; an infinity therefore comes back as NaN.
    if (value.is_null()) return std::numeric_limits<double>::quiet_NaN();
    if (!value.is_number()) throw ReadError{where + " must be a number"};
    return value.get<double>();
}

double ObjectReader::number(const char* key) const {
    return numberValue(field(key), where(key));
}

std::uint64_t ObjectReader::unsignedInteger(const char* key, std::uint64_t max,
                                            const char* typeName) const {
    const Value& value = field(key);
    // is_number_unsigned excludes negatives and floats. -1 or 70000 against a 16-bit max reports
    // "is out of range for an unsigned 16-bit integer", while 1.5 or 2.0 reports "must be an
    // unsigned 16-bit integer".
    const bool inRange = value.is_number_unsigned() && value.get<std::uint64_t>() <= max;
    if (!inRange) {
        const bool integral = value.is_number_integer();
        throw ReadError{where(key) + (integral ? " is out of range for " : " must be ") +
                        "an unsigned " + typeName + " integer"};
    }
    return value.get<std::uint64_t>();
}

std::vector<std::string> ObjectReader::textArray(const char* key) const {
    std::vector<std::string> texts;
    const Value& values = array(key);
    for (const Value& value : values) {
        // The whole array fails at the first non-text item; the message names the array, not the
        // item's index.
        if (!value.is_string()) throw ReadError{where(key) + " must hold only text"};
        texts.push_back(value.get<std::string>());
    }
    return texts;
}

const Value& ObjectReader::array(const char* key) const {
    const Value& value = field(key);
    if (!value.is_array()) throw ReadError{where(key) + " must be an array"};
    return value;
}

const Value& ObjectReader::object(const char* key) const {
    const Value& value = field(key);
    if (!value.is_object()) throw ReadError{where(key) + " must be an object"};
    return value;
}

} // namespace quorvale::json
