#pragma once

#include "native/result.h"
#include "request.h"

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace quorvale::commands {

inline constexpr std::size_t max_render_body_bytes = 536'870'912; // 512 MiB

using HostLocator = std::function<Result<std::filesystem::path>()>;

// Lists the installed plug-ins through "quorvale-pluginhost scan <roots…>": the host's scan record
// exactly as printed, as one text value.
Result<Reply> plugin_scan(const Request& request, const HostLocator& locate_host,
                          std::chrono::seconds limit);

// The checks a render request passes before any work starts, in order: a raw body of at most
// 512 MiB and an "x-render-job" header. Takes the body's size only, so that the limit can be
// checked without the bytes. The job text is the decoded header, exactly as the page wrote it:
// the plugin host's strict reader is the one judge of what it holds.
Result<std::string> read_render_job(bool has_raw_body, std::size_t body_bytes,
                                    const std::string* job_header);

// Renders the raw body through one plug-in with "quorvale-pluginhost render" in a scratch
// directory of its own, and replies with the bytes of "out.raw". The job text reaches the host
// unchanged; the scratch files travel as its --input-file and --output-file arguments.
Result<Reply> plugin_render(const Request& request, const HostLocator& locate_host,
                            std::chrono::seconds limit);

} // namespace quorvale::commands
