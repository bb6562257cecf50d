// SPDX-License-Identifier: MIT
// The memory budget of a session: every byte that member trees and binding
// names allocate is counted, and an allocation past the limit fails as
// exhausted memory would, long before the machine's memory runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace script {

class MemoryBudget {
 public:
  // Copies are deep, so a few inputs that store a value in itself twice over
  // double its size each time, and one long member name is copied with every
  // copy. 256 MiB holds over a million members, far more than any
  // calculation needs, and keeps the process far from the machine's memory.
  static constexpr std::int64_t defaultLimit = std::int64_t{256} << 20;

  // Bytes counted on this thread now.
  static std::int64_t used() { return used_; }
  static std::int64_t limit() { return limit_; }
  static void setLimit(std::int64_t limit) { limit_ = limit; }
  // How many allocations the budget has refused on this thread so far.
  static std::int64_t failures() { return failures_; }

  // Counts an allocation, or raises std::bad_alloc when it would pass the
  // limit; the line loop reports that like any exhausted memory.
  static void charge(std::size_t bytes) {
    const auto amount = static_cast<std::int64_t>(bytes);
    if (amount > limit_ - used_) {
      ++failures_;
      throw std::bad_alloc();
    }
    used_ += amount;
  }
  static void refund(std::size_t bytes) noexcept { used_ -= static_cast<std::int64_t>(bytes); }

 private:
  // Defined here, constant-initialised, so that every use reads the thread's
  // own variable directly.
  static inline thread_local std::int64_t used_ = 0;
  static inline thread_local std::int64_t limit_ = defaultLimit;
  static inline thread_local std::int64_t failures_ = 0;
};

// A standard allocator that counts what it hands out against the budget,
// with `Extra` bytes more for each element: what the element owns outside
// it (a binding's node owns its value). Stateless: every instance shares the
// thread's budget.
template <class T, std::size_t Extra = 0>
struct BudgetAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = BudgetAllocator<U, Extra>;
  };

  BudgetAllocator() noexcept = default;
  template <class U>
  BudgetAllocator(const BudgetAllocator<U, Extra>&) noexcept {}  // NOLINT: rebinding is implicit by design

  T* allocate(std::size_t count) {
    const std::size_t bytes = count * (sizeof(T) + Extra);
    MemoryBudget::charge(bytes);
    try {
      return std::allocator<T>().allocate(count);
    } catch (...) {
      MemoryBudget::refund(bytes);
      throw;
    }
  }
  void deallocate(T* pointer, std::size_t count) noexcept {
    std::allocator<T>().deallocate(pointer, count);
    MemoryBudget::refund(count * (sizeof(T) + Extra));
  }

  friend bool operator==(const BudgetAllocator&, const BudgetAllocator&) noexcept { return true; }
};

// A vector whose room counts against the budget: the evaluator's working
// arrays, which grow with the longest line.
template <class T>
using BudgetVector = std::vector<T, BudgetAllocator<T>>;

// A member or binding name: its characters count against the budget too
// (names longer than the short-string buffer live on the heap).
using Name = std::basic_string<char, std::char_traits<char>, BudgetAllocator<char>>;

// Byte-wise order of names, the order of std::string, compared inline: names
// are short, and a library call per comparison would cost more than the
// comparison itself.
struct NameOrder {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < common; ++i) {
      const auto x = static_cast<unsigned char>(a[i]);
      const auto y = static_cast<unsigned char>(b[i]);
      if (x != y) return x < y;
    }
    return a.size() < b.size();
  }
};

}  // namespace script
