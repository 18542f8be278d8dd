// bench-exchange: what one fetch_version costs the client, against a bare libcurl request.
//
//   bench-exchange --base URL --ca PEM [--runs N] [--invoke VEXO_INVOKE --endless-base URL]
//
// Runs N fetch_version calls through the program's command table (the built-in endpoint with
// its built-in roots, the base address replaced), one after another, alternating with N bare
// libcurl GETs of the same address that trust only the one root in PEM (a fresh handle each,
// HTTP/1.1, TLS 1.2+, as the client sets up its own). For each: wall-clock latency and the
// processor time of this whole process (every thread: the caller, the network thread, the
// workers), as median and 99th percentile. With --invoke it then runs VEXO_INVOKE once per
// command against ENDLESS-BASE, whose answers never end, and reports that process's peak
// resident size (on Linux). Prints one table (Markdown) and nothing else on standard output. It
// builds for Windows too, to compare the two requests under wine.
#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "process_probe.hpp"

#include "commands/command_table.hpp"
#include "service/service_endpoint.hpp"

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
  std::string base;
  std::string ca_file;
  int runs = 200;
  std::string invoke;
  std::string endless_base;
};

struct Sample {
  double wall_ms = 0;
  double cpu_ms = 0;
};

template <class Work>
Sample measure(Work&& work, bool& ok) {
  const double cpu_before = bench::process_cpu_ms();
  const auto wall_before = Clock::now();
  ok = work();
  Sample sample;
  sample.wall_ms = std::chrono::duration<double, std::milli>(Clock::now() - wall_before).count();
  sample.cpu_ms = bench::process_cpu_ms() - cpu_before;
  return sample;
}

// One fetch_version through the command table, waited for.
bool client_call(const std::shared_ptr<const vexo::ServiceEndpoint>& endpoint) {
  auto done = std::make_shared<std::promise<vexo::CallOutcome>>();
  std::future<vexo::CallOutcome> outcome = done->get_future();
  vexo::dispatch(
      vexo::Call{"fetch_version", std::string("{}"),
                 [done](vexo::CallOutcome result) { done->set_value(std::move(result)); }},
      endpoint);
  return outcome.get().ok;
}

std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* out) {
  static_cast<std::string*>(out)->append(data, size * count);
  return size * count;
}

// One bare request: a fresh handle trusting only `ca_pem`.
bool bare_call(const std::string& url, const std::string& ca_pem) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) {
    return false;
  }
  curl_blob roots{const_cast<char*>(ca_pem.data()), ca_pem.size(), CURL_BLOB_NOCOPY};
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_CAINFO, static_cast<const char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &roots);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 10000L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &keep_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, static_cast<void*>(&body));
  long status = 0;
  const bool ok = curl_easy_perform(curl) == CURLE_OK &&
                  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
                  status == 200 && !body.empty();
  curl_easy_cleanup(curl);
  return ok;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) {
    return 0;
  }
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(rank, values.size() - 1)];
}

struct Stats {
  double wall_median, wall_p99, cpu_median, cpu_p99;
};

Stats stats(const std::vector<Sample>& samples) {
  std::vector<double> wall;
  std::vector<double> cpu;
  for (const Sample& s : samples) {
    wall.push_back(s.wall_ms);
    cpu.push_back(s.cpu_ms);
  }
  return {percentile(wall, 0.5), percentile(wall, 0.99), percentile(cpu, 0.5),
          percentile(cpu, 0.99)};
}

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--base") {
      options.base = value;
    } else if (flag == "--ca") {
      options.ca_file = value;
    } else if (flag == "--runs") {
      options.runs = std::stoi(value);
    } else if (flag == "--invoke") {
      options.invoke = value;
    } else if (flag == "--endless-base") {
      options.endless_base = value;
    } else {
      return false;
    }
  }
  return argc % 2 == 1 && !options.base.empty() && !options.ca_file.empty() && options.runs > 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: bench-exchange --base URL --ca PEM [--runs N] "
                 "[--invoke VEXO_INVOKE --endless-base URL]\n";
    return 2;
  }
  std::ifstream in(options.ca_file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string ca_pem = text.str();
  curl_global_init(CURL_GLOBAL_DEFAULT);

  vexo::ServiceEndpoint builtin = vexo::builtin_endpoint();
  builtin.base = options.base;
  const auto endpoint = std::make_shared<const vexo::ServiceEndpoint>(builtin);
  const std::string url = options.base + "/version";

  // Warm up both (the client's first call builds its trust store and threads once).
  for (int i = 0; i < 3; ++i) {
    if (!client_call(endpoint) || !bare_call(url, ca_pem)) {
      std::cerr << "bench-exchange: a warm-up request failed against " << url << "\n";
      return 1;
    }
  }
  std::vector<Sample> client;
  std::vector<Sample> bare;
  int failures = 0;
  for (int i = 0; i < options.runs; ++i) {
    bool ok = false;
    client.push_back(measure([&] { return client_call(endpoint); }, ok));
    failures += ok ? 0 : 1;
    bare.push_back(measure([&] { return bare_call(url, ca_pem); }, ok));
    failures += ok ? 0 : 1;
  }
  const Stats c = stats(client);
  const Stats b = stats(bare);
  std::printf("One fetch_version on loopback, %d sequential runs each, alternating (%d failed)\n\n",
              options.runs, failures);
  std::printf("| request | latency median | latency p99 | processor median | processor p99 |\n");
  std::printf("|---|---|---|---|---|\n");
  std::printf(
      "| vexo fetch_version (command table, built-in roots) | %.2f ms | %.2f ms | %.2f ms | "
      "%.2f ms |\n",
      c.wall_median, c.wall_p99, c.cpu_median, c.cpu_p99);
  std::printf("| bare libcurl, one root | %.2f ms | %.2f ms | %.2f ms | %.2f ms |\n", b.wall_median,
              b.wall_p99, b.cpu_median, b.cpu_p99);
  std::printf("| ratio (vexo / bare) | %.2f× | %.2f× | %.2f× | %.2f× |\n",
              c.wall_median / b.wall_median, c.wall_p99 / b.wall_p99, c.cpu_median / b.cpu_median,
              c.cpu_p99 / b.cpu_p99);

  if (!options.invoke.empty() && !options.endless_base.empty() && bench::kChildPeakMeasured) {
    std::printf("\nOne call that meets an endless body (vexo-invoke, whole process)\n\n");
    std::printf("| command | peak resident | ended | after | message |\n|---|---|---|---|---|\n");
    const std::string payload =
        R"({"payload":{"project_name":"x","load_t":1,"radius_m":1,"lift_height_m":1}})";
    const std::vector<std::pair<std::string, std::vector<std::string>>> runs = {
        {"vexo-invoke (no call)", {options.invoke, "--base", options.endless_base, "nothing"}},
        {"fetch_version", {options.invoke, "--base", options.endless_base, "fetch_version"}},
        {"generate_plan",
         {options.invoke, "--base", options.endless_base, "generate_plan", payload}}};
    for (const auto& [name, arguments] : runs) {
      const bench::ChildPeak peak = bench::child_peak(arguments, std::chrono::seconds(15));
      std::printf("| %s | %.1f MiB | %s | %.1f s | %s |\n", name.c_str(), peak.peak_mib,
                  peak.ended ? "by itself" : "killed at the bench's 15 s", peak.seconds,
                  peak.output.substr(0, 80).c_str());
    }
  }
  std::fflush(stdout);
  // Whatever the client still holds goes with the process.
  std::_Exit(failures == 0 ? 0 : 1);
}
