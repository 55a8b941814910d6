/*
 * Builds and runs the window. It sets up a web context with a per-user profile, the app scheme
 * backed by the bridge, the bridge script and a view that allows autoplay, inside a decorated
 * top-level window with a minimum size. The view loads the embedded entry page or the development
 * server, and GTK's main loop runs until the window is destroyed. With automation on, driver
 * sessions reuse this one view.
 */
#include "shell_window.h"

#include "app/bridge.h"
#include "app/config.h"
#include "app/document_scheme.h"
#include "app/links.h"

#include <string>

namespace quorvale::app {
namespace {

std::string profile_folder(const char* base) {
    // The folder is the base directory joined with the application id, e.g. "<user data
    // dir>/app.quorvale.studio".
    gchar* path = g_build_filename(base, std::string(config::application_id).c_str(), nullptr);
    std::string folder(path);
    g_free(path);
    return folder;
}

WebKitWebContext* create_context() {
    // The profile (local storage, caches) lives in per-user folders named after the application
    // identifier, so it survives restarts.
    const std::string data = profile_folder(g_get_user_data_dir());
    const std::string cache = profile_folder(g_get_user_cache_dir());
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
    g_object_unref(manager);
    return context;
}

WebKitWebView* on_automation_create_web_view(WebKitAutomationSession*, gpointer view) {
    // Each view a driver session asks for is this existing view, so the driver works in the
    // shell's one window.
    return WEBKIT_WEB_VIEW(view);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(config::product_name).c_str());
    // The numbers match config::version, 0.4.0.
    webkit_application_info_set_version(info, 0, 4, 0);
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_automation_create_web_view), view);
}

GtkWidget* create_window() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(window, std::string(config::window_label).c_str());
    gtk_window_set_title(GTK_WINDOW(window), std::string(config::window_title).c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config::window_width, config::window_height);
    GdkGeometry limits{};
    limits.min_width = config::window_min_width;
    limits.min_height = config::window_min_height;
    // The minimum size is enforced through geometry hints; the default size is only the starting
    // size.
    gtk_window_set_geometry_hints(GTK_WINDOW(window), nullptr, &limits, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);
    gtk_window_set_decorated(GTK_WINDOW(window), TRUE);
    return window;
}

} // namespace

int run_shell_window(const ShellOptions& options, const DocumentTable& documents) {
    WebKitWebContext* context = create_context();
    if (options.automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
    }
    // The bridge lives in this stack frame and the scheme keeps a reference to it. That reference
    // stays valid because gtk_main returns only after the window is gone, and the context is
    // released after that.
    Bridge bridge(commands::desktop_environment(), options.mode);
    register_document_scheme(context, documents, bridge);

    // The script is added before the view exists, so it is present from the first page the view
    // loads.
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    WebKitUserScript* script = create_bridge_script(options.mode);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);

    // Media may start without a gesture; the interface resumes its audio itself either way.
    WebKitWebsitePolicies* policies =
        webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);
    auto* view = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
        "website-policies", policies, "is-controlled-by-automation", options.automation, nullptr));
    g_object_unref(policies);
    g_object_unref(content);
    // The web inspector is turned on only in development runs.
    if (options.mode == RunMode::development) {
        webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
    }

    GtkWidget* window = create_window();
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
    connect_link_handling(view, GTK_WINDOW(window));
    // Destroying the window ends gtk_main, after which the context is released and 0 is returned.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // The view asks to close (a driver ending its session): the window goes with it.
    g_signal_connect_swapped(view, "close", G_CALLBACK(gtk_widget_destroy), window);
    if (options.automation) {
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
    }

    // Development runs load from the development server, whose origin may_call_commands also
    // accepts in that mode.
    const std::string address(options.mode == RunMode::development ? config::development_address
                                                                   : config::entry_address);
    webkit_web_view_load_uri(view, address.c_str());
    gtk_widget_show_all(window);
    gtk_window_present(GTK_WINDOW(window));
    gtk_main();
    g_object_unref(context);
    return 0;
}

} // namespace quorvale::app
