#pragma once
#include <chrono>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "engine/core/Random.h"

namespace ru::tovrik::core::Utils {

// A lazily shuffled view of a sequence: each enumeration (begin()) copies the source into a fresh buffer
// and draws a new uniform permutation one element at a time from the same generator
// (j = rng.Next(i, n); yield buffer[j]; buffer[j] = buffer[i]). Stopping early costs only the copy.
// The source and the generator must outlive the view.
template <class T>
class ShuffledSequence {
 public:
  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    iterator() = default;
    iterator(std::shared_ptr<std::vector<T>> buffer, engine::Rng* rng) : _buffer(std::move(buffer)), _rng(rng) { Draw(); }
    const T& operator*() const { return *_current; }
    const T* operator->() const { return &*_current; }
    iterator& operator++() {
      ++_i;
      Draw();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(const iterator& other) const { return Done() == other.Done(); }

   private:
    bool Done() const { return !_buffer || _i >= _buffer->size(); }
    void Draw() {
      if (Done()) return;
      auto& b = *_buffer;
      size_t j = size_t(_rng->Next(int(_i), int(b.size())));
      _current = b[j];
      b[j] = b[_i];
    }
    std::shared_ptr<std::vector<T>> _buffer;
    engine::Rng* _rng = nullptr;
    size_t _i = 0;
    std::optional<T> _current;
  };

  ShuffledSequence(const std::vector<T>* source, engine::Rng* rng) : _source(source), _rng(rng) {}
  ShuffledSequence(const std::vector<T>* source, std::shared_ptr<engine::Rng> owned)
      : _source(source), _rng(owned.get()), _ownedRng(std::move(owned)) {}
  iterator begin() const { return iterator(std::make_shared<std::vector<T>>(*_source), _rng); }
  iterator end() const { return iterator(); }

 private:
  const std::vector<T>* _source;
  engine::Rng* _rng;
  std::shared_ptr<engine::Rng> _ownedRng;
};

class EnumerableExtensions {
 public:
  // Checks its arguments now: a null source or rng raises std::invalid_argument naming "source" / "rng".
  template <class T>
  static ShuffledSequence<T> Shuffle(const std::vector<T>* source, engine::Rng* rng) {
    if (!source) throw std::invalid_argument("source");
    if (!rng) throw std::invalid_argument("rng");
    return ShuffledSequence<T>(source, rng);
  }
  // With a new generator seeded from the clock (owned by the returned view).
  template <class T>
  static ShuffledSequence<T> Shuffle(const std::vector<T>* source) {
    if (!source) throw std::invalid_argument("source");
    auto rng = std::make_shared<engine::Rng>(uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return ShuffledSequence<T>(source, std::move(rng));
  }
};

}  // namespace ru::tovrik::core::Utils
