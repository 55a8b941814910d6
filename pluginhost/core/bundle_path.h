#pragma once

#include <string>
#include <string_view>

namespace quorvale {

enum class PluginFormat { clap, vst3 };

// The text after the last dot of the path's last component. A name whose only dot is its
// first character (".clap") has none.
std::string_view pathExtension(std::string_view path);

// A path is a bundle when its extension is clap or vst3, in any letter case.
bool isBundlePath(std::string_view path);

// VST3 for the vst3 extension in any letter case; everything else is treated as CLAP.
PluginFormat formatOf(std::string_view path);
const char* formatName(PluginFormat format);

} // namespace quorvale
