#pragma once

#include <string_view>

// The shell's configuration, fixed at build time.
namespace quorvale::app::config {

inline constexpr std::string_view product_name = "Quorvale";
inline constexpr std::string_view package_description = "Quorvale AI Studio";
inline constexpr std::string_view version = "0.4.0";
// Names the per-user folders that keep the view's profile (local storage, caches).
inline constexpr std::string_view application_id = "app.quorvale.studio";

inline constexpr std::string_view window_label = "main";
inline constexpr std::string_view window_title = "Quorvale";
inline constexpr int window_width = 1440;
inline constexpr int window_height = 900;
inline constexpr int window_min_width = 1024;
inline constexpr int window_min_height = 640;

inline constexpr std::string_view document_scheme = "app";
inline constexpr std::string_view document_origin = "app://localhost";
inline constexpr std::string_view entry_address = "app://localhost/";
// Development runs load the interface from its development server instead.
inline constexpr std::string_view development_origin = "http://127.0.0.1:8080";
inline constexpr std::string_view development_address = "http://127.0.0.1:8080/";
inline constexpr std::string_view command_path_prefix = "/ipc/";

} // namespace quorvale::app::config
