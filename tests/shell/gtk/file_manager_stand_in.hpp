// Owns org.freedesktop.FileManager1 on the session bus for as long as it lives and records the
// items it is asked to show. Serves on its own thread and connection, so that the code under
// test may call it synchronously from the main thread.
#pragma once

#include <gio/gio.h>

#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vexo::shell::testing {

class FileManagerStandIn {
 public:
  FileManagerStandIn();
  ~FileManagerStandIn();
  FileManagerStandIn(const FileManagerStandIn&) = delete;
  FileManagerStandIn& operator=(const FileManagerStandIn&) = delete;

  // False when there is no session bus or the name is taken.
  bool serving() const { return serving_; }
  std::vector<std::string> shown() const;

 private:
  void serve(std::promise<bool> ready);
  static void on_call(GDBusConnection*, const char*, const char*, const char*, const char* method,
                      GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self);

  GMainContext* context_;
  GMainLoop* loop_;
  bool serving_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> shown_;
  std::thread thread_;
};

}  // namespace vexo::shell::testing
