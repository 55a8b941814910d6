/*
 * Reads the extension of a path's last component, in any letter case, to tell whether it names a
 * plug-in bundle and which format loads it.
 */
#include "bundle_path.h"

#include "native/utf8.h"

namespace quorvale {

std::string_view pathExtension(std::string_view path) {
    // Trailing slashes are dropped first, so "Synth.vst3/" still yields "vst3".
    while (!path.empty() && path.back() == '/')
        path.remove_suffix(1);
    const auto slash = path.find_last_of('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

bool isBundlePath(std::string_view path) {
    const std::string extension = asciiLower(pathExtension(path));
    return extension == "clap" || extension == "vst3";
}

PluginFormat formatOf(std::string_view path) {
    // Anything that is not vst3, an empty extension included, maps to CLAP.
    return asciiLower(pathExtension(path)) == "vst3" ? PluginFormat::vst3 : PluginFormat::clap;
}

const char* formatName(PluginFormat format) {
    return format == PluginFormat::vst3 ? "vst3" : "clap";
}

} // namespace quorvale
