#pragma once
#include <memory>
#include <string>

#include "engine/assets/Asset.h"

namespace engine {
class Prefab;
}

namespace ru::tovrik::core::Data::Static {

// Base of every catalogued designer record: an identifier and a kind. The kind (or the sub-folder a
// subclass fixes) gives the resource paths of the record's template and icon and its text keys.
class BaseStaticData : public engine::Asset {
 public:
  std::string Ident;
  std::string Type;

  // "Prefabs/" + sub-folder + "/" + Ident.
  virtual std::string Path() const;
  // The sub-folder of the record's template, icon and text keys: Type here; fixed by subclasses.
  virtual std::string GetSubFolderName() const;

  // sub-folder + "." + Ident + ".Name".
  std::string NameKey() const;
  std::string DescriptionKey() const;
  // The translated name and description (the key itself when there is no text).
  std::string Name() const;
  std::string Description() const;
  // The template at Path(), looked up on every read; null when absent.
  std::shared_ptr<engine::Prefab> Template() const;
  // "Icons/" + sub-folder + "/" + Ident.
  std::string IconPath() const;
  // The icon image at IconPath(); null when absent.
  std::shared_ptr<engine::Asset> Icon() const;

  template <class V>
  void Visit(V& v) {
    v("Ident", Ident);
    v("Type", Type);
  }
};

}  // namespace ru::tovrik::core::Data::Static
