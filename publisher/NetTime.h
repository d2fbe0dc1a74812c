#pragma once
#include <optional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "publisher/NetDateTime.h"

namespace engine {
class Text;
}

namespace ru::tovrik::publisher {

// Shows the date and time read from a web server's "Date" header, refreshed twice a second; falls back
// to the device clock when the server cannot be reached.
class NetTime final : public engine::Behaviour {
 public:
  static constexpr long REQUEST_TIMEOUT_MS = 3000;
  static constexpr double REFRESH_SECONDS = 0.5;
  static constexpr const char* FORMAT = "yyyy-MM-dd HH:mm:ss";

  // Designer-set: the text field that shows the time.
  engine::Ref<engine::Text> textTime;
  // The text last shown (also when no text field is set).
  std::string shownText;

  // One blocking request to TimeServerUrl (at most REQUEST_TIMEOUT_MS on the calling thread).
  static NetDateTime GetNetDateTime();
  // The same against any address and time-out: the last "Date" header's time (in the device's zone),
  // the smallest date when the answer has none, the device's local time on any failure.
  static NetDateTime GetNetDateTime(const std::string& url, long timeoutMs);
  // The time of one "Date" header value in the device's zone; none when it is no date.
  static std::optional<NetDateTime> ParseDateHeader(const std::string& value);

  void Start() override;

  template <class V>
  void Visit(V& v) {
    v("textTime", textTime);
  }

 private:
  engine::Routine DisplayRoutine();
  void Show(const std::string& text);
};

}  // namespace ru::tovrik::publisher
