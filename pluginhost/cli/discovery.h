#pragma once

// Which folders a scan searches, which bundles it finds there and in what order.

#include "core/records.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

// How a platform spells lists of folders and joins names onto folders.
enum class PathRules {
    // Lists separated by ';' with double quotes grouping text that holds one; '\' joins, and
    // both '\' and '/' count as separators already present.
    windows,
    // Lists separated by ':' as in PATH; '/' joins.
    posix,
};

// Splits a path list the way the system splits PATH. Empty entries stay, so a set but empty
// variable yields one empty entry; entries are not trimmed or checked.
std::vector<std::string> splitPathList(std::string_view list, PathRules rules);

// `base` and `name` with a separator between them unless `base` is empty or ends with one.
std::string joinPath(std::string_view base, std::string_view name, PathRules rules);

// The environment variables the default roots are built from; nothing for an unset one.
struct RootVariables {
    std::optional<std::string> commonProgramFiles;
    std::optional<std::string> localAppData;
    std::optional<std::string> clapPath;
    std::optional<std::string> vst3Path;
    std::optional<std::string> home;

    static RootVariables ofThisProcess();
};

// The roots the variables name, in order: CommonProgramFiles joined with CLAP and with VST3,
// LOCALAPPDATA joined with Programs/Common/CLAP, every entry of CLAP_PATH, every entry of
// VST3_PATH.
std::vector<std::string> variableRoots(const RootVariables& variables, PathRules rules);

// The roots a scan without arguments searches on this system: the variables' roots, then the
// system's usual plug-in folders (on Linux ~/.clap, /usr/lib/clap, /usr/local/lib/clap, ~/.vst3,
// /usr/lib/vst3, /usr/local/lib/vst3).
std::vector<std::string> defaultRoots(const RootVariables& variables);

// Folders this far below a root are still listed; deeper ones are not.
constexpr int deepestListedLevel = 6;

// Every bundle under the roots, sorted component by component in code-point order, each path
// once. A root that cannot be listed contributes nothing; symbolic links are never entered, but
// a link whose own name is a bundle's is collected.
std::vector<std::string> findBundles(const std::vector<std::string>& roots);

// Finds the bundles under `roots` and describes each one with `probe`, one after another.
ScanReply scanRoots(const std::vector<std::string>& roots,
                    const std::function<BundleProbe(const std::string&)>& probe);

} // namespace quorvale
