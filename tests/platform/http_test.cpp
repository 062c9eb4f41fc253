/*
 * Checks the HTTP helpers of platform/http.h against a LocalHttpServer that plays back a fixed
 * answer or misbehaves in a chosen way. HttpGetText is driven end to end: what text it keeps from
 * an answer, the exact request bytes it sends, how long silent or stalling servers may hold it,
 * and that bad URLs and hang-ups give an empty string. SplitHttpUrl and HttpReplyText are then
 * tested on their own with tables of inputs and expected results. Each table case starts its own
 * server, so no case sees another's connection.
 */
#include "platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>

#include "tests/support/http_server.h"

namespace tq::platform {
namespace {

using test::LocalHttpServer;
using Clock = std::chrono::steady_clock;

// Elapsed whole milliseconds on the steady clock, which is monotonic, so a wall-clock change
// cannot distort a timing.
long long MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Builds a complete HTTP/1.1 answer whose Content-Length matches the body; for "271" that is
// "Content-Length: 3".
std::string Answer(const std::string& body, const std::string& status = "200 OK") {
  return "HTTP/1.1 " + status + "\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

TEST(HttpGetText, ReadsTheStartOfEachAnswersBody) {
  struct Case {
    std::string answer;
    std::string text;
  };
  // Headers padded so that the body begins 2 bytes before the buffer ends.
  std::string longHeaders = "HTTP/1.0 200 OK\r\nX-Pad: ";
  // The header block totals 2046 bytes: 24 bytes of status line and "X-Pad: ", 2018 x's, and the
  // closing CR LF pair. So of the body "271" only "27" is expected back.
  longHeaders += std::string(2046 - longHeaders.size() - 4, 'x') + "\r\n\r\n";
  // The expected texts show leading blanks dropped and at most three characters kept ("latest"
  // gives "lat"). A 404 body comes back like any other, and an answer with no empty line gives
  // nothing.
  const Case cases[] = {
      {Answer("271"), "271"},
      {Answer("270\n"), "270"},
      {Answer("269"), "269"},
      {Answer("   271"), "271"},
      {Answer("latest"), "lat"},
      {Answer("<html><body>Not Found</body></html>", "404 Not Found"), "<ht"},
      {Answer(""), ""},
      {"271", ""},  // no empty line, no body
      {"", ""},     // the server closes without a word
      {longHeaders + "271", "27"},
  };
  for (const Case& c : cases) {
    LocalHttpServer server(c.answer);
    EXPECT_EQ(HttpGetText(server.address() + "/files/tornquil.dat", "agent"), c.text) << c.answer.substr(0, 80);
  }
}

TEST(HttpGetText, SendsTheRequestToTheGivenPort) {
  struct Case {
    std::string path;
    std::string agent;
    std::string request;
  };
  // An empty path is sent as "/", and an empty agent is replaced by a fixed browser-like
  // User-Agent. Every request is HTTP/1.0 with Connection: close.
  const Case cases[] = {
      {"/files/tornquil.dat", "Vellumark PCX to BMP 2.7",
       "GET /files/tornquil.dat HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
       "User-Agent: Vellumark PCX to BMP 2.7\r\nConnection: close\r\n\r\n"},
      {"", "",
       "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\n"
       "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; en)\r\nConnection: close\r\n\r\n"},
  };
  for (const Case& c : cases) {
    LocalHttpServer server(Answer("271"));
    EXPECT_EQ(HttpGetText(server.address() + c.path, c.agent), "271");
    EXPECT_EQ(server.request(), c.request);
    // Exactly one connection per call: no retry and no second request.
    EXPECT_EQ(server.connections(), 1);
  }
}

// A server that never answers, or stops half-way, costs ten seconds and not
// a moment more; what arrived by then counts.
TEST(HttpGetText, SilenceEndsAtTenSeconds) {
  LocalHttpServer silent("", LocalHttpServer::Behaviour::Silent);
  LocalHttpServer stalling("HTTP/1.0 200 OK\r\n\r\n271", LocalHttpServer::Behaviour::AnswerThenStall);
  auto timed = [](std::string url) {
    Clock::time_point start = Clock::now();
    std::string text = HttpGetText(url, "");
    return std::make_pair(text, MillisecondsSince(start));
  };
  // Two threads, so both timeouts run at once and the test takes about one timeout rather than
  // two.
  auto first = std::async(std::launch::async, timed, silent.address() + "/x");
  auto second = std::async(std::launch::async, timed, stalling.address() + "/x");
  struct Row {
    const char* server;
    std::pair<std::string, long long> result;
    std::string text;
  };
  for (const Row& row : {Row{"silent", first.get(), ""}, Row{"stalling", second.get(), "271"}}) {
    EXPECT_EQ(row.result.first, row.text) << row.server;
    // The lower bound shows the call waits out the full timeout even after the stalling server's
    // "271" arrived; 500 ms is the slack allowed above it.
    EXPECT_GE(row.result.second, kHttpTimeoutMs) << row.server;
    EXPECT_LE(row.result.second, kHttpTimeoutMs + 500) << row.server;
    std::printf("[ measured ] %s server: %lld ms\n", row.server, row.result.second);
  }
}

TEST(HttpGetText, FailuresGiveNothing) {
  struct Case {
    std::string url;
    long long withinMs;
  };
  // Malformed URLs (port 0, 65536, a non-digit port, no host, a space in the path) must fail
  // within 100 ms. A closed local port is allowed 1000 ms.
  const Case cases[] = {
      {"", 100},
      {test::ClosedPortAddress() + "/files/tornquil.dat", 1000},
      {"http://127.0.0.1:0/", 100},
      {"http://127.0.0.1:65536/", 100},
      {"http://127.0.0.1:8x/", 100},
      {"http:///files/tornquil.dat", 100},
      {"http://127.0.0.1/a b", 100},
      // Resolved or not, a name that cannot be found ends within the bound.
      {"http://update.vellumark.invalid/files/tornquil.dat", kHttpTimeoutMs + 500},
  };
  for (const Case& c : cases) {
    Clock::time_point start = Clock::now();
    EXPECT_EQ(HttpGetText(c.url, ""), "") << c.url;
    EXPECT_LE(MillisecondsSince(start), c.withinMs) << c.url;
  }
}

// A server that hangs up while the request is still being sent must not end
// the program through SIGPIPE, whatever the signal's disposition.
TEST(HttpGetText, HangUpDuringTheRequestRaisesNoSignal) {
  // SIG_DFL makes a SIGPIPE fatal to the whole test binary, so passing shows HttpGetText kept it
  // from being raised. The old disposition is put back afterwards.
  auto previous = std::signal(SIGPIPE, SIG_DFL);
  LocalHttpServer server("", LocalHttpServer::Behaviour::HangUpEarly);
  // An 8 MiB path (8 << 20 bytes) keeps the request still being written when the server hangs up.
  EXPECT_EQ(HttpGetText(server.address() + "/" + std::string(8 << 20, 'a'), ""), "");
  std::signal(SIGPIPE, previous);
}

TEST(SplitHttpUrl, SiteAndPortAndPath) {
  struct Case {
    std::string url;
    bool ok;
    std::string host;
    int port;
    std::string path;
  };
  // Without a scheme, the text up to the first slash is the host. An empty port means 80, and
  // brackets around an IPv6 host are removed. Ports 0, -1 and 99999, a second colon, and CR LF in
  // the path are refused.
  const Case cases[] = {
      {"http://www.vellumark.example/files/tornquil.dat", true, "www.vellumark.example", 80, "/files/tornquil.dat"},
      {"http://www.vellumark.example", true, "www.vellumark.example", 80, "/"},
      {"http://127.0.0.1:8080/x/?a=1", true, "127.0.0.1", 8080, "/x/?a=1"},
      {"http://host:/", true, "host", 80, "/"},
      {"http://[::1]:81/y", true, "::1", 81, "/y"},
      {"www.vellumark.example/z", true, "www.vellumark.example", 80, "/z"},
      {"host/a://b", true, "host", 80, "/a://b"},
      {"http://host:0/", false, "", 0, ""},
      {"http://host:99999/", false, "", 0, ""},
      {"http://host:-1/", false, "", 0, ""},
      {"http://a:b:c/", false, "", 0, ""},
      {"http://[::1/", false, "", 0, ""},
      {"http://:80/", false, "", 0, ""},
      {"http://host/a\r\nX-Injected: 1", false, "", 0, ""},
  };
  for (const Case& c : cases) {
    UrlParts parts;
    ASSERT_EQ(SplitHttpUrl(c.url, parts), c.ok) << c.url;
    if (!c.ok) continue;
    EXPECT_EQ(parts.host, c.host) << c.url;
    EXPECT_EQ(parts.port, c.port) << c.url;
    EXPECT_EQ(parts.path, c.path) << c.url;
  }
}

TEST(HttpReplyText, BodyBetweenTheFirstTwoEmptyLines) {
  using namespace std::string_literals;
  struct Case {
    std::string answer;
    std::string text;
  };
  // A zero byte ends the answer, and ISO 8859-1 bytes come back as UTF-8 (0xE9 as C3 A9). A
  // separator that follows 3000 bytes of headers gives nothing.
  const Case cases[] = {
      {"H\r\n\r\n27\r\n\r\n1", "27"},
      {"H\r\n\r\n 27 \r\n", "27 "},  // blanks are trimmed, line ends are not
      {"H\r\n\r\n      ", ""},
      {"\r\n\r\n2\0"s + "71", "2"},    // the answer ends at its first zero byte
      {"H\r\n\r\n\xe9t\xe9", "\xc3\xa9t\xc3\xa9"},  // ISO 8859-1 read as such
      {"H\n\n271", ""},                // bare line feeds make no empty line
      {std::string(3000, 'a') + "\r\n\r\n271", ""},  // past the buffer
  };
  for (const Case& c : cases) EXPECT_EQ(HttpReplyText(c.answer), c.text) << c.answer.substr(0, 40);
}

}  // namespace
}  // namespace tq::platform
