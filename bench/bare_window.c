/* bench-bare-window HTML_FILE
 * The baseline of the start-up benchmark: a plain GTK window with a WebKitWebView of the same
 * size that loads the given page from a string. A stub bridge reports the page's first command
 * call on stdout as "first-call <unix time in ms>", which the benchmark takes as the moment the
 * page's script ran. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <time.h>
#include <webkit2/webkit2.h>

static const char kStubBridge[] =
    "window.__VEXO__ = Object.freeze({ invoke(command) {"
    "  window.webkit.messageHandlers.bench.postMessage(String(command));"
    "  return new Promise(() => {}); } });";

static gboolean reported = FALSE;

static void on_message(WebKitUserContentManager* manager, JSCValue* value, gpointer data) {
  (void)manager;
  (void)value;
  (void)data;
  if (reported)
    return;
  reported = TRUE;
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  printf("first-call %lld\n", (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000);
  fflush(stdout);
}

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: bench-bare-window HTML_FILE\n");
    return 2;
  }
  gchar* html = NULL;
  if (!g_file_get_contents(argv[1], &html, NULL, NULL)) {
    fprintf(stderr, "bench-bare-window: cannot read %s\n", argv[1]);
    return 1;
  }
  gtk_init(NULL, NULL);

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  webkit_user_content_manager_register_script_message_handler(content, "bench");
  g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), NULL);
  WebKitUserScript* stub =
      webkit_user_script_new(kStubBridge, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, NULL, NULL);
  webkit_user_content_manager_add_script(content, stub);
  webkit_user_script_unref(stub);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "bare");
  gtk_window_set_default_size(GTK_WINDOW(window), 1180, 780);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  GtkWidget* view = webkit_web_view_new_with_user_content_manager(content);
  g_object_unref(content);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "about:blank");
  g_free(html);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
