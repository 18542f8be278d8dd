/* bench-bare-window [--client-settings] HTML_FILE
 * The baseline of the start-up benchmark: a plain GTK window with a WebKitWebView of the same
 * size that loads the given page from a string. A stub bridge reports the page's first command
 * call on stdout as "first-call <unix time in ms>", which the benchmark takes as the moment the
 * page's script ran.
 *
 * With --client-settings the view gets exactly the web context and settings that vexo-client
 * gives its own view (src/shell/gtk/web_view.cpp), so the benchmark can tell what those settings
 * save apart from what the embedding (private scheme, bridge, permissions) costs. Keep the two in
 * step. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <webkit2/webkit2.h>

static const char kStubBridge[] =
    "window.__VEXO__ = Object.freeze({ invoke(command) {"
    "  window.webkit.messageHandlers.bench.postMessage(String(command));"
    "  return new Promise(() => {}); } });";

static void on_message(WebKitUserContentManager* manager, JSCValue* value, gpointer data) {
  (void)manager;
  (void)value;
  gboolean* reported = data;
  if (*reported)
    return;
  *reported = TRUE;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  printf("first-call %lld\n", (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
  fflush(stdout);
}

static gboolean suppress_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent* event,
                                      WebKitHitTestResult* hit, gpointer data) {
  (void)view;
  (void)menu;
  (void)event;
  (void)hit;
  (void)data;
  return TRUE;
}

/* The client's web context: a persistent profile of its own below the user's data and cache
 * folders, with the smallest caches. */
static WebKitWebContext* client_web_context(void) {
  gchar* data_dir = g_build_filename(g_get_user_data_dir(), "bench-bare-window", NULL);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), "bench-bare-window", NULL);
  WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
      "base-data-directory", data_dir, "base-cache-directory", cache_dir, NULL);
  g_free(data_dir);
  g_free(cache_dir);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
  g_object_unref(data);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

static WebKitSettings* client_settings(void) {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  webkit_settings_set_enable_page_cache(settings, FALSE);
  return settings;
}

static GtkWidget* make_view(WebKitUserContentManager* content, gboolean with_client_settings) {
  if (!with_client_settings)
    return webkit_web_view_new_with_user_content_manager(content);
  WebKitWebContext* context = client_web_context();
  WebKitSettings* settings = client_settings();
  GtkWidget* view =
      GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                              content, "settings", settings, NULL));
  g_object_unref(settings);
  g_object_unref(context);
  g_signal_connect(view, "context-menu", G_CALLBACK(suppress_context_menu), NULL);
  return view;
}

int main(int argc, char** argv) {
  gboolean with_client_settings = argc == 3 && strcmp(argv[1], "--client-settings") == 0;
  if (argc != 2 && !with_client_settings) {
    fprintf(stderr, "usage: bench-bare-window [--client-settings] HTML_FILE\n");
    return 2;
  }
  const char* page = argv[argc - 1];
  gchar* html = NULL;
  if (!g_file_get_contents(page, &html, NULL, NULL)) {
    fprintf(stderr, "bench-bare-window: cannot read %s\n", page);
    return 1;
  }
  /* The client's renderer environment too: no DMA-BUF renderer, which it never needs without
   * GPU compositing. */
  if (with_client_settings)
    g_setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", FALSE);
  gtk_init(NULL, NULL);

  gboolean reported = FALSE;
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), &reported);
  WebKitUserScript* stub =
      webkit_user_script_new(kStubBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, stub);
  webkit_user_script_unref(stub);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = make_view(content, with_client_settings);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "about:blank");
  g_free(html);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
