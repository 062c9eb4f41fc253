#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tq::platform {

// The agent sent when the caller names none.
inline constexpr std::string_view kDefaultHttpAgent = "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)";
// The whole exchange, name lookup and connect included, ends within this.
inline constexpr int kHttpTimeoutMs = 10000;

// One HTTP/1.0 GET over a plain TCP connection: the first three characters
// of the answer's body, blanks trimmed, or "" when nothing could be fetched.
// `url` is "http://host[:port]/path" (port 80 when none is given); an empty
// `agent` sends kDefaultHttpAgent. Never raises SIGPIPE.
std::string HttpGetText(const std::string& url, const std::string& agent);

// The parts of the exchange, apart so that tests and the fuzzer reach them.

struct UrlParts {
  std::string host;  // brackets of an IPv6 literal removed
  int port = 80;
  std::string path;  // begins with "/"
};
// False for an empty host, a port that is not 1..65535, or a control
// character or blank anywhere (it would end up inside the request's lines).
bool SplitHttpUrl(std::string_view url, UrlParts& parts);

// The request bytes, exactly as sent.
std::string HttpRequestText(const UrlParts& parts, std::string_view agent);

// Where the answer is received: a fixed 2048 bytes, and what does not fit
// is never read.
class ReplyBuffer {
 public:
  static constexpr std::size_t kCapacity = 2048;
  std::span<char> Free() { return {bytes_ + used_, kCapacity - used_}; }
  void Commit(std::size_t count) { used_ += count < kCapacity - used_ ? count : kCapacity - used_; }
  bool Full() const { return used_ == kCapacity; }
  std::string_view Received() const { return {bytes_, used_}; }

 private:
  char bytes_[kCapacity] = {};
  std::size_t used_ = 0;
};

// The text of an answer: its bytes up to the first zero byte (as ISO 8859-1)
// and of those the body between the first empty line and the next one (or
// the end), blanks trimmed from both ends, first three characters, as UTF-8.
// Status line and headers are not looked at; no empty line gives "".
std::string HttpReplyText(std::string_view answer);

}  // namespace tq::platform
