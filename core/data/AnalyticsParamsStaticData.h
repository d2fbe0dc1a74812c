#pragma once

namespace ru::tovrik::core::Data::Static {

// Analytics parameters (none in this build).
struct AnalyticsParamsStaticData {
  template <class V>
  void Visit(V&) {}
};

}  // namespace ru::tovrik::core::Data::Static
