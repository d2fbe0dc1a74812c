/*
 * Polls the content files on disk and, when some have changed, tries each one in isolation before
 * letting the running game see it. The end-of-frame callback calls CheckNow, which compares a
 * fresh Scan with _seen and collects differences in _pending. If a pending file fails Check,
 * ShowError puts the reasons on the overlay and the whole set waits; otherwise Apply refreshes
 * caches, static data, terms and the level scene. The callback captures this, so the destructor
 * has to remove it.
 */
#include "game/tools/LiveReload.h"

#include <fstream>
#include <sstream>

#include "core/managers/GameManager.h"
#include "core/ui/UiManager.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/DesktopOverlay.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneManager.h"
#include "game/data/GameStaticDataContainer.h"
#include "packages/localization/Localization.h"
#include "packages/localization/TermTable.h"

namespace ru::tovrik::game::tools {

namespace fs = std::filesystem;

namespace {

// Folders and files below Resources/ that a reload follows.
const char* const WATCHED_FOLDERS[] = {"Prefabs/Levels", "Prefabs/Mechanisms", "Data", "Localization"};
const char* const WATCHED_FILES[] = {"StaticData.json"};
constexpr const char* LEVEL_SCENE = "SampleScene";

// Drops the last extension to get the name the resource loader takes: "Prefabs/Levels/A.json"
// becomes "Prefabs/Levels/A".
std::string ResourcePathOf(const std::string& relative) {
  fs::path p(relative);
  return (p.parent_path() / p.stem()).generic_string();
}

}  // namespace

LiveReload::LiveReload(engine::Engine& engine, double intervalSeconds)
    : _engine(engine), _resources(engine.assetsDir() + "/Resources"), _interval(intervalSeconds) {
  // The baseline is taken before the callback is registered, so files already present at startup
  // do not count as changes.
  _seen = Scan();
  _callback = engine.AddPhaseCallback(engine::FramePhase::EndOfFrame, 900, [this] {
    double now = engine::Time::realtimeSinceStartupAsDouble();
    if (now < _nextCheck) return;
    // Counted from the current time rather than from the previous due time, so a long frame leads
    // to one check, not a run of catch-up checks.
    _nextCheck = now + _interval;
    CheckNow();
  });
  engine::Log::Info("LiveReload: watching " + _resources);
}

LiveReload::~LiveReload() { _engine.RemovePhaseCallback(_callback); }

std::map<std::string, LiveReload::Stamp> LiveReload::Scan() const {
  std::map<std::string, Stamp> files;
  std::error_code ec;
  // Uses the error-code overloads because a file can vanish or be locked between being listed and
  // being read, and a file whose size cannot be read is left out. Keys are relative to Resources
  // with forward slashes, the form Apply's "Localization/" test expects.
  auto take = [&](const fs::path& file) {
    std::error_code e;
    Stamp stamp{fs::last_write_time(file, e), fs::file_size(file, e)};
    if (!e) files[fs::relative(file, _resources, e).generic_string()] = stamp;
  };
  for (const char* folder : WATCHED_FOLDERS) {
    fs::path dir = fs::path(_resources) / folder;
    if (!fs::is_directory(dir, ec)) continue;
    // Advances with increment(ec) because the plain ++ would throw on a folder that cannot be
    // read; here an error ends the walk of that folder.
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) take(it->path());
  }
  for (const char* file : WATCHED_FILES)
    if (fs::is_regular_file(fs::path(_resources) / file, ec)) take(fs::path(_resources) / file);
  return files;
}

std::string LiveReload::Check(const std::string& relative) const {
  fs::path file = fs::path(_resources) / relative;
  std::error_code ec;
  if (!fs::exists(file, ec)) return "";  // a removed file: the reload finds out whether it was needed
  std::string ext = file.extension().string();
  if (ext == ".csv") {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The trial merge goes into a local table, so a malformed file leaves the terms in use alone.
    localization::TermTable table;
    std::string error;
    if (!table.Merge(text.str(), relative, error)) return relative + ": " + error;
    return "";
  }
  // Files of other types have no trial load and count as good, though a change to one still
  // triggers a reload.
  if (ext != ".json") return "";
  // A database of its own, so that nothing the game holds is touched by the trial load.
  engine::Resources probe(_engine);
  if (!probe.LoadAsset(ResourcePathOf(relative))) {
    std::string error = probe.lastError();
    // Adds the file name only when the loader's message does not already contain it.
    return error.find(relative) != std::string::npos ? error : relative + ": " + error;
  }
  return "";
}

// Pending files are tried again on each check, even if nothing new changed, until all of them
// load. If A is broken and B is edited correctly afterwards, both wait; once A is fixed they are
// applied together and count as one reload.
LiveReload::Outcome LiveReload::CheckNow() {
  auto now = Scan();
  for (const auto& [file, stamp] : now)
    if (auto it = _seen.find(file); it == _seen.end() || !(it->second == stamp)) _pending.insert(file);
  for (const auto& [file, stamp] : _seen)
    if (!now.count(file)) _pending.insert(file);
  // Updated even when a file turns out broken; from here on _pending alone remembers that the
  // change has not been applied.
  _seen = std::move(now);
  if (_pending.empty()) return Outcome::Unchanged;

  std::string errors;
  for (const auto& file : _pending) {
    std::string error = Check(file);
    if (!error.empty()) errors += (errors.empty() ? "" : "\n") + error;
  }
  if (!errors.empty()) {
    ShowError(errors);
    return Outcome::Broken;
  }
  HideError();
  Apply(_pending);
  _pending.clear();
  ++_reloads;
  return Outcome::Reloaded;
}

void LiveReload::Apply(const std::set<std::string>& changed) {
  bool terms = false;
  std::string names;
  for (const auto& file : changed) {
    // rfind with position 0 can match only at the start, so this is a prefix test.
    terms = terms || file.rfind("Localization/", 0) == 0;
    names += (names.empty() ? "" : ", ") + file;
  }
  engine::Log::Info("LiveReload: " + names + " changed; reloading");
  // Templates and records only: meshes, textures and shaders stay as they are on the GPU.
  _engine.resources().DropCache({"Prefabs/", "Data/", "StaticData", "Localization/"});
  // The static data is read again on every change: its level records hold their templates, so a new
  // template reaches the game through fresh records.
  {
    if (auto* data = Data::GameStaticDataContainer::Current()) {
      std::string error;
      if (!_engine.resources().Reread("StaticData", *data, error)) engine::Log::Error("LiveReload: " + error);
    }
  }
  if (terms) {
    auto& localization = localization::Localization::Current();
    localization.ClearTerms();
    localization.LoadTerms(localization::Localization::DEFAULT_TERMS_PATH);
    localization.LocalizeAll(true);
  }
  // The level being played starts again on the new content (the level index is kept by the store).
  if (_engine.activeScene().name() != LEVEL_SCENE || !core::GameManager::instance) return;
  if (core::GameManager::instance->HasManager<core::UI::UiManager>()) {
    auto* ui = core::GameManager::instance->GetManager<core::UI::UiManager>();
    for (engine::Node* window : ui->windows()) ui->CloseWindow(window, true);
  }
  // Requested last, after the caches, static data and terms have been refreshed, so the level is
  // not rebuilt from old records.
  _engine.scenes().LoadScene(LEVEL_SCENE);
}

void LiveReload::ShowError(const std::string& error) {
  // A file that stays broken fails on each check, so the same message is neither logged nor shown
  // again while its panel is up. Once onClose has zeroed _panel, the next failing check opens a
  // new one.
  if (error == _error && _panel) return;
  engine::Log::Error("LiveReload: " + error);
  // Closes any earlier panel so that one is shown at a time. It also clears _error, so the new
  // text must be stored after this call.
  HideError();
  _error = error;
  engine::OverlayPanel panel;
  panel.title = "Content error";
  panel.message = error + "\n\nThe game keeps the last good version until the file is fixed.";
  panel.color = {0.35f, 0.08f, 0.08f, 0.92f};
  panel.onClose = [this] { _panel = 0; };
  _panel = _engine.Service<engine::DesktopOverlay>().ShowPanel(panel);
}

void LiveReload::HideError() {
  if (_panel)
    if (auto* overlay = _engine.TryService<engine::DesktopOverlay>()) overlay->ClosePanel(_panel);
  _panel = 0;
  _error.clear();
}

}  // namespace ru::tovrik::game::tools
