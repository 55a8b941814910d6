#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace quorvale::app {

// Links that ask for a new window (target "_blank", window.open) to web, mail and telephone
// addresses open in the system's handler; the window stays where it was. The shell opens no
// windows of its own, so other new-window requests are ignored. Ordinary navigations proceed.
void connect_link_handling(WebKitWebView* view, GtkWindow* window);

} // namespace quorvale::app
