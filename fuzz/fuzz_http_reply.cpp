// Answers of a web server, as the update check receives them: the first
// byte sets the size of the pieces the rest arrives in; the pieces go into
// the 2048-byte reply buffer and the text is read from what it holds.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>

#include "platform/http.h"

namespace {

// The text is at most three ISO 8859-1 characters, as UTF-8.
bool PlausibleText(const std::string& text) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      if ((c & 0xfe) != 0xc2 || i + 1 >= text.size() || (text[i + 1] & 0xc0) != 0x80) return false;
      ++i;
    }
    ++characters;
  }
  return characters <= 3 && text.find('\0') == std::string::npos && (text.empty() || text.front() != ' ');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t piece = 1 + data[0];
  std::string_view answer(reinterpret_cast<const char*>(data + 1), size - 1);

  tq::platform::ReplyBuffer buffer;
  for (size_t at = 0; at < answer.size() && !buffer.Full(); at += piece) {
    std::span<char> free = buffer.Free();
    size_t count = std::min({piece, answer.size() - at, free.size()});
    std::memcpy(free.data(), answer.data() + at, count);
    buffer.Commit(count);
  }
  if (buffer.Received() != answer.substr(0, tq::platform::ReplyBuffer::kCapacity)) std::abort();

  std::string text = tq::platform::HttpReplyText(buffer.Received());
  if (!PlausibleText(text)) std::abort();
  // What lies beyond the buffer never changes the text.
  if (text != tq::platform::HttpReplyText(answer)) std::abort();
  return 0;
}
