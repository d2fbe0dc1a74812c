#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace ru::tovrik::core::Managers::Analytics {

// A parameter value of an analytics report: the four kinds receivers understand.
using AnalyticsValue = std::variant<int32_t, uint32_t, float, std::string>;
// Parameters of a report by key (receivers attach no meaning to the order).
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

// One analytics report: a name and optional parameters.
class AnalyticsEvent {
 public:
  AnalyticsEvent(std::string name, std::optional<AnalyticsParams> params)
      : _name(std::move(name)), _params(std::move(params)) {}
  virtual ~AnalyticsEvent() = default;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  // The parameters, or none.
  const std::optional<AnalyticsParams>& Params() const { return _params; }
  void SetParams(std::optional<AnalyticsParams> params) { _params = std::move(params); }

 private:
  std::string _name;
  std::optional<AnalyticsParams> _params;
};

// A progression report (level start, fail, complete in a back-end's own vocabulary).
class AnalyticsProgressionEvent : public AnalyticsEvent {
 public:
  using AnalyticsEvent::AnalyticsEvent;
};

// Names of progression parameters.
enum class AnalyticsEventParamName : int32_t { ProgressionType = 0, Level = 1, Score = 2 };

}  // namespace ru::tovrik::core::Managers::Analytics
