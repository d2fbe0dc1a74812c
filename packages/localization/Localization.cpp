/*
 * Looks up translated terms in the current language, fills in their parameters and refreshes the
 * registered texts when the language changes. Queries first go through EnsureLoaded, which brings
 * in the default table once; further tables are merged into the same one. A lookup takes the
 * language from CurrentIndex, falls back to the first language for an empty entry, then
 * substitutes parameters and last reverses the text for right-to-left languages. Texts and
 * parameter holders are kept as references that can become empty, so each loop tests them before
 * use.
 */
#include "packages/localization/Localization.h"

#include <algorithm>

#include "engine/assets/Asset.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "packages/localization/LocalizationParams.h"
#include "packages/localization/Localize.h"

namespace localization {

namespace {
bool IsNameChar(char c) {
  // The cast matters: isalnum is undefined for negative values, which UTF-8 bytes are where char
  // is signed.
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.';
}

// Length of the UTF-8 sequence that starts with byte c (1 for stray continuation bytes).
size_t Utf8Length(unsigned char c) {
  if (c >= 0xF0 && c <= 0xF7) return 4;
  // 0xE2 gives 3, while bytes from 0xF8 up, which start no valid sequence, count as single bytes.
  if (c >= 0xE0) return c <= 0xEF ? 3 : 1;
  if (c >= 0xC0) return 2;
  return 1;
}
}  // namespace

// Reverses the code points within each line and keeps the lines in order: "abc\nde" becomes
// "cba\ned".
std::string ReverseLines(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  size_t lineStart = 0;
  while (lineStart <= text.size()) {
    size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::vector<std::string> chars;
    for (size_t i = lineStart; i < lineEnd;) {
      // A sequence cut short is capped at the end of its line, so it cannot swallow the line
      // break.
      size_t n = std::min(Utf8Length(static_cast<unsigned char>(text[i])), lineEnd - i);
      chars.push_back(text.substr(i, n));
      i += n;
    }
    for (auto it = chars.rbegin(); it != chars.rend(); ++it) out += *it;
    if (lineEnd == text.size()) break;
    out += '\n';
    lineStart = lineEnd + 1;
  }
  return out;
}

Localization::Localization(engine::Engine& engine) : _engine(engine) {}
Localization::~Localization() = default;

Localization& Localization::Current() { return engine::Engine::Current().Service<Localization>(); }

void Localization::EnsureLoaded() {
  if (_defaultLoaded) return;
  // Set before loading, so a missing table is reported once and not on every query.
  _defaultLoaded = true;
  if (_engine.resources().Exists(DEFAULT_TERMS_PATH))
    LoadTerms(DEFAULT_TERMS_PATH);
  else
    engine::Log::Warning(std::string("Localization: no term table at \"") + DEFAULT_TERMS_PATH + "\"");
}

bool Localization::LoadTerms(const std::string& resourcePath) {
  // Loading the default path by hand counts as the default load; otherwise the next query would
  // merge the same table again.
  _defaultLoaded = _defaultLoaded || resourcePath == DEFAULT_TERMS_PATH;
  auto asset = _engine.resources().Load<engine::TextAsset>(resourcePath);
  if (!asset) {
    engine::Log::Error("Localization: term table \"" + resourcePath + "\" not found or not a text");
    return false;
  }
  return AddTermsFromCsv(asset->text, resourcePath);
}

bool Localization::AddTermsFromCsv(const std::string& csvText, const std::string& sourceName) {
  std::string error;
  std::vector<std::string> warnings;
  bool ok = _table.Merge(csvText, sourceName, error, &warnings);
  for (auto& w : warnings) engine::Log::Warning("Localization: " + w);
  if (!ok) engine::Log::Error("Localization: " + error);
  return ok;
}

const TermTable& Localization::table() {
  EnsureLoaded();
  return _table;
}

void Localization::ClearTerms() {
  _table = TermTable();
  // Marks the default table as loaded so that the next query does not bring it back; the table
  // stays empty until terms are added.
  _defaultLoaded = true;
}

std::vector<Language> Localization::Languages() {
  EnsureLoaded();
  return _table.languages();
}

int Localization::CurrentIndex() {
  EnsureLoaded();
  int index = _table.FindLanguage(_currentLanguage);
  // An unknown current language falls back to the first one, and -1 is left for a table without
  // languages.
  return index >= 0 ? index : (_table.languages().empty() ? -1 : 0);
}

std::string Localization::currentLanguageCode() {
  EnsureLoaded();
  int index = _table.FindLanguage(_currentLanguage);
  // Unlike CurrentIndex this does not fall back to the first language: without a match the code is
  // empty, and IsRightToLeft is then false.
  return index >= 0 ? _table.languages()[size_t(index)].code : std::string();
}

bool Localization::SetCurrentLanguage(const std::string& nameOrCode) {
  EnsureLoaded();
  int index = _table.FindLanguage(nameOrCode);
  if (index < 0) {
    engine::Log::Warning("Localization: the term tables have no language \"" + nameOrCode + "\"");
    return false;
  }
  // The table's name is stored even when a code was passed, so asking for the same language by
  // name or by code is recognised as no change.
  const std::string& name = _table.languages()[size_t(index)].name;
  if (name == _currentLanguage) return true;
  _currentLanguage = name;
  // Listeners run before the texts refresh, so global parameters they set here already show in the
  // new texts.
  onLanguageChanged.Raise();
  LocalizeAll(true);
  return true;
}

bool Localization::ChooseLanguage(const std::vector<std::string>& preferred) {
  EnsureLoaded();
  // The order of the list decides: the first entry the tables know is taken, and if none is known
  // the current language stays.
  for (const auto& wanted : preferred)
    if (_table.FindLanguage(wanted) >= 0) return SetCurrentLanguage(wanted);
  return false;
}

bool Localization::IsRightToLeft() {
  std::string code = currentLanguageCode();
  return code == "ar" || code == "he" || code == "fa" || code == "ur";
}

bool Localization::TryGetTranslation(const std::string& term, std::string& out, bool fixForRtl, bool applyParameters,
                                     const LocalizationParams* local) {
  int index = CurrentIndex();
  const std::string* text = _table.Find(term, index);
  if (!text) return false;
  // An entry that exists but is empty borrows the first language's text. If that is empty too the
  // lookup fails and out is left untouched.
  if (text->empty() && index != 0) text = _table.Find(term, 0);
  if (!text || text->empty()) return false;
  out = applyParameters ? ApplyParameters(*text, local) : *text;
  // Reversal must follow substitution: in reversed text the "{[name]}" markers would no longer be
  // recognised.
  if (fixForRtl && IsRightToLeft()) out = ReverseLines(out);
  return true;
}

std::string Localization::GetTranslation(const std::string& term, bool fixForRtl, bool applyParameters) {
  std::string out;
  return TryGetTranslation(term, out, fixForRtl, applyParameters) ? out : std::string();
}

bool Localization::HasTerm(const std::string& term) {
  EnsureLoaded();
  return _table.Has(term);
}

// The first value found wins: the text's own holder, then the global holders in order of
// registration, then the plain global parameters. A holder therefore hides a global parameter of
// the same name.
std::optional<std::string> Localization::GetParameterValue(const std::string& name,
                                                           const LocalizationParams* local) const {
  if (local)
    if (auto value = local->GetParameterValue(name)) return value;
  for (auto& holder : _globalHolders)
    if (holder)
      if (auto value = holder->GetParameterValue(name)) return value;
  for (auto& [key, value] : _globals)
    if (key == name) return value;
  return std::nullopt;
}

// Replaces each "{[name]}" in a single pass: with user set to Ann, "Hi {[user]}!" becomes "Hi
// Ann!". Inserted values are not scanned again, so a value containing a marker cannot cause a
// loop. A marker without a value stays as written.
std::string Localization::ApplyParameters(const std::string& text, const LocalizationParams* local) const {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find("{[", i);
    if (open == std::string::npos) break;
    size_t nameStart = open + 2;
    size_t close = nameStart;
    while (close < text.size() && IsNameChar(text[close])) ++close;
    // close is at most text.size(), where compare sees an empty rest and reports a mismatch, so
    // text ending inside a marker is handled here.
    bool wellFormed = close > nameStart && text.compare(close, 2, "]}") == 0;
    out.append(text, i, open - i);
    if (wellFormed) {
      if (auto value = GetParameterValue(text.substr(nameStart, close - nameStart), local)) {
        out += *value;
      } else {
        out.append(text, open, close + 2 - open);
      }
      i = close + 2;
    } else {
      // Only the two opening characters are passed over, so a marker further on is still found: in
      // "{[a {[b]}" the b is replaced.
      out.append("{[");
      i = nameStart;
    }
  }
  if (i < text.size()) out.append(text, i, std::string::npos);
  return out;
}

void Localization::SetGlobalParameter(const std::string& name, const std::string& value, bool localize) {
  auto it = std::find_if(_globals.begin(), _globals.end(), [&](auto& p) { return p.first == name; });
  if (it != _globals.end())
    it->second = value;
  else
    _globals.emplace_back(name, value);
  // Passing false lets a caller set several parameters and refresh the texts once at the end.
  if (localize) LocalizeAll();
}

void Localization::LocalizeAll(bool force) {
  auto texts = _texts;  // a text may be destroyed or registered while others update
  for (auto& ref : texts)
    if (Localize* text = ref.Get(); text && text->isActiveAndEnabled()) text->OnLocalize(force);
  // Sweeps the live list, not the copy, after the updates, so references that became empty during
  // them go as well.
  std::erase_if(_texts, [](const engine::Ref<Localize>& r) { return !r; });
}

void Localization::Register(Localize* text) {
  if (!text) return;
  // A second entry for the same text would update it twice on each refresh.
  for (auto& ref : _texts)
    if (ref.Get() == text) return;
  _texts.emplace_back(text);
}

void Localization::Unregister(Localize* text) {
  // Also drops references whose text no longer exists.
  std::erase_if(_texts, [text](const engine::Ref<Localize>& r) { return !r || r.Get() == text; });
}

void Localization::RegisterGlobalParams(LocalizationParams* params) {
  if (!params) return;
  for (auto& ref : _globalHolders)
    if (ref.Get() == params) return;
  _globalHolders.emplace_back(params);
}

void Localization::UnregisterGlobalParams(LocalizationParams* params) {
  std::erase_if(_globalHolders,
                [params](const engine::Ref<LocalizationParams>& r) { return !r || r.Get() == params; });
}

size_t Localization::registeredTextCount() const {
  // Empty references can remain until the next sweep, so the list's size alone would count too
  // many.
  return size_t(std::count_if(_texts.begin(), _texts.end(), [](auto& r) { return bool(r); }));
}

}  // namespace localization
