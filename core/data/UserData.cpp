/*
 * Keeps a player's owned items, name and stored form. Reads go through Find, where an absent item
 * counts as amount 0. Changes go through AddItemAmount or SetItemAmount, which update _items first
 * and then raise UserDataChangedEvent, so subscribers see the new state. The resource and list
 * variants only forward to these.
 */
#include "core/data/UserData.h"

#include <algorithm>
#include <limits>

#include "core/data/ResourceStaticData.h"
#include "core/data/StaticDataContainer.h"

namespace ru::tovrik::core::Data::Dynamic::User {

using Static::ChestPartItemType;

// The pointer refers into _items, so use it before anything adds or removes an entry.
const UserItemData* UserData::Find(ChestPartItemType type, const std::string& ident) const {
  for (const auto& item : _items)
    if (item.Type == type && item.Ident == ident) return &item;
  return nullptr;
}

int32_t UserData::GetItemAmount(ChestPartItemType type, const std::string& ident) const {
  const UserItemData* item = Find(type, ident);
  return item ? item->Amount : 0;
}

bool UserData::HasItem(ChestPartItemType type, const std::string& ident, uint32_t amount) const {
  // Both sides are widened because amount is unsigned: 3000000000 would turn negative as a 32-bit
  // signed value. Asking for 0 succeeds even when the item is absent.
  return int64_t(GetItemAmount(type, ident)) >= int64_t(amount);
}

bool UserData::HasItem(const UserItemData& data) const {
  return GetItemAmount(data.Type, data.Ident) >= data.Amount;
}

bool UserData::HasItem(const Static::ResourceStaticData& resource, uint32_t amount) const {
  return HasItem(ChestPartItemType::Resource, resource.Ident, amount);
}

// Each element is compared with the whole held amount on its own; nothing is set aside for earlier
// elements.
bool UserData::HasItems(const std::vector<UserItemData>& items) const {
  for (const auto& item : items)
    if (!HasItem(item)) return false;
  return true;
}

namespace {

// Amounts come from stored records and designer data, so a sum may leave the 32-bit range: it stops at the
// nearest limit instead of overflowing.
int32_t SaturatingAdd(int64_t a, int64_t b) {
  return int32_t(std::clamp<int64_t>(a + b, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

}  // namespace

std::vector<UserItemData> UserData::NeedItems(const std::vector<UserItemData>& items) const {
  std::vector<UserItemData> needed;
  for (const auto& item : items) {
    int32_t held = GetItemAmount(item.Type, item.Ident);
    // Holding 3 of a required 10 yields an entry of 7. A negative held amount raises the need,
    // which is why the sum is clamped.
    if (held < item.Amount) needed.emplace_back(item.Type, item.Ident, SaturatingAdd(item.Amount, -int64_t(held)));
  }
  return needed;
}

std::vector<UserItemData> UserData::GetItems(ChestPartItemType type, const std::string& subType,
                                             const Static::StaticDataContainer& container) const {
  std::vector<UserItemData> found;
  for (const auto& item : _items) {
    if (item.Type != type) continue;
    // Null for kinds without a static record or for unknown identifiers; such entries are left
    // out.
    auto record = item.BaseStaticData(container);
    if (record && record->Type == subType) found.push_back(item);
  }
  return found;
}

std::vector<UserItemData> UserData::GetItems(ChestPartItemType type, const std::string& subType) const {
  const Static::StaticDataContainer* container = Static::StaticDataContainer::Current();
  return container ? GetItems(type, subType, *container) : std::vector<UserItemData>{};
}

void UserData::AddItemAmount(ChestPartItemType type, const std::string& ident, int32_t deltaAmount) {
  auto it = std::find_if(_items.begin(), _items.end(),
                         [&](const UserItemData& i) { return i.Type == type && i.Ident == ident; });
  // An absent item starts as a temporary entry of 0, so one comparison below serves both cases: a
  // positive delta keeps the entry, while zero or a negative one erases it again.
  if (it == _items.end()) {
    _items.emplace_back(type, ident, 0);
    it = std::prev(_items.end());
  }
  // Compared in 64 bits so that a delta of INT32_MIN cannot overflow the negation.
  if (int64_t(it->Amount) > -int64_t(deltaAmount)) {
    it->Amount = SaturatingAdd(it->Amount, deltaAmount);
  } else {
    // Holding 5 with a delta of -5 compares 5 > 5 and ends here; a delta of -3 compares 5 > 3 and
    // leaves 2.
    _items.erase(it);
  }
  UserDataChangedEvent.Raise();
}

void UserData::AddItemAmount(const Static::ResourceStaticData& resource, int32_t deltaAmount) {
  AddItemAmount(ChestPartItemType::Resource, resource.Ident, deltaAmount);
}

void UserData::SetItemAmount(ChestPartItemType type, const std::string& ident, int32_t amount) {
  for (auto& item : _items) {
    if (item.Type == type && item.Ident == ident) {
      // An unchanged amount raises no event, unlike AddItemAmount, which notifies even for a delta
      // of 0.
      if (item.Amount == amount) return;
      item.Amount = amount;
      UserDataChangedEvent.Raise();
      return;
    }
  }
  _items.emplace_back(type, ident, amount);
  UserDataChangedEvent.Raise();
}

int32_t UserData::GetResourceAmount(const std::string& ident) const {
  return GetItemAmount(ChestPartItemType::Resource, ident);
}

void UserData::SetResourceAmount(const std::string& ident, int32_t amount) {
  SetItemAmount(ChestPartItemType::Resource, ident, amount);
}

void UserData::AddItems(const std::vector<UserItemData>& items) {
  // A copy: a subscriber may change the list we were given (it may be our own).
  std::vector<UserItemData> copy = items;
  // Subscribers run between elements and can see a partly applied list.
  for (const auto& item : copy) AddItemAmount(item.Type, item.Ident, item.Amount);
}

void UserData::RemoveItems(const std::vector<UserItemData>& items) {
  std::vector<UserItemData> copy = items;
  // Negated in 64 bits and clamped, so an amount of INT32_MIN becomes INT32_MAX instead of
  // overflowing.
  for (const auto& item : copy)
    AddItemAmount(item.Type, item.Ident, SaturatingAdd(0, -int64_t(item.Amount)));
}

void UserData::SetName(const std::string& value) {
  // An unset name differs from an empty one, so setting an empty string the first time still
  // counts as a change.
  if (_name && *_name == value) return;
  _name = value;
  // The name hook runs before the general event, with _name already updated.
  OnUserNameChangedEvent(value);
  UserDataChangedEvent.Raise();
}

void UserData::OnUserNameChangedEvent(const std::string& newName) {
  if (UserNameChangedEvent.HasSubscribers()) UserNameChangedEvent.Raise(newName);
}

// Here *this is a UserData, so just the members in its Visit are written; a derived record with
// more fields needs its own override, and likewise for FromJson.
std::string UserData::ToJson() { return engine::ToJson(*this); }

engine::JsonResult UserData::FromJson(const std::string& text) { return engine::FromJsonOverwrite(text, *this); }

}  // namespace ru::tovrik::core::Data::Dynamic::User
