#pragma once

namespace ru::tovrik::core {

// Marker of everything the root object's registry holds (manager components and the data containers).
class IBaseManager {
 public:
  virtual ~IBaseManager() = default;
};

}  // namespace ru::tovrik::core
