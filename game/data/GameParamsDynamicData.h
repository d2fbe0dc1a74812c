#pragma once
#include <memory>

#include "engine/core/Event.h"
#include "game/data/ColorPreset.h"

namespace ru::tovrik::game::Data {

// Per-run display switches and the palette; never saved.
class GameParamsDynamicData {
 public:
  engine::Event<> OnChanged;

  // Null stands for palette 0.
  const std::shared_ptr<ColorPreset>& PreviousColorPreset() const { return _previousColorPreset; }
  // Stores a different value without raising anything.
  void SetPreviousColorPreset(std::shared_ptr<ColorPreset> value) {
    if (value != _previousColorPreset) _previousColorPreset = std::move(value);
  }
  const std::shared_ptr<ColorPreset>& CurrentColorPreset() const { return _currentColorPreset; }
  // The same object does nothing; otherwise previous <- current, current <- value, OnChanged.
  void SetCurrentColorPreset(std::shared_ptr<ColorPreset> value) {
    if (value == _currentColorPreset) return;
    _previousColorPreset = _currentColorPreset;
    _currentColorPreset = std::move(value);
    OnChanged.Raise();
  }
  bool ShowUi() const { return _showUi; }
  void SetShowUi(bool value) {
    if (value == _showUi) return;
    _showUi = value;
    OnChanged.Raise();
  }
  bool ShowButtonTutorial() const { return _showButtonTutorial; }
  void SetShowButtonTutorial(bool value) {
    if (value == _showButtonTutorial) return;
    _showButtonTutorial = value;
    OnChanged.Raise();
  }

 private:
  std::shared_ptr<ColorPreset> _previousColorPreset;
  std::shared_ptr<ColorPreset> _currentColorPreset;
  bool _showUi = true;
  bool _showButtonTutorial = true;
};

}  // namespace ru::tovrik::game::Data
