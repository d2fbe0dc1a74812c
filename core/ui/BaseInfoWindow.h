#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/ui/BaseWindow.h"
#include "engine/core/Ref.h"

namespace engine {
class Text;
}

namespace ru::tovrik::core::UI::Windows {

// A window with a title, a description and yes / no buttons with callbacks ("Title", "Description",
// "YesButton", "NoButton"). Both buttons close the window after their callback.
class BaseInfoWindow : public BaseWindow {
 public:
  template <class V>
  void Visit(V& v) {}

  void Init() override;

  // The text the bound label shows now (the stored text while none is bound).
  std::string TitleText() const;
  std::string DescriptionText() const;
  // An equal value does nothing; otherwise stores it and shows it on the bound label.
  void SetTitleText(const std::string& value);
  void SetDescriptionText(const std::string& value);
  const std::function<void()>& YesCallback() const { return _yesCallback; }
  const std::function<void()>& NoCallback() const { return _noCallback; }
  void SetYesCallback(std::function<void()> callback) { _yesCallback = std::move(callback); }
  void SetNoCallback(std::function<void()> callback) { _noCallback = std::move(callback); }

  void OnYesButtonClick();
  void OnNoButtonClick();

  static std::shared_ptr<engine::Prefab> GetTemplate();

 protected:
  engine::Ref<engine::Text> _title;
  std::string _titleText = "...";
  engine::Ref<engine::Text> _description;
  std::string _descriptionText = "...";
  std::function<void()> _yesCallback;
  std::function<void()> _noCallback;
};

}  // namespace ru::tovrik::core::UI::Windows
