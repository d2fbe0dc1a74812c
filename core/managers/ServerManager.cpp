#include "core/managers/ServerManager.h"

#include "core/data/DynamicDataContainer.h"
#include "core/data/TimeUtils.h"
#include "core/data/UserPrefs.h"
#include "core/managers/Analytics/AnalyticsManager.h"
#include "core/managers/GameManager.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

namespace ru::tovrik::core::Managers {

namespace {
Data::Dynamic::DynamicDataContainer& Container() {
  return *GameManager::instance->GetManager<Data::Dynamic::DynamicDataContainer>();
}
}  // namespace

void ServerManager::Awake() {
  auto& data = Container();
  data.Chests.ChestsDataChangedEvent.Add(this, &ServerManager::SaveChests);
  LoadChests();
  data.God().UserDataChangedEvent.Add(this, &ServerManager::SaveUser);
  data.God().Statistics().DataChangedEvent.Add(this, &ServerManager::SaveUser);
  LoadUser();
  data.Privacy.OnChanged.Add(this, &ServerManager::SavePrivacy);
  LoadPrivacy();

  // A phone app can be killed in the background at any time: flush what is pending when it goes there.
  auto& engine = engine::Engine::Current();
  engine.onApplicationQuit.Add([this] { FlushNow(); }, this);
  engine.onApplicationFocus.Add([this](bool focused) { if (!focused) FlushNow(); }, this);
  engine.onApplicationPause.Add([this](bool paused) { if (paused) FlushNow(); }, this);
}

void ServerManager::OnDestroy() {
  // Delayed invocations die with the component; a pending flush must not.
  if (IsInvoking("ForceSave")) FlushNow();
}

bool ServerManager::LoadText(const std::string& key,
                             const std::function<engine::JsonResult(const std::string&)>& fill) {
  auto& prefs = engine::Prefs::Current();
  if (!prefs.HasKey(key)) return false;
  // A value stored as an int is not a record either; it is read (and kept) as its decimal text.
  const std::string notText = "\x01";
  std::string text = prefs.GetString(key, notText);
  if (text == notText) text = std::to_string(prefs.GetInt(key));
  engine::JsonResult result = fill(text);
  if (result) return true;
  // Keep the unreadable text before the next save overwrites the key.
  std::string backup = key + ".corrupt." + std::to_string(Utils::TimeUtils::EpochNow());
  for (int n = 1; prefs.HasKey(backup); ++n)
    backup = key + ".corrupt." + std::to_string(Utils::TimeUtils::EpochNow()) + "." + std::to_string(n);
  prefs.SetString(backup, text);
  engine::Log::Error("ServerManager: the stored \"" + key + "\" record cannot be read (" + result.error +
                     "); the text is kept under \"" + backup + "\" and the record keeps its current values");
  Save();
  return true;
}

void ServerManager::StoreText(const std::string& key, const std::string& text) {
  engine::Prefs::Current().SetString(key, text);
}

void ServerManager::LoadUser() {
  auto& data = Container();
  auto& god = data.God();
  bool loaded = LoadText(Utils::UserPrefs::God, [&god](const std::string& text) { return god.FromJson(text); });
  if (!loaded) {
    data.FirstInit();
    GameManager::instance->GetManager<Analytics::AnalyticsManager>()->SendRegistrationCompleted();
  }
  data.Init();
  _userLoaded = true;
  OnUserLoaded.Raise();
}

void ServerManager::LoadChests() { Load(Utils::UserPrefs::Chests, Container().Chests); }

void ServerManager::LoadPrivacy() { Load(Utils::UserPrefs::Privacy, Container().Privacy); }

void ServerManager::SaveUser() {
  std::string text = Container().God().ToJson();
  StoreText(Utils::UserPrefs::God, text);
  engine::Log::Info(text);
  Save();
}

void ServerManager::SaveChests() {
  std::string text = engine::ToJson(Container().Chests);
  StoreText(Utils::UserPrefs::Chests, text);
  engine::Log::Info(text);
  Save();
}

void ServerManager::SavePrivacy() {
  std::string text = engine::ToJson(Container().Privacy);
  StoreText(Utils::UserPrefs::Privacy, text);
  engine::Log::Info(text);
  Save();
}

void ServerManager::Save() {
  CancelInvoke("ForceSave");
  Invoke("ForceSave", FLUSH_DELAY, [this] { ForceSave(); });
}

void ServerManager::ForceSave() {
  engine::Prefs::Current().SaveInBackground();
  engine::Log::Info("ServerManager.ForceSave");
}

void ServerManager::FlushNow() {
  CancelInvoke("ForceSave");
  // The process may end right after (quit, or killed in the background): on disk before this returns.
  engine::Prefs::Current().Save();
  engine::Log::Info("ServerManager.ForceSave");
}

void ServerManager::ClearAll() {
  engine::Prefs::Current().DeleteAll();
  Save();
}

}  // namespace ru::tovrik::core::Managers

ENGINE_REGISTER_COMPONENT(ru::tovrik::core::Managers::ServerManager, "ServerManager");
