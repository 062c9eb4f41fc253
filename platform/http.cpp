/*
 * Makes one HTTP/1.0 GET under a single deadline taken at entry. The URL is split and checked, the
 * host is resolved on a detached thread, each address is tried with a non-blocking connect, the
 * request is sent and up to 2048 bytes are received; HttpReplyText then cuts out the text. Every
 * stage waits against the same deadline, so the ten seconds bound them together, and any failure
 * gives "". The address list and the Socket release what they hold on every return path.
 */
#include "platform/http.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace tq::platform {
namespace {

using Clock = std::chrono::steady_clock;

// Rounds down to whole milliseconds; a passed deadline, or less than 1 ms left, gives 0, which
// callers treat as expired.
int RemainingMs(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for `events` on `fd` until the deadline; false when it passed first.
bool WaitFor(int fd, short events, Clock::time_point deadline) {
  // After EINTR the remaining time is computed again, so a signal never stretches the wait. A
  // ready descriptor includes error and hang-up states; the read or write that follows reports
  // them.
  for (;;) {
    int left = RemainingMs(deadline);
    if (left == 0) return false;
    pollfd p{fd, events, 0};
    int ready = poll(&p, 1, left);
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// getaddrinfo has no time-out of its own and may hang on a dead name
// server, so it runs on a thread of its own that we can walk away from.
// The state is shared: whichever side comes last frees it.
struct Lookup {
  std::mutex mutex;
  std::condition_variable done;
  // finished and abandoned are read and written only under mutex; result passes to exactly one
  // side.
  bool finished = false;
  bool abandoned = false;
  addrinfo* result = nullptr;
};

using AddressList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

AddressList LookUp(const std::string& host, int port, Clock::time_point deadline) {
  // Both the thread and this call hold the shared pointer, so the state lives until the later of
  // the two lets go.
  auto lookup = std::make_shared<Lookup>();
  std::string service = std::to_string(port);
  try {
    std::thread([lookup, host, service] {
      addrinfo hints{};
      hints.ai_family = AF_UNSPEC;
      hints.ai_socktype = SOCK_STREAM;
      hints.ai_flags = AI_NUMERICSERV;
      addrinfo* result = nullptr;
      if (getaddrinfo(host.c_str(), service.c_str(), &hints, &result) != 0) result = nullptr;
      std::lock_guard lock(lookup->mutex);
      // When the caller has already given up, the thread frees the addresses itself; otherwise it
      // hands them over.
      if (lookup->abandoned) {
        if (result) freeaddrinfo(result);
      } else {
        lookup->result = result;
      }
      lookup->finished = true;
      lookup->done.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    // A thread that cannot be started gives an empty list, which HttpGetText treats as a failed
    // lookup.
    return {nullptr, freeaddrinfo};
  }
  std::unique_lock lock(lookup->mutex);
  // The predicate covers spurious wake-ups; false means the deadline passed with finished still
  // false. abandoned is set under the same lock, so the thread sees it and frees its own result.
  if (!lookup->done.wait_until(lock, deadline, [&] { return lookup->finished; })) {
    lookup->abandoned = true;
    return {nullptr, freeaddrinfo};
  }
  addrinfo* result = lookup->result;
  // Clearing the field leaves the returned AddressList as the only owner.
  lookup->result = nullptr;
  return {result, freeaddrinfo};
}

class Socket {
 public:
  // Owns the descriptor and closes it on destruction. A move leaves -1 behind; move assignment
  // swaps, so the descriptor it held before is closed when the other object is destroyed.
  explicit Socket(int fd = -1) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) close(fd_);
  }
  Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Socket& operator=(Socket&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Tries each address in turn without ever blocking past the deadline.
Socket Connect(const addrinfo* addresses, Clock::time_point deadline) {
  // Stops at the end of the list or once the deadline has passed; an empty Socket means no address
  // answered.
  for (const addrinfo* a = addresses; a && RemainingMs(deadline) > 0; a = a->ai_next) {
    Socket s(socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
    if (s.fd() < 0) continue;
    // A non-blocking connect can finish at once, as it may for a local address.
    if (connect(s.fd(), a->ai_addr, a->ai_addrlen) == 0) return s;
    if (errno != EINPROGRESS) continue;
    if (!WaitFor(s.fd(), POLLOUT, deadline)) continue;
    int error = 0;
    socklen_t size = sizeof error;
    // SO_ERROR carries the outcome of the pending connect; a refusal such as ECONNREFUSED moves on
    // to the next address, and the failed socket closes as s goes out of scope.
    if (getsockopt(s.fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) return s;
  }
  return Socket();
}

bool SendAll(int fd, std::string_view bytes, Clock::time_point deadline) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE; a send of 0 bytes
    // counts as failure.
    ssize_t sent = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent > 0) {
      bytes.remove_prefix(static_cast<size_t>(sent));
    } else if (sent < 0 && errno == EINTR) {
      continue;
    } else if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return false;
    } else {
      return false;
    }
  }
  return true;
}

// Reads until the server closes, an error, a full buffer or the deadline;
// whatever arrived by then is the answer.
void Receive(int fd, ReplyBuffer& buffer, Clock::time_point deadline) {
  while (!buffer.Full()) {
    if (!WaitFor(fd, POLLIN, deadline)) return;
    std::span<char> free = buffer.Free();
    // free is never empty here, because the loop runs only while the buffer is not full; a recv of
    // 0 means the server closed.
    ssize_t got = recv(fd, free.data(), free.size(), 0);
    if (got > 0) {
      buffer.Commit(static_cast<size_t>(got));
    } else if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      continue;
    } else {
      return;
    }
  }
}

// Rejects every byte up to 0x20, so spaces count too; bytes from 0x80 up pass.
bool IsUnsafe(std::string_view text) {
  for (unsigned char c : text)
    if (c < 0x21 || c == 0x7f) return true;
  return false;
}

// Each byte becomes the code point of the same value: 0xE9 becomes 0xC3 0xA9.
std::string Latin1ToUtf8(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xc0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3f));
    }
  }
  return out;
}

}  // namespace

bool SplitHttpUrl(std::string_view url, UrlParts& parts) {
  if (IsUnsafe(url)) return false;
  // A scheme, when there is one, comes before the first "/".
  if (size_t scheme = url.find("://"); scheme != std::string_view::npos && scheme < url.find('/'))
    url.remove_prefix(scheme + 3);
  size_t pathStart = url.find('/');
  std::string_view site = url.substr(0, pathStart);
  // The path leaves out its leading "/", which is put back when parts.path is set.
  std::string_view path = pathStart == std::string_view::npos ? std::string_view() : url.substr(pathStart + 1);

  std::string_view host = site, port;
  // "[::1]:8080" gives host "::1" and port "8080"; after the "]" only nothing or ":port" may
  // follow.
  if (site.starts_with('[')) {
    size_t close = site.find(']');
    if (close == std::string_view::npos) return false;
    host = site.substr(1, close - 1);
    std::string_view rest = site.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return false;
    port = rest.substr(rest.empty() ? 0 : 1);
  } else if (size_t colon = site.find(':'); colon != std::string_view::npos) {
    host = site.substr(0, colon);
    port = site.substr(colon + 1);
  }
  if (host.empty()) return false;

  // An empty port, as in "host:/", is the default one.
  int number = 80;
  if (!port.empty()) {
    // Five digits at most, so number cannot overflow; "65536" and "0" fail the range check.
    if (port.size() > 5) return false;
    number = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 65535) return false;
  }
  parts.host = host;
  parts.port = number;
  parts.path = "/" + std::string(path);
  return true;
}

std::string HttpRequestText(const UrlParts& parts, std::string_view agent) {
  std::string request = "GET " + parts.path + " HTTP/1.0\r\n";
  request += "Host: " + parts.host + "\r\n";
  request += "Accept: */*\r\n";
  request += "User-Agent: ";
  request += agent.empty() ? kDefaultHttpAgent : agent;
  request += "\r\n";
  request += "Connection: close\r\n\r\n";
  return request;
}

std::string HttpReplyText(std::string_view answer) {
  // The answer is cut at the buffer size, then at the first zero byte.
  answer = answer.substr(0, ReplyBuffer::kCapacity);
  answer = answer.substr(0, answer.find('\0'));
  constexpr std::string_view kEmptyLine = "\r\n\r\n";
  size_t headerEnd = answer.find(kEmptyLine);
  // Example: "HTTP/1.0 200 OK\r\n\r\n  4567" gives the body "  4567", trimmed to "4567", and the
  // result "456". Only spaces are trimmed, not tabs or line ends.
  if (headerEnd == std::string_view::npos) return "";
  std::string_view body = answer.substr(headerEnd + kEmptyLine.size());
  body = body.substr(0, body.find(kEmptyLine));
  size_t first = body.find_first_not_of(' ');
  // A body that is empty or all spaces gives "".
  if (first == std::string_view::npos) return "";
  body = body.substr(first, body.find_last_not_of(' ') - first + 1);
  return Latin1ToUtf8(body.substr(0, 3));
}

std::string HttpGetText(const std::string& url, const std::string& agent) {
  // Taken before any check, so the deadline covers parsing, lookup, connect, send and receive
  // alike.
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(kHttpTimeoutMs);
  if (url.empty()) return "";
  UrlParts parts;
  // The agent goes into a header line of its own; line breaks in it would
  // make up headers of their own.
  if (!SplitHttpUrl(url, parts)) return "";
  // Unlike the URL, the agent may contain spaces; control bytes and DEL reject it.
  for (unsigned char c : agent)
    if (c < 0x20 || c == 0x7f) return "";

  AddressList addresses = LookUp(parts.host, parts.port, deadline);
  if (!addresses) return "";
  Socket connection = Connect(addresses.get(), deadline);
  if (connection.fd() < 0) return "";
  if (!SendAll(connection.fd(), HttpRequestText(parts, agent), deadline)) return "";
  auto buffer = std::make_unique<ReplyBuffer>();
  Receive(connection.fd(), *buffer, deadline);
  // Whatever arrived is parsed, even after a time-out; a reply cut off before its empty line gives
  // "".
  return HttpReplyText(buffer->Received());
}

}  // namespace tq::platform
