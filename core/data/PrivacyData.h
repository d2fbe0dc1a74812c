#pragma once
#include "core/data/PrivacyStatus.h"
#include "engine/core/Event.h"

namespace ru::tovrik::core::Data::Dynamic {

// The consent record (stored under "privacy").
class PrivacyData {
 public:
  engine::Event<> OnChanged;

  PrivacyStatus Status() const { return _status; }
  // Stores a different value and raises OnChanged; the same value does nothing.
  void SetStatus(PrivacyStatus value) {
    if (_status == value) return;
    _status = value;
    OnChanged.Raise();
  }

  template <class V>
  void Visit(V& v) {
    v("OnChanged", OnChanged);
    v("_status", _status);
  }

 private:
  PrivacyStatus _status = PrivacyStatus::NotChecked;
};

}  // namespace ru::tovrik::core::Data::Dynamic
