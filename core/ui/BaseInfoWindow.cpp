/*
 * Binds stored texts and callbacks to the named parts of an info window's template. Until Init has
 * found the labels, the setters only store; after that they also write through, and the getters
 * read the label itself. A missing button or label is skipped without an error.
 */
#include "core/ui/BaseInfoWindow.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::Windows::BaseInfoWindow, "BaseInfoWindow");

namespace ru::tovrik::core::UI::Windows {

void BaseInfoWindow::Init() {
  if (engine::Button* yes = FindButton("YesButton")) yes->onClick.Add(this, &BaseInfoWindow::OnYesButtonClick);
  if (engine::Button* no = FindButton("NoButton")) no->onClick.Add(this, &BaseInfoWindow::OnNoButtonClick);
  if (engine::Node* description = FindPart("Description")) {
    _description = description->GetComponent<engine::Text>();
    if (_description) _description->SetText(_descriptionText);
  }
  // The title keeps the template's own text until TitleText is set.
  if (engine::Node* title = FindPart("Title")) {
    _title = title->GetComponent<engine::Text>();
    if (_description) _description->SetText(_descriptionText);
  }
}

std::string BaseInfoWindow::TitleText() const { return _title ? _title->text : _titleText; }
std::string BaseInfoWindow::DescriptionText() const { return _description ? _description->text : _descriptionText; }

void BaseInfoWindow::SetTitleText(const std::string& value) {
  // The comparison is with the stored text, not the label: setting "..." on a new window returns
  // here and leaves the template's title showing.
  if (value == _titleText) return;
  _titleText = value;
  if (_title) _title->SetText(value);
}

void BaseInfoWindow::SetDescriptionText(const std::string& value) {
  if (value == _descriptionText) return;
  _descriptionText = value;
  if (_description) _description->SetText(value);
}

void BaseInfoWindow::OnYesButtonClick() {
  // The callback runs while this window is still registered, so opening the same class from it
  // throws in UiManager; the window closes afterwards.
  if (_yesCallback) _yesCallback();
  Close();
}

void BaseInfoWindow::OnNoButtonClick() {
  if (_noCallback) _noCallback();
  Close();
}

std::shared_ptr<engine::Prefab> BaseInfoWindow::GetTemplate() {
  return GetLinkFromTemplateName("Prefabs/Windows/BaseInfoWindow");
}

}  // namespace ru::tovrik::core::UI::Windows
