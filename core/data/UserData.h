#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/data/UserItemData.h"
#include "core/data/UserStatisticData.h"
#include "engine/core/Event.h"
#include "engine/json/Json.h"

namespace ru::tovrik::core::Data::Static {
class ResourceStaticData;
class StaticDataContainer;
}  // namespace ru::tovrik::core::Data::Static

namespace ru::tovrik::core::Data::Dynamic::User {

// The per-user record: owned items with amounts, name, statistics (stored under "god"). Every lookup
// takes the first entry whose Type and Ident match.
class UserData {
 public:
  UserData() = default;
  virtual ~UserData() = default;
  UserData(const UserData&) = delete;
  UserData& operator=(const UserData&) = delete;

  // Raised after every change of items, name (and the game's own fields).
  engine::Event<> UserDataChangedEvent;
  // Raised with the new name when the name changes (not stored).
  engine::Event<const std::string&> UserNameChangedEvent;

  int32_t GetItemAmount(Static::ChestPartItemType type, const std::string& ident) const;
  bool HasItem(Static::ChestPartItemType type, const std::string& ident, uint32_t amount) const;
  bool HasItem(const UserItemData& data) const;
  bool HasItem(const Static::ResourceStaticData& resource, uint32_t amount) const;
  // True when every element is held; an empty list gives true.
  bool HasItems(const std::vector<UserItemData>& items) const;
  // For each element held below its amount: the missing amount (same kind and identifier).
  std::vector<UserItemData> NeedItems(const std::vector<UserItemData>& items) const;
  // Entries of that kind whose static record exists (in `container`) and has Type == subType.
  std::vector<UserItemData> GetItems(Static::ChestPartItemType type, const std::string& subType,
                                     const Static::StaticDataContainer& container) const;
  // The same against the registered static data container.
  std::vector<UserItemData> GetItems(Static::ChestPartItemType type, const std::string& subType) const;

  // Adds delta; an entry that would reach 0 or less is removed. Always raises UserDataChangedEvent.
  void AddItemAmount(Static::ChestPartItemType type, const std::string& ident, int32_t deltaAmount);
  void AddItemAmount(const Static::ResourceStaticData& resource, int32_t deltaAmount);
  // Stores amount (an absent entry is appended, even for 0 or less); raises the event on a change.
  void SetItemAmount(Static::ChestPartItemType type, const std::string& ident, int32_t amount);
  int32_t GetResourceAmount(const std::string& ident) const;
  void SetResourceAmount(const std::string& ident, int32_t amount);
  // AddItemAmount for each element in order (one notification each).
  void AddItems(const std::vector<UserItemData>& items);
  // AddItemAmount with the negated amount for each element in order.
  void RemoveItems(const std::vector<UserItemData>& items);

  // Null until set.
  const std::optional<std::string>& Name() const { return _name; }
  void SetName(const std::string& value);
  UserStatisticData& Statistics() { return _statistics; }
  const UserStatisticData& Statistics() const { return _statistics; }
  const std::vector<UserItemData>& Items() const { return _items; }

  // The stored form of the whole record (its most derived class).
  virtual std::string ToJson();
  // Fills the record in place from a stored text (raises no notification).
  virtual engine::JsonResult FromJson(const std::string& text);

  template <class V>
  void Visit(V& v) {
    v("_statistics", _statistics);
    v("_items", _items);
    v("_name", _name);
    v("UserDataChangedEvent", UserDataChangedEvent);
  }

 protected:
  virtual void OnUserNameChangedEvent(const std::string& newName);
  const UserItemData* Find(Static::ChestPartItemType type, const std::string& ident) const;

  UserStatisticData _statistics;
  std::vector<UserItemData> _items;
  std::optional<std::string> _name;
};

}  // namespace ru::tovrik::core::Data::Dynamic::User
