/*
 * Runs a loopback server on one thread of its own. The constructor binds a listener on a port the
 * kernel picks and starts Serve, which accepts connections one at a time, stores the request under
 * the mutex for request() to read, and replies as behaviour_ says. A pipe carries the stop signal:
 * the destructor writes one byte to it, and every poll in Serve also watches its read end, so any
 * wait ends and the thread returns before join.
 */
#include "tests/support/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace tq::test {
namespace {

int ListenOnLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel choose a free port, and getsockname then reads back which one it chose.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    throw std::runtime_error("bind");
  }
  port = ntohs(address.sin_port);
  return fd;
}

void SendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t sent = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    // A failed or zero-length send gives up silently, and MSG_NOSIGNAL keeps a vanished peer from
    // raising SIGPIPE.
    if (sent <= 0) return;
    done += static_cast<size_t>(sent);
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer(std::string answer, Behaviour behaviour, int delayMs)
    : answer_(std::move(answer)), behaviour_(behaviour), delayMs_(delayMs) {
  listener_ = ListenOnLoopback(port_);
  if (pipe2(stopPipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  thread_ = std::thread([this] { Serve(); });
}

LocalHttpServer::~LocalHttpServer() {
  char byte = 1;
  (void)!write(stopPipe_[1], &byte, 1);
  thread_.join();
  close(listener_);
  close(stopPipe_[0]);
  close(stopPipe_[1]);
}

std::string LocalHttpServer::address() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string LocalHttpServer::request() const {
  std::lock_guard lock(mutex_);
  return request_;
}

bool LocalHttpServer::Stopping(int timeoutMs) {
  pollfd p{stopPipe_[0], POLLIN, 0};
  return poll(&p, 1, timeoutMs) > 0;
}

void LocalHttpServer::Serve() {
  for (;;) {
    pollfd p[2] = {{listener_, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
    if (poll(p, 2, -1) < 0 && errno != EINTR) return;
    // A stop request wins over a connection waiting at the same time.
    if (p[1].revents) return;
    if (!(p[0].revents & POLLIN)) continue;
    int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    ++connections_;
    {
      std::lock_guard lock(mutex_);
      request_.clear();
    }
    // The request, up to its empty line; a peer that says nothing for two
    // seconds has said all it will.
    std::string received;
    // HangUpEarly reads at most 16 bytes, so the rest of the request stays unread in the socket
    // when it is closed.
    size_t limit = behaviour_ == Behaviour::HangUpEarly ? 16 : 1 << 20;
    while (received.find("\r\n\r\n") == std::string::npos && received.size() < limit) {
      pollfd c[2] = {{fd, POLLIN, 0}, {stopPipe_[0], POLLIN, 0}};
      if (poll(c, 2, 2000) <= 0 || c[1].revents) break;
      char buffer[4096];
      // Never asks for more than the limit leaves, so received cannot grow past it.
      ssize_t got = recv(fd, buffer, std::min(sizeof buffer, limit - received.size()), 0);
      if (got <= 0) break;
      received.append(buffer, static_cast<size_t>(got));
      std::lock_guard lock(mutex_);
      request_ = received;
    }
    // A stop that arrives during the delay closes the connection unanswered and ends the thread.
    if (delayMs_ > 0 && Stopping(delayMs_)) {
      close(fd);
      return;
    }
    switch (behaviour_) {
      case Behaviour::Answer:
        // In two pieces, so that the reader has to put them together.
        SendAll(fd, answer_.substr(0, answer_.size() / 2));
        // For example, a 101-byte answer goes out as 50 bytes and then, 50 ms later, the other 51,
        // unless stop arrives in between.
        if (!Stopping(50)) SendAll(fd, answer_.substr(answer_.size() / 2));
        break;
      case Behaviour::AnswerThenStall:
        SendAll(fd, answer_);
        [[fallthrough]];
      case Behaviour::Silent:
        // Waits with no timeout until the destructor asks to stop, holding the connection open the
        // whole time.
        Stopping(-1);
        close(fd);
        return;
      case Behaviour::HangUpEarly:
        // The end of our sending side first, so that the peer is past it
        // when the reset of the unread request reaches it.
        shutdown(fd, SHUT_WR);
        Stopping(200);
        break;
    }
    close(fd);
  }
}

// Takes a free port from the kernel and releases it at once, so nothing listens there when the
// address is returned.
std::string ClosedPortAddress() {
  int port = 0;
  int fd = ListenOnLoopback(port);
  close(fd);
  return "http://127.0.0.1:" + std::to_string(port);
}

}  // namespace tq::test
