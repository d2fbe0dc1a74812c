// Stored records: any text read back from the device store must be survived, by every record kind.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/data/ChestsDataContainer.h"
#include "core/data/PrivacyData.h"
#include "core/managers/Vibro/VibroManager.h"
#include "engine/json/Json.h"
#include "game/data/GameUserData.h"

namespace {
template <class T>
void ReadAndWriteBack(const std::string& text) {
  T record;
  (void)engine::FromJsonOverwrite(text, record);
  // Whatever was read must write back in the stored form.
  (void)engine::ToJson(record);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  ReadAndWriteBack<ru::tovrik::game::Data::GameUserData>(text);
  ReadAndWriteBack<ru::tovrik::core::Data::Dynamic::ChestsDataContainer>(text);
  ReadAndWriteBack<ru::tovrik::core::Data::Dynamic::PrivacyData>(text);
  ReadAndWriteBack<ru::tovrik::core::Managers::Vibro::VibroManager::VibroData>(text);
  return 0;
}
