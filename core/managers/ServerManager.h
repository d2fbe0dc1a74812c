#pragma once
#include <functional>
#include <string>

#include "core/managers/IBaseManager.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/json/Json.h"

namespace ru::tovrik::core::Managers {

// Keeps the player's records in the device preferences store, one JSON text per key: loads them into
// the dynamic data container when created (inside its registration), saves a record from inside its
// change notification and flushes the store 0.1 s after the last change of a burst, and at once on quit,
// focus loss and pause. Nothing is sent to a server.
//
// A stored text that cannot be read is logged and kept under "<key>.corrupt.<epoch>" before anything
// overwrites the key; the in-memory record keeps its values (fields that did read are filled) and
// loading goes on with the next record.
class ServerManager : public engine::Behaviour, public ::ru::tovrik::core::IBaseManager {
 public:
  // Raised once, when the user record has been loaded (or first-initialised).
  engine::Event<> OnUserLoaded;
  bool UserLoaded() const { return _userLoaded; }

  // False when the store has no key; otherwise fills record in place from the stored text.
  template <class T>
  bool Load(const std::string& key, T& record) {
    return LoadText(key, [&record](const std::string& text) { return engine::FromJsonOverwrite(text, record); });
  }
  // Stores the record's JSON text under key; no flush.
  template <class T>
  void Save(const std::string& key, T& record) {
    StoreText(key, engine::ToJson(record));
  }

  void LoadUser();
  void LoadChests();
  void LoadPrivacy();
  // Write "god", "chests" or "privacy", log the text, then Save().
  void SaveUser();
  void SaveChests();
  void SavePrivacy();
  // (Re)schedules the delayed "ForceSave" 0.1 s from now.
  void Save();
  // Flushes the store and logs "ServerManager.ForceSave". The write runs on the store's writer thread, so
  // a frame never waits for the disk; quitting, losing focus and pausing flush before they return.
  void ForceSave();
  // Deletes every key of the store (the in-memory records stay and are written again on their next
  // change); the deletion is flushed like any change.
  void ClearAll();

  void Awake() override;
  void OnDestroy() override;

  static constexpr double FLUSH_DELAY = 0.1;

 private:
  bool LoadText(const std::string& key, const std::function<engine::JsonResult(const std::string&)>& fill);
  void StoreText(const std::string& key, const std::string& text);
  void FlushNow();

  bool _userLoaded = false;
};

}  // namespace ru::tovrik::core::Managers
