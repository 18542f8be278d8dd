/* libbench-startup-trace.so: loaded with LD_PRELOAD into vexo-client by bench/trace-startup and
 * into each program of bench/run, it writes one line per start-up step to standard error:
 * "trace <unix time in ms, 3 decimals> <step> [detail]". It wraps the library calls that mark the
 * steps and passes every call on unchanged, so the client's own code is measured as it ships.
 * It links no library of the web view's: each wrapped function is found with dlsym, once, and the
 * types it passes on are opaque pointers. Not part of the product. */
#define _GNU_SOURCE
#include <arpa/inet.h>
#include <dlfcn.h>
#include <errno.h>
#include <netinet/in.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

typedef int gboolean;
typedef char gchar;
typedef struct WebObject WebObject; /* every GTK, WebKit and Brotli object: passed on as is */

static void trace(const char* step, const char* detail) {
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  fprintf(stderr, "trace %.3f %s %s\n", (double)now.tv_sec * 1000.0 + (double)now.tv_nsec / 1e6,
          step, detail ? detail : "");
}

/* Declares `real`, the wrapped function as the next library defines it, looked up on the first
 * call only. POSIX lets dlsym's result become a function pointer this way. */
#define NEXT(name)                              \
  static __typeof__(&name) real;                \
  if (real == NULL) {                           \
    *(void**)(&real) = dlsym(RTLD_NEXT, #name); \
  }

/* Only the traced program: the web view's helper processes, D-Bus and the accessibility bus it
 * starts do not inherit the preload, so they run as they would without it. */
__attribute__((constructor)) static void loaded(void) {
  unsetenv("LD_PRELOAD");
  trace("libraries-loaded", program_invocation_short_name);
}

gboolean gtk_init_check(int* argc, char*** argv);
gboolean gtk_init_check(int* argc, char*** argv) {
  trace("gtk-init", "start");
  NEXT(gtk_init_check);
  gboolean ok = real(argc, argv);
  trace("gtk-init", "end");
  return ok;
}

WebObject* webkit_web_context_new_with_website_data_manager(WebObject* manager);
WebObject* webkit_web_context_new_with_website_data_manager(WebObject* manager) {
  NEXT(webkit_web_context_new_with_website_data_manager);
  WebObject* context = real(manager);
  trace("web-context-made", NULL);
  return context;
}

void webkit_web_view_load_uri(WebObject* view, const gchar* uri);
void webkit_web_view_load_uri(WebObject* view, const gchar* uri) {
  trace("load-uri", uri);
  NEXT(webkit_web_view_load_uri);
  real(view, uri);
}

void gtk_widget_show_all(WebObject* widget);
void gtk_widget_show_all(WebObject* widget) {
  NEXT(gtk_widget_show_all);
  real(widget);
  trace("window-shown", NULL);
}

const gchar* webkit_uri_scheme_request_get_uri(WebObject* request);
const gchar* webkit_uri_scheme_request_get_uri(WebObject* request) {
  NEXT(webkit_uri_scheme_request_get_uri);
  const gchar* uri = real(request);
  trace("page-file-asked", uri);
  return uri;
}

const gchar* webkit_uri_scheme_request_get_path(WebObject* request);
void webkit_uri_scheme_request_finish_with_response(WebObject* request, WebObject* response);
void webkit_uri_scheme_request_finish_with_response(WebObject* request, WebObject* response) {
  {
    NEXT(webkit_uri_scheme_request_get_path);
    trace("page-file-answered", real(request));
  }
  NEXT(webkit_uri_scheme_request_finish_with_response);
  real(request, response);
}

WebObject* webkit_script_message_reply_ref(WebObject* reply);
WebObject* webkit_script_message_reply_ref(WebObject* reply) {
  trace("bridge-call-arrived", NULL);
  NEXT(webkit_script_message_reply_ref);
  return real(reply);
}

WebObject* BrotliDecoderCreateInstance(void* alloc, void* release, void* opaque);
WebObject* BrotliDecoderCreateInstance(void* alloc, void* release, void* opaque) {
  trace("decompress", "start");
  NEXT(BrotliDecoderCreateInstance);
  return real(alloc, release, opaque);
}

void BrotliDecoderDestroyInstance(WebObject* state);
void BrotliDecoderDestroyInstance(WebObject* state) {
  NEXT(BrotliDecoderDestroyInstance);
  real(state);
  trace("decompress", "end");
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                   void* argument) {
  trace("thread-started", NULL);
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

/* The client's network library, loaded at run time by its network thread. */
void* dlopen(const char* file, int mode) {
  NEXT(dlopen);
  const int network_library = file != NULL && strstr(file, "libcurl") != NULL;
  if (network_library) {
    trace("network-library-load", "start");
  }
  void* handle = real(file, mode);
  if (network_library) {
    trace("network-library-load", "end");
  }
  return handle;
}
