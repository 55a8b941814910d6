/*
 * Reaches the desktop session through GIO: opening addresses with the default handler, finding the
 * Downloads folder and revealing a file. Revealing first asks the session bus's FileManager1
 * service asynchronously; if the bus is unreachable the parent folder is opened right away, and if
 * the call later fails the completion callback opens the folder instead. The folder path travels
 * to that callback on the heap and the callback frees it.
 */
#include "desktop.h"

#include "open_address.h"

#include <gio/gio.h>
#include <memory>

namespace quorvale::commands {
namespace fs = std::filesystem;
namespace {

// Lets a unique_ptr release strings that GLib allocated and expects to be freed with g_free.
struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
using OwnedText = std::unique_ptr<char, GFreeDeleter>;

// Takes ownership of the GError and clears it; a null error still yields the text "unknown error".
std::string take_error(GError* error) {
    std::string text = error ? error->message : "unknown error";
    g_clear_error(&error);
    return text;
}

std::optional<std::string> open_folder(const fs::path& folder) {
    // g_filename_to_uri rejects relative paths, so such a folder is refused with "not a local
    // folder".
    const OwnedText uri(g_filename_to_uri(folder.c_str(), nullptr, nullptr));
    if (!uri) {
        return "not a local folder";
    }
    return open_with_system_handler(uri.get());
}

void on_show_items_finished(GObject* bus, GAsyncResult* result, gpointer folder_data) {
    // Adopts the path allocated in show_in_file_manager, so it is freed on both returns below.
    const std::unique_ptr<fs::path> folder(static_cast<fs::path*>(folder_data));
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error);
    if (reply != nullptr) {
        g_variant_unref(reply);
        return;
    }
    // No file manager answers on this bus: the folder itself is the next best thing.
    g_message("the file manager did not answer (%s); opening the folder instead", error->message);
    g_clear_error(&error);
    if (auto failure = open_folder(*folder)) {
        g_warning("cannot open %s: %s", folder->c_str(), failure->c_str());
    }
}

} // namespace

std::optional<std::string> open_with_system_handler(const std::string& address) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(address.c_str(), nullptr, &error)) {
        return take_error(error);
    }
    return std::nullopt;
}

Result<fs::path> user_downloads_folder() {
    // The XDG setting wins; only when GLib reports none is "Downloads" under the home folder used,
    // and an empty home string is an error.
    if (const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) {
        return fs::path(configured);
    }
    const char* home = g_get_home_dir();
    if (home == nullptr || *home == '\0') {
        return Error{"no downloads folder: the home folder is not known"};
    }
    return fs::path(home) / "Downloads";
}

std::optional<std::string> show_in_file_manager(const fs::path& file) {
    GError* error = nullptr;
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        g_clear_error(&error);
        // Without a session bus the D-Bus route is skipped and the containing folder is opened
        // synchronously, so its failure text is returned.
        return open_folder(file.parent_path());
    }
    const OwnedText uri(g_filename_to_uri(file.c_str(), nullptr, &error));
    if (!uri) {
        // The bus reference taken above is released on this early return too.
        g_object_unref(bus);
        return take_error(error);
    }
    const char* uris[] = {uri.get(), nullptr};
    // The call does not wait for the file manager; success here means only that the request was
    // sent, and a later failure is handled in on_show_items_finished, which receives and deletes
    // the heap copy of the parent folder.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                           nullptr, on_show_items_finished, new fs::path(file.parent_path()));
    g_object_unref(bus);
    return std::nullopt;
}

} // namespace quorvale::commands
