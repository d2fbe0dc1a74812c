// Network time: the "Date" header walk, the fall-backs and the display routine, against loopback servers.
#include <chrono>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

#include "engine/core/Engine.h"
#include "engine/core/Node.h"
#include "engine/platform/WebRequest.h"
#include "publisher/BuildSettings.h"
#include "publisher/NetTime.h"
#include "engine/ui/Text.h"

namespace {

using ru::tovrik::publisher::BuildSettings;
using ru::tovrik::publisher::NetDateTime;
using ru::tovrik::publisher::NetTime;

constexpr const char* kDate = "Tue, 15 Nov 1994 08:12:31 GMT";
// The same instant as kDate in Unix seconds; the two constants must be changed together.
constexpr std::time_t kDateUnix = 784887151;

// A loopback HTTP server on a free port, running on its own thread for the test's lifetime.
class LoopbackServer {
 public:
  LoopbackServer() {
    _server.Get("/date", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Date", kDate);
      res.set_content("ok", "text/plain");
    });
    _server.Get("/nodate", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    _server.Get("/twodates", [](const httplib::Request&, httplib::Response& res) {
      // The two headers carry different days, so the result tells which of them was used.
      res.headers.emplace("Date", "Mon, 14 Nov 1994 08:00:00 GMT");
      res.headers.emplace("Date", kDate);
      res.set_content("ok", "text/plain");
    });
    _server.Get("/lowercase", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("date", kDate);
      res.set_content("ok", "text/plain");
    });
    _server.Get("/baddate", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("Date", "not a date");
      res.set_content("ok", "text/plain");
    });
    _server.Get("/error", [](const httplib::Request&, httplib::Response& res) {
      // The error answer carries a valid date as well, so a test can see that the status alone
      // makes it unusable.
      res.status = 500;
      res.set_header("Date", kDate);
    });
    _server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Longer than the 200 ms time-outs used against this route, yet short enough that the
      // destructor does not wait long for the handler to finish.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      res.set_header("Date", kDate);
      res.set_content("late", "text/plain");
    });
    // Binding happens before the thread starts, so the port is already known when Url is first
    // called. The loop below then waits until the server accepts requests.
    _port = _server.bind_to_any_port("127.0.0.1");
    _thread = std::thread([this] { _server.listen_after_bind(); });
    while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LoopbackServer() {
    // Stopping makes listen_after_bind return, which lets the join end. The join is required:
    // destroying a std::thread that is still joinable terminates the program.
    _server.stop();
    _thread.join();
  }
  std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }

 private:
  httplib::Server _server;
  int _port = 0;
  std::thread _thread;
};

// A port nobody listens on: bound, then released.
int ClosedPort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  // Zero-initialised, so sin_port is 0 and bind picks a free port; getsockname then writes the
  // chosen one back into this structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

// Compares formatted text instead of fields. That works because the format runs from year to
// second with fixed widths, so alphabetical order is also time order. The window is five seconds
// to either side of the present.
bool CloseToNow(const NetDateTime& t) {
  NetDateTime before = NetDateTime::FromUnixLocal(std::time(nullptr) - 5);
  NetDateTime after = NetDateTime::FromUnixLocal(std::time(nullptr) + 5);
  auto key = [](const NetDateTime& d) { return d.Format(); };
  return key(before) <= key(t) && key(t) <= key(after);
}

TEST(NetTime, FormatsTheSmallestDate) { EXPECT_EQ(NetDateTime::MinValue().Format(), "0001-01-01 00:00:00"); }

TEST(NetTime, ReadsTheDateHeaderOrFallsBack) {
  LoopbackServer server;
  // Built with the same local conversion as the result, so the expectation holds in whatever time
  // zone the test runs.
  const NetDateTime served = NetDateTime::FromUnixLocal(kDateUnix);
  EXPECT_EQ(NetTime::GetNetDateTime(server.Url("/date"), 3000), served);
  EXPECT_EQ(NetTime::GetNetDateTime(server.Url("/twodates"), 3000), served) << "a later Date header wins";
  // No header named exactly "Date": the smallest date, not a failure.
  EXPECT_EQ(NetTime::GetNetDateTime(server.Url("/nodate"), 3000), NetDateTime::MinValue());
  EXPECT_EQ(NetTime::GetNetDateTime(server.Url("/lowercase"), 3000), NetDateTime::MinValue());
  // Failures turn into the device's local time.
  EXPECT_TRUE(CloseToNow(NetTime::GetNetDateTime(server.Url("/baddate"), 3000)));
  // The served date lies in 1994, so a result close to the present proves that it was not used.
  EXPECT_TRUE(CloseToNow(NetTime::GetNetDateTime(server.Url("/error"), 3000)));
  // The handler sleeps 600 ms against a limit of 200 ms, so the request gives up first.
  EXPECT_TRUE(CloseToNow(NetTime::GetNetDateTime(server.Url("/slow"), 200))) << "time-out";
  EXPECT_TRUE(CloseToNow(NetTime::GetNetDateTime("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/", 3000)));
  EXPECT_TRUE(CloseToNow(NetTime::GetNetDateTime("file:///etc/passwd", 3000))) << "only http(s) is fetched";
}

// Checks the layer below NetTime directly: repeated headers must all be kept and in the order
// sent, because the rule that a later Date wins depends on it.
TEST(WebRequest, ReportsStatusHeadersInOrderAndErrors) {
  LoopbackServer server;
  auto ok = engine::platform::HttpGet(server.Url("/twodates"));
  ASSERT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "ok");
  std::vector<std::string> dates;
  for (auto& [name, value] : ok.headers)
    if (name == "Date") dates.push_back(value);
  ASSERT_EQ(dates.size(), 2u);
  EXPECT_EQ(dates[1], kDate);

  engine::platform::WebRequestOptions shortWait;
  shortWait.timeoutMs = 200;
  auto slow = engine::platform::HttpGet(server.Url("/slow"), shortWait);
  EXPECT_FALSE(slow.ok);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_FALSE(slow.error.empty());

  auto refused = engine::platform::HttpGet("http://127.0.0.1:" + std::to_string(ClosedPort()) + "/");
  EXPECT_FALSE(refused.ok);
  // A refused connection is a failure of its own kind; timedOut is kept for requests that ran out
  // of time.
  EXPECT_FALSE(refused.timedOut);
}

TEST(NetTime, DisplayRoutineShowsTheServerTimeTwiceASecond) {
  LoopbackServer server;
  {
    engine::Engine engine;
    BuildSettings::Current().TimeServerUrl = server.Url("/date");
    auto* clock = engine::Node::Create("Clock");
    auto* netTime = clock->AddComponent<NetTime>();
    netTime->textTime = engine::Node::Create("Label", clock)->AddComponent<engine::Text>();
    engine.RunFor(0.3);
    EXPECT_EQ(netTime->shownText, "") << "the first refresh comes after 0.5 s";
    // 0.3 + 0.3 = 0.6 s in total, just past the first refresh at 0.5 s.
    engine.RunFor(0.3);
    EXPECT_EQ(netTime->shownText, NetDateTime::FromUnixLocal(kDateUnix).Format());
    EXPECT_EQ(netTime->textTime->text, netTime->shownText);
    // The address is changed while the routine runs and must be picked up by the next refresh, at
    // about 1.0 s; the check comes at 1.1 s.
    BuildSettings::Current().TimeServerUrl = server.Url("/nodate");
    engine.RunFor(0.5);
    // The page without a Date header yields the smallest date, and the routine shows it like any
    // other time.
    EXPECT_EQ(netTime->shownText, "0001-01-01 00:00:00");
  }
}

}  // namespace
