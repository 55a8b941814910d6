/*
 * Keeps the shell to its one window. A new-window request is refused whether it arrives as a
 * new-window policy decision or as a request to create a view. Its address goes to the desktop's
 * handler only when is_external_address accepts it.
 */
#include "links.h"

#include "commands/open_address.h"

namespace quorvale::app {
namespace {

void open_outside(GtkWindow* window, const char* address) {
    if (address == nullptr || !commands::is_external_address(address)) {
        return;
    }
    GError* error = nullptr;
    if (!gtk_show_uri_on_window(window, address, GDK_CURRENT_TIME, &error)) {
        // A failure is only logged; the page sees no error.
        g_warning("cannot open %s: %s", address, error->message);
        g_clear_error(&error);
    }
}

const char* address_of(WebKitNavigationAction* action) {
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer window) {
    // Returning FALSE leaves every other decision to WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    open_outside(GTK_WINDOW(window),
                 address_of(webkit_navigation_policy_decision_get_navigation_action(navigation)));
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer window) {
    open_outside(GTK_WINDOW(window), address_of(action));
    // Returning no view means no window is created.
    return nullptr;
}

} // namespace

void connect_link_handling(WebKitWebView* view, GtkWindow* window) {
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), window);
    g_signal_connect(view, "create", G_CALLBACK(on_create), window);
}

} // namespace quorvale::app
