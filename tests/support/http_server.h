#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace tq::test {

// A one-connection web server on 127.0.0.1 at a free port, on a thread of
// its own. It reads the request up to its empty line, then behaves as told.
class LocalHttpServer {
 public:
  enum class Behaviour {
    Answer,           // sends the answer in two pieces and closes
    Silent,           // accepts, reads the request and never answers
    AnswerThenStall,  // sends the answer and keeps the connection open
    HangUpEarly,      // reads a little of the request, says it is done and then resets
  };
  // `delayMs` passes between the request and the first byte of the answer.
  explicit LocalHttpServer(std::string answer, Behaviour behaviour = Behaviour::Answer, int delayMs = 0);
  ~LocalHttpServer();  // ends the thread, whatever it was doing
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:PORT"
  std::string address() const;
  // The request bytes received so far.
  std::string request() const;
  int connections() const { return connections_; }

 private:
  void Serve();
  bool Stopping(int timeoutMs);  // waits up to timeoutMs; true once stop was asked

  std::string answer_;
  Behaviour behaviour_;
  int delayMs_;
  int listener_ = -1;
  int stopPipe_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::string request_;
  std::atomic<int> connections_{0};
  std::thread thread_;
};

// An address on 127.0.0.1 where nothing listens.
std::string ClosedPortAddress();

}  // namespace tq::test
