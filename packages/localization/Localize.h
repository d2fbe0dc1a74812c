#pragma once
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace engine {
class Node;
}

namespace localization {

// Receives the localized text (a UI label, a mesh text, a window title ...).
using TextSetter = std::function<void(const std::string&)>;

// A localized text: shows the translation of `Term` (parameters applied) through its text target, and
// shows it again whenever the language or a parameter changes. A term without translation shows the term
// itself, so a missing entry is visible on screen.
//
// The text target is `textSetter` when set; otherwise the first target finder (installed by the UI layer
// for its label component) that finds one on the node.
class Localize final : public engine::Behaviour {
 public:
  std::string Term;

  template <class V>
  void Visit(V& v) {
    v("Term", Term);
  }

  TextSetter textSetter;

  // Changes the term and shows its translation.
  void SetTerm(const std::string& term);
  // Shows the translation now (with force even when the text has not changed).
  void OnLocalize(bool force = false);
  // The text shown last ("" before the first localization).
  const std::string& text() const { return _lastText; }

  // Finds a text target on a node, or returns an empty setter; the UI layer installs one for its label.
  using TargetFinder = std::function<TextSetter(engine::Node*)>;
  static void AddTargetFinder(TargetFinder finder);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  TextSetter FindTarget();
  std::string _lastText;
  bool _shown = false;
};

}  // namespace localization
