/* libbench-startup-trace.so: loaded into vexo-client with LD_PRELOAD by bench/trace-startup, it
 * writes one line per start-up step to standard error: "trace <unix time in ms, 3 decimals>
 * <step> [detail]". It wraps the library calls that mark the steps and passes every call on
 * unchanged, so the client's own code is measured as it ships. Not part of the product. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <brotli/decode.h>
#include <dlfcn.h>
#include <errno.h>
#include <gtk/gtk.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>
#include <webkit2/webkit2.h>

/* The web view's helper processes inherit the preload; they report only when they start. */
static int in_client(void) {
  return strcmp(program_invocation_short_name, "vexo-client") == 0;
}

static void trace(const char* step, const char* detail) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  fprintf(stderr, "trace %.3f %s %s\n", (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6,
          step, detail ? detail : "");
}

/* Declares `real`, the wrapped function as the next library defines it. POSIX lets dlsym's result
 * become a function pointer this way. */
#define NEXT(name)        \
  __typeof__(&name) real; \
  *(void**)(&real) = dlsym(RTLD_NEXT, #name)

__attribute__((constructor)) static void loaded(void) {
  trace(in_client() ? "libraries-loaded" : "helper-started", program_invocation_short_name);
}

gboolean gtk_init_check(int* argc, char*** argv) {
  trace("gtk-init", "start");
  NEXT(gtk_init_check);
  gboolean ok = real(argc, argv);
  trace("gtk-init", "end");
  return ok;
}

WebKitWebContext* webkit_web_context_new_with_website_data_manager(
    WebKitWebsiteDataManager* manager) {
  NEXT(webkit_web_context_new_with_website_data_manager);
  WebKitWebContext* context = real(manager);
  trace("web-context-made", NULL);
  return context;
}

void webkit_web_view_load_uri(WebKitWebView* view, const gchar* uri) {
  trace("load-uri", uri);
  NEXT(webkit_web_view_load_uri);
  real(view, uri);
}

void gtk_widget_show_all(GtkWidget* widget) {
  NEXT(gtk_widget_show_all);
  real(widget);
  trace("window-shown", NULL);
}

const gchar* webkit_uri_scheme_request_get_uri(WebKitURISchemeRequest* request) {
  NEXT(webkit_uri_scheme_request_get_uri);
  const gchar* uri = real(request);
  trace("page-file-asked", uri);
  return uri;
}

void webkit_uri_scheme_request_finish_with_response(WebKitURISchemeRequest* request,
                                                    WebKitURISchemeResponse* response) {
  trace("page-file-answered", webkit_uri_scheme_request_get_path(request));
  NEXT(webkit_uri_scheme_request_finish_with_response);
  real(request, response);
}

WebKitScriptMessageReply* webkit_script_message_reply_ref(WebKitScriptMessageReply* reply) {
  trace("bridge-call-arrived", NULL);
  NEXT(webkit_script_message_reply_ref);
  return real(reply);
}

BrotliDecoderState* BrotliDecoderCreateInstance(brotli_alloc_func alloc, brotli_free_func release,
                                                void* opaque) {
  trace("decompress", "start");
  NEXT(BrotliDecoderCreateInstance);
  return real(alloc, release, opaque);
}

void BrotliDecoderDestroyInstance(BrotliDecoderState* state) {
  NEXT(BrotliDecoderDestroyInstance);
  real(state);
  trace("decompress", "end");
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  if (in_client()) {
    trace("thread-started", NULL);
  }
  NEXT(pthread_create);
  return real(thread, attributes, start, argument);
}

int connect(int fd, __CONST_SOCKADDR_ARG address, socklen_t length) {
  if (address.__sockaddr__->sa_family == AF_INET) {
    char text[64];
    const struct sockaddr_in* inet = address.__sockaddr_in__;
    snprintf(text, sizeof text, "%s:%u", inet_ntoa(inet->sin_addr), ntohs(inet->sin_port));
    trace("service-connect", text);
  }
  NEXT(connect);
  return real(fd, address, length);
}
