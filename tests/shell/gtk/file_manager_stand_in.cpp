#include "file_manager_stand_in.hpp"

namespace vexo::shell::testing {
namespace {

constexpr const char* kInterfaceXml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
    "<arg type='s' name='startup_id' direction='in'/></method>"
    "</interface></node>";

constexpr guint32 kPrimaryOwner = 1;  // RequestName's reply when the name is now ours

}  // namespace

FileManagerStandIn::FileManagerStandIn()
    : context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  std::promise<bool> ready;
  auto started = ready.get_future();
  thread_ = std::thread(&FileManagerStandIn::serve, this, std::move(ready));
  serving_ = started.get();
}

FileManagerStandIn::~FileManagerStandIn() {
  g_main_context_invoke(
      context_,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
}

std::vector<std::string> FileManagerStandIn::shown() const {
  std::lock_guard lock(mutex_);
  return shown_;
}

void FileManagerStandIn::on_call(GDBusConnection*, const char*, const char*, const char*,
                                 const char* method, GVariant* parameters,
                                 GDBusMethodInvocation* invocation, gpointer self) {
  auto* stand_in = static_cast<FileManagerStandIn*>(self);
  if (g_strcmp0(method, "ShowItems") == 0) {
    GVariantIter* uris = nullptr;
    const char* startup_id = nullptr;
    g_variant_get(parameters, "(as&s)", &uris, &startup_id);
    const char* uri = nullptr;
    std::lock_guard lock(stand_in->mutex_);
    while (g_variant_iter_next(uris, "&s", &uri)) {
      stand_in->shown_.emplace_back(uri);
    }
    g_variant_iter_free(uris);
  }
  g_dbus_method_invocation_return_value(invocation, nullptr);
}

void FileManagerStandIn::serve(std::promise<bool> ready) {
  g_main_context_push_thread_default(context_);
  GDBusConnection* connection = nullptr;
  guint registration = 0;
  bool owned = false;
  if (char* address = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)) {
    connection = g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    g_free(address);
  }
  if (connection != nullptr) {
    GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kInterfaceXml, nullptr);
    const GDBusInterfaceVTable vtable{&FileManagerStandIn::on_call, nullptr, nullptr, {}};
    registration =
        g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1",
                                          node->interfaces[0], &vtable, this, nullptr, nullptr);
    g_dbus_node_info_unref(node);
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u /*DO_NOT_QUEUE*/),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply != nullptr) {
      guint32 result = 0;
      g_variant_get(reply, "(u)", &result);
      owned = result == kPrimaryOwner;
      g_variant_unref(reply);
    }
  }
  ready.set_value(owned);
  if (owned) {
    g_main_loop_run(loop_);
  }
  if (connection != nullptr) {
    g_dbus_connection_unregister_object(connection, registration);
    // Closing drops the name, so later callers find no file manager.
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
  }
  g_main_context_pop_thread_default(context_);
}

}  // namespace vexo::shell::testing
