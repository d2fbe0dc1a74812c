// Stored user records: any text read back from the device store must be survived.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/json/Json.h"
#include "game/data/GameUserData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ru::tovrik::game::Data::GameUserData user;
  auto result = engine::FromJsonOverwrite(text, user);
  (void)result;
  // Whatever was read must write back in the stored form.
  (void)engine::ToJson(user);
  return 0;
}
