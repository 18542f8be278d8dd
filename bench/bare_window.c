/* bench-bare-window [--client-settings] HTML_FILE
 * bench-bare-window --floor FOLDER
 * The baselines of the start-up benchmark: a plain GTK window with a WebKitWebView of the same
 * size. A stub bridge reports the page's first command call on stdout as
 * "first-call <unix time in ms>", which the benchmark takes as the moment the page's script ran.
 *
 * HTML_FILE: the page inlined, loaded from a string (the old bare window). With
 * --client-settings the view gets exactly the web context and settings that vexo-client gives
 * its own view (src/shell/gtk/web_view_settings.cpp). Keep the two in step.
 *
 * --floor: the fair floor. The client's web context and settings, and the page's own files
 * served through a vexo:// scheme from memory: FOLDER holds each file Brotli-compressed as the
 * client embeds them (PATH.br) and manifest.txt with a line "PATH SIZE" each, SIZE the
 * decompressed size; a file is decompressed when asked for, as the client does. Its bridge is a
 * script message handler with a reply, as the client's. */
#include <brotli/decode.h>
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

/* The floor's bridge: a message with a reply, the reply held and never sent, as a call that is
 * still running. */
static gboolean on_message_with_reply(WebKitUserContentManager* manager, JSCValue* value,
                                      WebKitScriptMessageReply* reply, gpointer data) {
  webkit_script_message_reply_ref(reply);
  on_message(manager, value, data);
  return TRUE;
}

typedef struct {
  gchar* compressed;
  gsize compressed_size;
  gsize size;
} PageFile;

static const char* content_type_of(const char* path) {
  const char* dot = strrchr(path, '.');
  if (dot && strcmp(dot, ".html") == 0)
    return "text/html";
  if (dot && strcmp(dot, ".js") == 0)
    return "text/javascript";
  if (dot && strcmp(dot, ".css") == 0)
    return "text/css";
  return "application/octet-stream";
}

static void answer_page_file(WebKitURISchemeRequest* request, gpointer data) {
  GHashTable* files = data;
  const PageFile* file = g_hash_table_lookup(files, webkit_uri_scheme_request_get_path(request));
  guint8* body = file ? g_malloc(file->size ? file->size : 1) : NULL;
  size_t size = file ? file->size : 0;
  if (!file || BrotliDecoderDecompress(file->compressed_size, (const guint8*)file->compressed,
                                       &size, body) != BROTLI_DECODER_RESULT_SUCCESS) {
    g_free(body);
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const char* type = content_type_of(webkit_uri_scheme_request_get_path(request));
  GInputStream* stream = g_memory_input_stream_new_from_data(body, (gssize)size, g_free);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, (gint64)size);
  webkit_uri_scheme_response_set_status(response, 200, NULL);
  webkit_uri_scheme_response_set_content_type(response, type);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", type);
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

/* FOLDER's files, by path; NULL if the manifest or a file cannot be read. */
static GHashTable* read_page_files(const char* folder) {
  gchar* manifest_file = g_build_filename(folder, "manifest.txt", NULL);
  gchar* manifest = NULL;
  gboolean read = g_file_get_contents(manifest_file, &manifest, NULL, NULL);
  g_free(manifest_file);
  if (!read)
    return NULL;
  GHashTable* files = g_hash_table_new(g_str_hash, g_str_equal);
  gchar** lines = g_strsplit(manifest, "\n", -1);
  g_free(manifest);
  for (gchar** line = lines; *line && read; ++line) {
    gchar path[512];
    unsigned long size = 0;
    if (sscanf(*line, "%511s %lu", path, &size) != 2)
      continue;
    PageFile* file = g_new0(PageFile, 1);
    file->size = size;
    gchar* name = g_strconcat(path, ".br", NULL);
    gchar* compressed = g_build_filename(folder, name, NULL);
    read = g_file_get_contents(compressed, &file->compressed, &file->compressed_size, NULL);
    g_free(compressed);
    g_free(name);
    g_hash_table_insert(files, g_strdup(path), file);
  }
  g_strfreev(lines);
  return read ? files : NULL;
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
  gboolean floor = argc == 3 && strcmp(argv[1], "--floor") == 0;
  gboolean with_client_settings = floor || (argc == 3 && strcmp(argv[1], "--client-settings") == 0);
  if (argc != 2 && !with_client_settings) {
    fprintf(stderr,
            "usage: bench-bare-window [--client-settings] HTML_FILE\n"
            "       bench-bare-window --floor FOLDER\n");
    return 2;
  }
  const char* page = argv[argc - 1];
  gchar* html = NULL;
  GHashTable* files = NULL;
  if (floor ? (files = read_page_files(page)) == NULL
            : !g_file_get_contents(page, &html, NULL, NULL)) {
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
  if (floor) {
    webkit_user_content_manager_register_script_message_handler_with_reply(content, "bench", NULL);
    g_signal_connect(content, "script-message-with-reply-received::bench",
                     G_CALLBACK(on_message_with_reply), &reported);
  } else {
    webkit_user_content_manager_register_script_message_handler(content, "bench");
    g_signal_connect(content, "script-message-received::bench", G_CALLBACK(on_message), &reported);
  }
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
  if (floor) {
    webkit_web_context_register_uri_scheme(webkit_web_view_get_context(WEBKIT_WEB_VIEW(view)),
                                           "vexo", answer_page_file, files, NULL);
    webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "vexo://localhost/index.html");
  } else {
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), html, "about:blank");
    g_free(html);
  }
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
