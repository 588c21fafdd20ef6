#include "platform/dos/cups_printer.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>

#include "platform/dos/critical_error.h"

namespace {

constexpr const char* kScheme = "cups:";
constexpr std::size_t kSchemeLength = 5;
// A server that does not answer within this time counts as absent, so a
// report to LPT1 never hangs on an unreachable spooler.
constexpr int kConnectMillis = 5000;
constexpr const char* kUntitled = "Tallyhound report";

// The job of the current report run. Every byte of the run is kept until the
// run ends, so that a job the server loses can be sent again from the start.
struct PrintRun {
  std::string queue;
  std::string title;
  bool titled = false;
  bool cancelled = false;
  std::string bytes;
  std::size_t delivered = 0;  // bytes streamed into the current job
  http_t* http = nullptr;
  int job_id = 0;
};
PrintRun g_run;

// Open ports: descriptor (a /dev/null descriptor held for the number) to queue.
std::map<int, std::string> g_ports;

http_t* connect_server() {
  return httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, kConnectMillis,
                      nullptr);
}

bool request_ok() { return cupsLastError() <= IPP_STATUS_OK_CONFLICTING; }

// Asks the server itself, so that an unknown name is refused at once rather
// than looked for on the network.
bool queue_exists(http_t* http, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-name");
  ipp_t* response = cupsDoRequest(http, request, "/");
  const bool found = response && ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING;
  ippDelete(response);
  return found;
}

std::string default_queue(http_t* http) {
  cups_dest_t* dest = cupsGetNamedDest(http, nullptr, nullptr);
  std::string name = dest ? dest->name : "";
  cupsFreeDests(dest ? 1 : 0, dest);
  return name;
}

void drop_connection() {
  if (g_run.http) httpClose(g_run.http);
  g_run.http = nullptr;
}

// Ends the current job on the server without printing it: the streaming
// connection is dropped (the document stays incomplete) and the job cancelled
// over a fresh one.
void cancel_job_on_server() {
  drop_connection();
  if (g_run.job_id == 0) return;
  if (http_t* http = connect_server()) {
    cupsCancelJob2(http, g_run.queue.c_str(), g_run.job_id, 0);
    httpClose(http);
  }
  g_run.job_id = 0;
  g_run.delivered = 0;
}

bool start_job() {
  // A server that goes away mid-job is a failing printer, not the end of the
  // program.
  ::signal(SIGPIPE, SIG_IGN);
  if (!g_run.http) g_run.http = connect_server();
  if (!g_run.http) return false;
  const std::string title = g_run.title.empty() ? kUntitled : g_run.title;
  g_run.job_id = cupsCreateJob(g_run.http, g_run.queue.c_str(), title.c_str(), 0, nullptr);
  if (g_run.job_id == 0) {
    drop_connection();
    return false;
  }
  if (cupsStartDocument(g_run.http, g_run.queue.c_str(), g_run.job_id, title.c_str(), CUPS_FORMAT_TEXT, 1) !=
      HTTP_STATUS_CONTINUE) {
    cancel_job_on_server();
    return false;
  }
  g_run.delivered = 0;
  return true;
}

// Streams what the job has not received yet, starting the job when needed.
bool deliver() {
  if (g_run.job_id == 0 && !start_job()) return false;
  if (g_run.delivered < g_run.bytes.size()) {
    if (cupsWriteRequestData(g_run.http, g_run.bytes.data() + g_run.delivered,
                             g_run.bytes.size() - g_run.delivered) != HTTP_STATUS_CONTINUE) {
      cancel_job_on_server();
      return false;
    }
    g_run.delivered = g_run.bytes.size();
  }
  return true;
}

void reset_run() {
  drop_connection();
  g_run = PrintRun{};
}

// A port the spooler cannot serve fails like a printer that is off line.
void printer_fault() { raise_critical_error(kCharacterDevice, kCritWriteFault); }

}  // namespace

std::string cups_entry_host(const std::string& entry) {
  struct stat st;
  if (::lstat(entry.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return {};
  char target[512];
  const ssize_t n = ::readlink(entry.c_str(), target, sizeof target - 1);
  if (n <= 0) return {};
  const std::string host(target, static_cast<std::size_t>(n));
  return is_cups_host(host) ? host : std::string{};
}

std::string cups_default_host() {
  http_t* http = connect_server();
  if (!http) return {};
  const std::string queue = default_queue(http);
  httpClose(http);
  return queue.empty() ? std::string{} : kScheme + queue;
}

bool is_cups_host(const std::string& host) { return host.compare(0, kSchemeLength, kScheme) == 0; }

int cups_port_open(const std::string& host) {
  http_t* http = connect_server();
  if (!http) {
    set_last_dos_error(2);
    errno = ECONNREFUSED;
    return -1;
  }
  std::string queue = host.substr(kSchemeLength);
  if (queue.empty()) queue = default_queue(http);
  const bool found = !queue.empty() && queue_exists(http, queue);
  httpClose(http);
  if (!found) {
    set_last_dos_error(2);
    errno = ENOENT;
    return -1;
  }
  const int fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  g_ports[fd] = queue;
  return fd;
}

bool is_cups_port(int fd) { return g_ports.count(fd) != 0; }

bool cups_port_write(int fd, const void* buf, std::size_t count) {
  if (g_run.cancelled) return true;  // after Esc nothing of the run is sent
  const std::string& queue = g_ports[fd];
  if (g_run.queue != queue) {
    // A run goes to one destination; a job left from another one is complete.
    if (!g_run.bytes.empty()) print_run_end();
    const std::string title = g_run.title;
    const bool titled = g_run.titled;
    reset_run();
    g_run.queue = queue;
    g_run.title = title;
    g_run.titled = titled;
  }
  const std::size_t before = g_run.bytes.size();
  g_run.bytes.append(static_cast<const char*>(buf), count);
  if (!g_run.titled && g_run.job_id == 0) return true;  // held until the title is known
  if (deliver()) return true;
  g_run.bytes.resize(before);
  printer_fault();
  errno = EIO;
  return false;
}

void cups_port_close(int fd) {
  if (g_ports.erase(fd)) ::close(fd);
}

void print_job_title(const std::string& title) {
  if (g_run.titled) return;
  std::size_t first = title.find_first_not_of(' ');
  std::size_t last = title.find_last_not_of(" \r\n");
  g_run.title = first == std::string::npos ? "" : title.substr(first, last - first + 1);
  g_run.titled = true;
}

void print_job_cancel() {
  cancel_job_on_server();
  g_run.bytes.clear();
  g_run.cancelled = true;
}

bool print_run_end() {
  if (g_run.cancelled || g_run.queue.empty() || g_run.bytes.empty()) {
    reset_run();
    return true;
  }
  if (!deliver()) return false;
  cupsFinishDocument(g_run.http, g_run.queue.c_str());
  if (!request_ok()) {
    cancel_job_on_server();
    return false;
  }
  reset_run();
  return true;
}
