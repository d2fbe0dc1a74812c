/*
 * Feeds the two document addresses from the static data to the localized texts, then connects the
 * window's buttons to the privacy manager, the quit request and Close. Only the accept path
 * records consent here; opening a document leaves the window open, and exiting asks the engine to
 * quit without closing it.
 */
#include "core/ui/GDPRWindow.h"

#include "core/data/StaticDataContainer.h"
#include "core/managers/GameManager.h"
#include "core/managers/LocalizationManager.h"
#include "core/managers/PrivacyManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::UI::Windows::GDPRWindow, "GDPRWindow");

namespace ru::tovrik::core::UI::Windows {

using TovrikCore::Scripts::ru::tovrik::core::Managers::LocalizationManager;

// BaseInfoWindow::Init is not called, so the title and description labels and the yes and no
// buttons stay unbound, and the text setters only store.
void GDPRWindow::Init() {
  auto* root = GameManager::instance;
  if (root) {
    auto& params = root->GetManager<Data::Static::StaticDataContainer>()->PrivacyParams;
    auto* texts = root->GetManager<LocalizationManager>();
    texts->SetParameter("privacy_policy_link", params.PrivacyPolicyURL);
    texts->SetParameter("terms_of_service_link", params.TermsOfServiceURL);
  }
  if (engine::Button* b = FindButton("PrivacyPolicyButton")) b->onClick.Add(this, &GDPRWindow::OnPrivacyPolicyButtonClick);
  if (engine::Button* b = FindButton("TermsOfServiceButton"))
    b->onClick.Add(this, &GDPRWindow::OnTermsOfServiceButtonClick);
  if (engine::Button* b = FindButton("ExitButton")) b->onClick.Add(this, &GDPRWindow::OnExitButtonClick);
  // The other three buttons may be missing without a report; this one may not.
  if (engine::Button* accept = FindButton("AcceptButton"))
    accept->onClick.Add(this, &GDPRWindow::OnAcceptButtonClick);
  else
    engine::Log::Error("GDPRWindow: the template has no \"AcceptButton\"; consent cannot be given");
}

void GDPRWindow::OnPrivacyPolicyButtonClick() { GameManager::instance->GetManager<PrivacyManager>()->OpenPrivacyPolicy(); }

void GDPRWindow::OnTermsOfServiceButtonClick() {
  GameManager::instance->GetManager<PrivacyManager>()->OpenTermsOfService();
}

void GDPRWindow::OnExitButtonClick() { engine::Engine::Current().RequestQuit(); }

void GDPRWindow::OnAcceptButtonClick() {
  // Consent is recorded before Close, so OnClosed handlers run after the Accept call.
  GameManager::instance->GetManager<PrivacyManager>()->Accept();
  Close();
}

std::shared_ptr<engine::Prefab> GDPRWindow::GetTemplate() { return GetLinkFromTemplateName("Prefabs/Windows/GDPRWindow"); }

}  // namespace ru::tovrik::core::UI::Windows
