/*
 * Checks the path of a text from CSV to screen: ParseCsv splits rows, TermTable merges them by key
 * and language, and Localization picks the cell that a Localize label shows. The fixture empties
 * the shared Localization and loads a small table of its own, so its tests do not depend on the
 * shipped terms. Labels hand their text to a string in the test, which shows when they were
 * refreshed and with what. The last test leaves the shipped table in place and checks its content.
 */
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "packages/localization/Localization.h"
#include "packages/localization/LocalizationParams.h"
#include "packages/localization/Localize.h"
#include "packages/localization/TermTable.h"

using namespace localization;

namespace {

TEST(TermCsvTest, ParsesQuotesLineBreaksAndEscapes) {
  std::vector<std::vector<std::string>> rows;
  int errorLine = -1;
  const std::string text =
      "\xEF\xBB\xBFKey,English\r\n"
      "a,\"one, two\"\r\n"
      "b,\"line 1\r\nline 2\"\n"
      "c,\"say \"\"hi\"\"\"\n"
      "\n"
      "d,\n"
      "e";
  ASSERT_TRUE(ParseCsv(text, rows, errorLine));
  // The blank line yields no row, while the last line counts although no line break ends it.
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"Key", "English"}));
  EXPECT_EQ(rows[1][1], "one, two");
  // A CRLF inside quotes is kept as a single line feed.
  EXPECT_EQ(rows[2][1], "line 1\nline 2");
  EXPECT_EQ(rows[3][1], "say \"hi\"");
  EXPECT_EQ(rows[4], (std::vector<std::string>{"d", ""}));
  EXPECT_EQ(rows[5], (std::vector<std::string>{"e"}));
}

TEST(TermCsvTest, MalformedTablesAreReportedAndKeepWhatCameBefore) {
  struct Case {
    const char* name;
    std::string text;
    const char* errorPart;
    size_t termsKept;
  };
  const std::vector<Case> cases = {
      {"no header", "", "empty", 0},
      {"wrong first column", "Term,English\na,b\n", "\"Key\"", 0},
      {"unclosed quote", "Key,English\na,A\nb,\"B\nc,C\n", "line 3", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TermTable table;
    std::string error;
    EXPECT_FALSE(table.Merge(c.text, "Bad.csv", error));
    EXPECT_NE(error.find("Bad.csv"), std::string::npos) << error;
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    EXPECT_EQ(table.size(), c.termsKept);
  }
}

TEST(TermCsvTest, LaterSourcesOverwriteTheirCellsAndAddLanguages) {
  TermTable table;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(table.Merge("Key,English,Russian\nhi,Hello,Привет\nbye,Bye\n,orphan\n", "A", error));
  // This header leaves out English and starts with Russian, so cells must be matched by language
  // name and not by column position. The fourth cell of the row has no header and accounts for the
  // one warning.
  ASSERT_TRUE(table.Merge("Key,Russian,German [de]\nbye,Пока,Tschüss,extra\n", "B", error, &warnings));
  ASSERT_EQ(table.languages().size(), 3u);
  EXPECT_EQ(table.languages()[2].name, "German");
  EXPECT_EQ(table.languages()[2].code, "de");
  EXPECT_EQ(table.FindLanguage("RU"), 1);
  EXPECT_EQ(table.FindLanguage("english"), 0);
  EXPECT_EQ(*table.Find("bye", 0), "Bye");
  EXPECT_EQ(*table.Find("bye", 1), "Пока");
  EXPECT_EQ(*table.Find("bye", 2), "Tschüss");
  // A known key without a text in some language gives an empty string; only an unknown key gives
  // null.
  EXPECT_EQ(*table.Find("hi", 2), "");
  EXPECT_EQ(table.Find("missing", 0), nullptr);
  EXPECT_EQ(table.size(), 2u);  // the row without a key is skipped
  EXPECT_EQ(warnings.size(), 1u);
}

class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    loc = &Localization::Current();
    // Drops whatever terms the shared instance holds, so that the lookups below see just this
    // table.
    loc->ClearTerms();
    ASSERT_TRUE(loc->AddTermsFromCsv(
        "Key,English,Russian,Arabic\n"
        "Level,Level {[current_level]},Уровень {[current_level]},\n"
        "Hello,Hello,Привет,مرحبا\n"
        "OnlyEnglish,Only English,,\n"
        "Links,{[a]} and {[b]} and {[missing]} and {[ broken]} {[,{[a]} и {[b]},\n",
        "Test"));
  }

  // A localized label: the text it was last given.
  Localize* MakeLabel(const std::string& term, std::string& shown, engine::Node* node = nullptr) {
    node = node ? node : engine::Node::Create("Label");
    // The label is set up while its node is inactive, so it has its term and setter by the time
    // activation makes it show its text. The setter keeps a reference to shown, which must outlive
    // any refresh.
    node->SetActive(false);
    auto* label = node->AddComponent<Localize>();
    label->Term = term;
    label->textSetter = [&shown](const std::string& text) { shown = text; };
    node->SetActive(true);
    return label;
  }

  engine::Engine engine;
  Localization* loc = nullptr;
};

TEST_F(LocalizationTest, LanguageSwitchRelocalizesTextsWithFallBacks) {
  std::string hello, onlyEnglish, unknown;
  MakeLabel("Hello", hello);
  MakeLabel("OnlyEnglish", onlyEnglish);
  MakeLabel("No.Such.Term", unknown);
  EXPECT_EQ(loc->currentLanguage(), "English");
  EXPECT_EQ(hello, "Hello");
  int changes = 0;
  loc->onLanguageChanged.Add([&] { ++changes; });
  EXPECT_TRUE(loc->SetCurrentLanguage("ru"));
  EXPECT_EQ(loc->currentLanguage(), "Russian");
  EXPECT_EQ(hello, "Привет");
  EXPECT_EQ(onlyEnglish, "Only English");  // empty cell: the first language
  EXPECT_EQ(unknown, "No.Such.Term");      // shown as the key, visible on screen
  EXPECT_FALSE(loc->SetCurrentLanguage("Klingon"));
  EXPECT_EQ(loc->currentLanguage(), "Russian");
  EXPECT_TRUE(loc->SetCurrentLanguage("English"));
  EXPECT_EQ(hello, "Hello");
  // Two switches succeeded; the refused language did not fire the event.
  EXPECT_EQ(changes, 2);
  std::string out;
  EXPECT_FALSE(loc->TryGetTranslation("No.Such.Term", out));
}

TEST_F(LocalizationTest, ParametersFillPlaceholdersFromLocalThenGlobalHolders) {
  std::string level, links;
  engine::Node* root = engine::Node::Create("Root");
  auto* global = root->AddComponent<LocalizationParams>();
  global->SetGlobal(true);
  MakeLabel("Level", level);
  engine::Node* localNode = engine::Node::Create("Local");
  auto* local = localNode->AddComponent<LocalizationParams>();
  local->SetParameterValue("a", "local-a", false);
  // The label sits on the same node as the local holder, which is what lets that holder's values
  // reach it ahead of the global ones.
  MakeLabel("Links", links, localNode);
  EXPECT_EQ(level, "Level {[current_level]}");  // no value yet: the placeholder stays

  global->SetParameterValue("current_level", "7");
  EXPECT_EQ(level, "Level 7");
  loc->SetGlobalParameter("b", "{[a]}");  // values are inserted as they are
  // A space after the bracket means it is not a placeholder, and the unclosed one at the end is
  // left as it is.
  EXPECT_EQ(links, "local-a and {[a]} and {[missing]} and {[ broken]} {[");
  global->SetParameterValue("a", "global-a");
  EXPECT_EQ(links, "local-a and {[a]} and {[missing]} and {[ broken]} {[");  // the local value wins
  // Called without a label there is no local holder to consult, so the global value is used.
  EXPECT_EQ(loc->ApplyParameters("{[a]}"), "global-a");
  EXPECT_EQ(loc->ApplyParameters("{[current_level]}{[current_level]}"), "77");
  // GetTranslation leaves parameters alone unless asked.
  EXPECT_EQ(loc->GetTranslation("Level"), "Level {[current_level]}");
  EXPECT_EQ(loc->GetTranslation("Level", true, true), "Level 7");
}

TEST_F(LocalizationTest, DisabledTextsCatchUpWhenEnabledAndDestroyedOnesAreDropped) {
  std::string hello, gone;
  Localize* label = MakeLabel("Hello", hello);
  Localize* doomed = MakeLabel("Hello", gone);
  label->SetEnabled(false);
  // Removed at once and not at the end of a frame, so the language switch below already runs
  // without this label.
  engine::DestroyImmediate(doomed->node());
  loc->SetCurrentLanguage("Russian");
  EXPECT_EQ(hello, "Hello");
  EXPECT_EQ(gone, "Hello");
  label->SetEnabled(true);
  EXPECT_EQ(hello, "Привет");
  // Only the surviving label is still registered.
  EXPECT_EQ(loc->registeredTextCount(), 1u);
  // A new term is shown at once. Its Russian cell is empty, so the English text appears.
  label->SetTerm("OnlyEnglish");
  EXPECT_EQ(hello, "Only English");
}

TEST_F(LocalizationTest, RightToLeftTextIsReversedPerLine) {
  // Letters are reversed whole: each Cyrillic one takes two bytes in UTF-8, and reversing bytes
  // would break them. The lines keep their order.
  EXPECT_EQ(ReverseLines("abc\nдом"), "cba\nмод");
  EXPECT_TRUE(loc->SetCurrentLanguage("ar"));
  EXPECT_TRUE(loc->IsRightToLeft());
  EXPECT_EQ(loc->GetTranslation("Hello", true), ReverseLines("مرحبا"));
  EXPECT_EQ(loc->GetTranslation("Hello", false), "مرحبا");
}

// The shipped table: every term has an English text, every language cell of a term uses exactly the
// placeholders of its English text, and the purchase failure text is the two-line message.
TEST(ShippedTermsTest, TableIsCompleteAndConsistent) {
  engine::Engine engine;
  Localization& loc = Localization::Current();
  const TermTable& table = loc.table();
  ASSERT_GE(table.languages().size(), 2u);
  EXPECT_EQ(table.languages()[0].name, "English");
  EXPECT_GE(table.FindLanguage("Russian"), 0);
  // Spaces are not in the allowed set, so a placeholder written with one is not counted.
  const std::regex placeholder(R"(\{\[[A-Za-z0-9_.-]+\]\})");
  auto placeholders = [&](const std::string& text) {
    // A multiset ignores the order, which translations may change, but notices a placeholder used
    // once too often or too seldom.
    std::multiset<std::string> found;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it)
      found.insert(it->str());
    return found;
  };
  for (const std::string& key : table.Keys()) {
    SCOPED_TRACE(key);
    const std::string& english = *table.Find(key, 0);
    EXPECT_FALSE(english.empty());
    for (size_t i = 1; i < table.languages().size(); ++i) {
      const std::string& text = *table.Find(key, int(i));
      if (text.empty()) continue;  // not translated: the English text stands in
      EXPECT_EQ(placeholders(text), placeholders(english)) << table.languages()[i].name;
    }
  }
  const std::string failed = *table.Find("TovrikCore/Purchases/Failed", 0);
  EXPECT_EQ(failed, "Something went wrong...\nTry again.");
  // 23 characters, the line break and 10 more make 34.
  EXPECT_EQ(failed.size(), 34u);
}

}  // namespace
