// Cost of saving the user record: serialising it (every change does), storing the text, and the disk
// flush that a burst of changes coalesces into.
#include <filesystem>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/data/GameUserData.h"

namespace {

using ru::tovrik::core::Data::Static::ChestPartItemType;

// A long-time player: every skin, currencies, chests, a name.
void Fill(ru::tovrik::game::Data::GameUserData& user, int items) {
  for (int i = 0; i < items; ++i) user.AddItemAmount(ChestPartItemType::Resource, "Skin.Number" + std::to_string(i), 1);
  user.AddItemAmount(ChestPartItemType::Resource, "Coins", 123456);
  user.SetName("Player One");
  user.SetCurrentLevelIndex(250);
  user.SetSkinResourceIdent("Skin.Number3");
  user.Statistics().SetLastLoginTime(1700000000);
}

std::string TempStore(const char* name) {
  auto dir = std::filesystem::temp_directory_path() / ("tovrik-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto file = dir / name;
  std::filesystem::remove(file);
  return file.string();
}

void SerialiseUser(benchmark::State& state) {
  ru::tovrik::game::Data::GameUserData user;
  Fill(user, int(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = user.ToJson();
    bytes += text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(int64_t(bytes));
}
BENCHMARK(SerialiseUser)->Arg(10)->Arg(100)->Arg(1000);

// What one change costs the game: re-serialise and rewrite the preference string (no disk).
void SaveUserChange(benchmark::State& state) {
  ru::tovrik::game::Data::GameUserData user;
  Fill(user, int(state.range(0)));
  engine::Prefs prefs(TempStore("change.sqlite"));
  int i = 0;
  for (auto _ : state) {
    user.SetCurrentLevelIndex(++i);
    prefs.SetString("god", user.ToJson());
  }
}
BENCHMARK(SaveUserChange)->Arg(10)->Arg(100);

// What one change costs in play: the change event reaches a saver that, like the server manager, re-serialises
// the record, rewrites the preference string and logs the record's text (to the log file, console off).
// The delayed flush it schedules is FlushUser below.
void SaveUserChangeInGame(benchmark::State& state) {
  ru::tovrik::game::Data::GameUserData user;
  Fill(user, int(state.range(0)));
  engine::Prefs prefs(TempStore("game-change.sqlite"));
  engine::Log::SetConsoleEnabled(false);
  engine::Log::OpenFile(TempStore("game-change.log"));
  size_t saves = 0;
  user.UserDataChangedEvent.Add([&] {
    std::string text = user.ToJson();
    prefs.SetString("god", text);
    engine::Log::Info(text);
    ++saves;
  });
  for (auto _ : state) user.AddItemAmount(ChestPartItemType::Resource, "Coins", 1);
  if (saves != size_t(state.iterations())) state.SkipWithError("a change raised no save");
  engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(SaveUserChangeInGame)->Arg(10)->Arg(100);

// The coalesced flush: one transaction with the changed record, synced to disk.
void FlushUser(benchmark::State& state) {
  ru::tovrik::game::Data::GameUserData user;
  Fill(user, int(state.range(0)));
  engine::Prefs prefs(TempStore("flush.sqlite"));
  prefs.SetString("chests", std::string(2000, 'c'));
  prefs.Save();
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    user.SetCurrentLevelIndex(++i);
    prefs.SetString("god", user.ToJson());
    state.ResumeTiming();
    if (!prefs.Save()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(FlushUser)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
