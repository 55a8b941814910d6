/*
 * Finds plug-in bundles under a set of root folders and probes each one. defaultRoots builds the
 * root list from environment variables and fixed system folders. findBundles walks each root to a
 * bounded depth, sorts the paths it finds by their components and drops paths that name the same
 * location. scanRoots then calls the given probe once for each remaining bundle. Path splitting
 * and joining follow POSIX or Windows rules, chosen on each call.
 */
#include "discovery.h"

#include "core/bundle_path.h"
#include "platform/directory.h"
#include "platform/environment.h"

#include <algorithm>

namespace quorvale {

namespace {

bool isSeparator(char c, PathRules rules) {
    return c == '/' || (rules == PathRules::windows && c == '\\');
}

// The parts of a path that decide its identity and order: the root as "/", then every name;
// empty names (doubled separators) and "." after the first part do not count.
std::vector<std::string_view> componentsOf(std::string_view path) {
    // Example: "/a//b/./c.clap" gives {"/", "a", "b", "c.clap"}, and "./x" gives {".", "x"}. So
    // "a/b" and "a//b/" compare equal.
    std::vector<std::string_view> components;
    if (path.starts_with('/')) components.push_back("/");
    std::size_t start = 0;
    // The loop runs while start <= size so that the name after the last separator is read. Setting
    // start to end + 1 then moves past the end and stops the loop.
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view name = path.substr(start, end - start);
        if (!name.empty() && (name != "." || (components.empty() && start == 0)))
            components.push_back(name);
        start = end + 1;
    }
    return components;
}

void walk(const std::string& folder, int level, std::vector<std::string>& bundles) {
    const auto entries = platform::listDirectory(folder);
    // A folder that cannot be listed is skipped without an error.
    if (!entries) return;
    for (const auto& entry : *entries) {
        std::string path = joinPath(folder, entry.name, PathRules::posix);
        // A bundle path is recorded and not entered, even if it is a folder. Other folders are
        // entered only while level is below deepestListedLevel, and roots start at level 0.
        if (isBundlePath(path))
            bundles.push_back(std::move(path));
        else if (entry.kind == platform::EntryKind::folder && level < deepestListedLevel)
            walk(path, level + 1, bundles);
    }
}

} // namespace

std::vector<std::string> splitPathList(std::string_view list, PathRules rules) {
    // The list starts with one empty entry, and empty entries are kept. An empty list therefore
    // gives {""}, and "a::b" gives {"a", "", "b"}.
    std::vector<std::string> entries(1);
    if (rules == PathRules::posix) {
        for (const char c : list)
            if (c == ':')
                entries.emplace_back();
            else
                entries.back().push_back(c);
        return entries;
    }
    // Under Windows rules a ';' inside double quotes stays in the entry and the quotes are
    // dropped. Example: "\"C:\\a;b\";D:\\c" gives {"C:\\a;b", "D:\\c"}.
    bool quoted = false;
    for (const char c : list) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ';' && !quoted)
            entries.emplace_back();
        else
            entries.back().push_back(c);
    }
    return entries;
}

std::string joinPath(std::string_view base, std::string_view name, PathRules rules) {
    std::string joined(base);
    // A separator is added only when the base is non-empty and does not already end in one.
    // Example: "/usr/lib" and "clap" give "/usr/lib/clap", and an empty base gives just the name.
    if (!joined.empty() && !isSeparator(joined.back(), rules))
        joined.push_back(rules == PathRules::windows ? '\\' : '/');
    joined.append(name);
    return joined;
}

RootVariables RootVariables::ofThisProcess() {
    return {platform::environmentVariable("CommonProgramFiles"),
            platform::environmentVariable("LOCALAPPDATA"),
            platform::environmentVariable("CLAP_PATH"), platform::environmentVariable("VST3_PATH"),
            platform::environmentVariable("HOME")};
}

// Roots from commonProgramFiles and localAppData come first, followed by every entry of clapPath
// and then of vst3Path, in their listed order.
std::vector<std::string> variableRoots(const RootVariables& variables, PathRules rules) {
    std::vector<std::string> roots;
    if (variables.commonProgramFiles) {
        roots.push_back(joinPath(*variables.commonProgramFiles, "CLAP", rules));
        roots.push_back(joinPath(*variables.commonProgramFiles, "VST3", rules));
    }
    if (variables.localAppData)
        roots.push_back(joinPath(*variables.localAppData, "Programs/Common/CLAP", rules));
    for (const auto* list : {&variables.clapPath, &variables.vst3Path})
        if (*list)
            for (auto& entry : splitPathList(**list, rules))
                roots.push_back(std::move(entry));
    return roots;
}

std::vector<std::string> defaultRoots(const RootVariables& variables) {
    // The variable lists are always split with POSIX rules, at ':'. Example: with home set to /h,
    // the list ends with /h/.clap, /usr/lib/clap and /usr/local/lib/clap, then the same three for
    // vst3.
    std::vector<std::string> roots = variableRoots(variables, PathRules::posix);
    for (const char* format : {"clap", "vst3"}) {
        if (variables.home)
            roots.push_back(joinPath(*variables.home, std::string(".") + format, PathRules::posix));
        roots.push_back(std::string("/usr/lib/") + format);
        roots.push_back(std::string("/usr/local/lib/") + format);
    }
    return roots;
}

std::vector<std::string> findBundles(const std::vector<std::string>& roots) {
    std::vector<std::string> bundles;
    for (const auto& root : roots)
        walk(root, 0, bundles);
    // stable_sort keeps paths with equal components in the order they were found, and unique keeps
    // the first of each run. So the earliest root that lists a bundle decides which spelling
    // survives.
    std::stable_sort(bundles.begin(), bundles.end(),
                     [](const std::string& a, const std::string& b) {
                         const auto left = componentsOf(a);
                         const auto right = componentsOf(b);
                         return std::lexicographical_compare(left.begin(), left.end(),
                                                             right.begin(), right.end());
                     });
    const auto duplicates =
        std::unique(bundles.begin(), bundles.end(), [](const std::string& a, const std::string& b) {
            return componentsOf(a) == componentsOf(b);
        });
    bundles.erase(duplicates, bundles.end());
    return bundles;
}

ScanReply scanRoots(const std::vector<std::string>& roots,
                    const std::function<BundleProbe(const std::string&)>& probe) {
    ScanReply reply;
    for (const auto& bundle : findBundles(roots))
        reply.bundles.push_back(probe(bundle));
    // searched lists the roots as given, including roots that could not be listed.
    reply.searched = roots;
    return reply;
}

} // namespace quorvale
