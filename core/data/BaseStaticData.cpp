/*
 * Builds a record's resource paths and text keys from its sub-folder and Ident, then uses them to
 * load assets or look up text. The sub-folder comes from a virtual method, so a subclass that
 * overrides it moves template, icon and texts together. Nothing is cached here, so a changed Ident
 * shows in the next call.
 */
#include "core/data/BaseStaticData.h"

#include "core/data/TextLookup.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Resources.h"
#include "engine/core/Engine.h"

namespace ru::tovrik::core::Data::Static {

std::string BaseStaticData::GetSubFolderName() const { return Type; }
// A chest with Ident "Daily" gives "Prefabs/Chests/Daily", since its class fixes the sub-folder.
std::string BaseStaticData::Path() const { return "Prefabs/" + GetSubFolderName() + "/" + Ident; }
std::string BaseStaticData::NameKey() const { return GetSubFolderName() + "." + Ident + ".Name"; }
std::string BaseStaticData::DescriptionKey() const { return GetSubFolderName() + "." + Ident + ".Description"; }
std::string BaseStaticData::Name() const { return TranslateOrKey(NameKey()); }
std::string BaseStaticData::Description() const { return TranslateOrKey(DescriptionKey()); }
std::string BaseStaticData::IconPath() const { return "Icons/" + GetSubFolderName() + "/" + Ident; }

std::shared_ptr<engine::Prefab> BaseStaticData::Template() const {
  auto* engine = engine::Engine::TryCurrent();
  return engine ? engine->resources().Load<engine::Prefab>(Path()) : nullptr;
}

std::shared_ptr<engine::Asset> BaseStaticData::Icon() const {
  auto* engine = engine::Engine::TryCurrent();
  return engine ? engine->resources().LoadAsset(IconPath()) : nullptr;
}

}  // namespace ru::tovrik::core::Data::Static
