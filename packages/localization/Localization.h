#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "packages/localization/TermTable.h"

namespace localization {

class Localize;
class LocalizationParams;

// The localization service of an engine: term tables, the current language, global parameters and the
// registry of localized texts.
//
// Tables: the CSV text resource "Localization/Terms" (assets/Resources/Localization/Terms.csv) is loaded on
// first use; LoadTerms/AddTermsFromCsv add more (later sources overwrite the cells they give).
//
// Parameters: a translation may contain placeholders written {[name]} (letters, digits, '_', '-', '.').
// When parameters are applied, each is replaced by the value of parameter `name`, looked up in the
// text's own parameter holder (a non-global LocalizationParams on the Localize component's node), then in
// the global holders in registration order, then in the service's own globals (SetGlobalParameter).
// A placeholder without a value stays as written; values are inserted as they are (never re-scanned).
//
// Fall-backs of a lookup: the cell of the current language; when that cell is empty, the first language of
// the table (English in the game's table); when the key is unknown, no translation.
class Localization final : public engine::EngineService {
 public:
  static constexpr const char* DEFAULT_TERMS_PATH = "Localization/Terms";
  static constexpr const char* DEFAULT_LANGUAGE = "English";

  explicit Localization(engine::Engine& engine);
  ~Localization() override;

  // The current engine's service.
  static Localization& Current();

  // ---- tables
  // Adds the terms of a CSV text resource; false (logged) when it is missing or malformed.
  bool LoadTerms(const std::string& resourcePath);
  // Adds terms from CSV text; false (logged) when malformed (the rows before the fault are kept).
  bool AddTermsFromCsv(const std::string& csvText, const std::string& sourceName);
  const TermTable& table();
  // Drops every term and language; the default table is not loaded again (tools, tests, a full reload
  // through LoadTerms).
  void ClearTerms();

  // ---- languages
  std::vector<Language> Languages();
  // Name of the current language ("English" until changed).
  const std::string& currentLanguage() const { return _currentLanguage; }
  // Its code ("en"); "" when the tables do not have it.
  std::string currentLanguageCode();
  // Switches by name or code and re-localizes every text; false (logged) for a language the tables lack.
  bool SetCurrentLanguage(const std::string& nameOrCode);
  // Switches to the first of `preferred` (names or codes, most wanted first) that the tables hold; false,
  // keeping the current language, when they hold none of them.
  bool ChooseLanguage(const std::vector<std::string>& preferred);
  // Whether the current language is written right to left (Arabic, Hebrew, Persian, Urdu).
  bool IsRightToLeft();

  // ---- lookup
  // The translation of term in the current language (fall-backs above). fixForRtl reverses the characters
  // of each line for right-to-left languages (for text drawing that only runs left to right);
  // applyParameters fills the {[name]} placeholders (local holder first when given).
  bool TryGetTranslation(const std::string& term, std::string& out, bool fixForRtl = true,
                         bool applyParameters = false, const LocalizationParams* local = nullptr);
  // The translation, or "" when the term is unknown.
  std::string GetTranslation(const std::string& term, bool fixForRtl = true, bool applyParameters = false);
  bool HasTerm(const std::string& term);

  // ---- parameters
  std::string ApplyParameters(const std::string& text, const LocalizationParams* local = nullptr) const;
  std::optional<std::string> GetParameterValue(const std::string& name, const LocalizationParams* local = nullptr) const;
  // Sets one of the service's own global parameters; with localize, re-localizes every text.
  void SetGlobalParameter(const std::string& name, const std::string& value, bool localize = true);

  // ---- texts
  // Re-localizes every registered, enabled Localize component; with force even when nothing changed.
  void LocalizeAll(bool force = false);
  // Raised after the language changed (before the texts are re-localized).
  engine::Event<> onLanguageChanged;

  // Registration (the components call these).
  void Register(Localize* text);
  void Unregister(Localize* text);
  void RegisterGlobalParams(LocalizationParams* params);
  void UnregisterGlobalParams(LocalizationParams* params);
  size_t registeredTextCount() const;

 private:
  void EnsureLoaded();
  int CurrentIndex();

  engine::Engine& _engine;
  TermTable _table;
  bool _defaultLoaded = false;
  std::string _currentLanguage = DEFAULT_LANGUAGE;
  std::vector<std::pair<std::string, std::string>> _globals;
  std::vector<engine::Ref<LocalizationParams>> _globalHolders;
  std::vector<engine::Ref<Localize>> _texts;
};

// Reverses the characters (UTF-8 code points) of each line; used for right-to-left languages.
std::string ReverseLines(const std::string& text);

}  // namespace localization
