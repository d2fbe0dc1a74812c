#pragma once

namespace ru::tovrik::core::Data::Static {

// Rate-us parameters (none in this build).
struct RateUsParamsStaticData {
  template <class V>
  void Visit(V&) {}
};

}  // namespace ru::tovrik::core::Data::Static
