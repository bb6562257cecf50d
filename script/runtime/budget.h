// SPDX-License-Identifier: MIT
// The memory budget of a session: every byte that member trees and binding
// names allocate is counted, and an allocation past the limit fails as
// exhausted memory would, long before the machine's memory runs out. Each
// session has a budget of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script {

class MemoryBudget {
 public:
  // Copies are deep, so a few inputs that store a value in itself twice over
  // double its size each time, and one long member name is copied with every
  // copy. 256 MiB holds over a million members, far more than any
  // calculation needs, and keeps the process far from the machine's memory.
  static constexpr std::int64_t defaultLimit = std::int64_t{256} << 20;

  // Bytes counted now.
  std::int64_t used() const { return used_; }
  std::int64_t limit() const { return limit_; }
  void setLimit(std::int64_t limit) { limit_ = limit; }
  // How many allocations the budget has refused so far.
  std::int64_t failures() const { return failures_; }

  // Counts an allocation, or raises std::bad_alloc when it would pass the
  // limit; the line loop reports that like any exhausted memory.
  void charge(std::size_t bytes) {
    const auto amount = static_cast<std::int64_t>(bytes);
    if (amount > limit_ - used_) {
      ++failures_;
      throw std::bad_alloc();
    }
    used_ += amount;
  }
  void refund(std::size_t bytes) noexcept {
    used_ -= static_cast<std::int64_t>(bytes);
    if (orphaned_ && used_ == 0) [[unlikely]] delete this;
  }

  // The budget that allocations are counted against now: that of the
  // session whose code runs on this thread, or else the thread's own.
  static MemoryBudget& active() { return active_ != nullptr ? *active_ : threadBudget_; }

  class Use;
  class Owner;

 private:
  MemoryBudget() = default;
  // Its owner, the session, has gone: the budget goes with the last of the
  // allocations still counted against it (values the session handed out).
  void orphan() noexcept {
    orphaned_ = true;
    if (used_ == 0) delete this;
  }

  std::int64_t used_ = 0;
  std::int64_t limit_ = defaultLimit;
  std::int64_t failures_ = 0;
  bool orphaned_ = false;
  // Constant-initialised here, and trivially destroyed, so that every use
  // reads the thread's own variables directly and a value released late in
  // the thread's life still finds its budget.
  static inline thread_local MemoryBudget* active_ = nullptr;
  static thread_local MemoryBudget threadBudget_;
};

inline thread_local MemoryBudget MemoryBudget::threadBudget_;

// Makes a budget the active one for the life of the scope: a session's
// runs count against the session's own budget.
class MemoryBudget::Use {
 public:
  explicit Use(MemoryBudget& budget) noexcept : previous_(std::exchange(active_, &budget)) {}
  Use(const Use&) = delete;
  Use& operator=(const Use&) = delete;
  ~Use() { active_ = previous_; }

 private:
  MemoryBudget* previous_;
};

// A session's own budget.
class MemoryBudget::Owner {
 public:
  Owner() : budget_(new MemoryBudget) {}
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() { budget_->orphan(); }
  MemoryBudget& operator*() const { return *budget_; }
  MemoryBudget* operator->() const { return budget_; }

 private:
  MemoryBudget* budget_;
};

// The budget is stated in the sizes of the 64-bit builds for Linux and
// Windows (x86-64, GCC's standard library). Where elements are laid out
// otherwise (32-bit WebAssembly, with smaller pointers and another library),
// the larger ones count at those sizes all the same, so that a calculation
// runs out at the same input everywhere.
#if defined(__GLIBCXX__) && UINTPTR_MAX > 0xFFFF'FFFFu
inline constexpr bool referenceLayout = true;
#else
inline constexpr bool referenceLayout = false;
#endif

// A standard allocator that counts what it hands out against the active
// budget, with `Extra` bytes more for each element: what the element owns
// outside it (a binding's node owns its value). With `Counted` other than
// 0, each element counts as that many bytes instead: its size and `Extra`
// in the reference layout, where that is checked. Each allocation notes,
// just before it, the budget it was counted against, which it is given
// back to whichever budget is active when it goes. Stateless: all
// instances equal.
template <class T, std::size_t Extra = 0, std::size_t Counted = 0>
struct BudgetAllocator {
  using value_type = T;
  template <class U>
  struct rebind {
    using other = BudgetAllocator<U, Extra, Counted>;
  };

  BudgetAllocator() noexcept = default;
  template <class U>
  BudgetAllocator(const BudgetAllocator<U, Extra, Counted>&) noexcept {}  // NOLINT: rebinding is implicit by design

  // What one element counts against the budget.
  static constexpr std::size_t cost() {
    if constexpr (Counted == 0) {
      return sizeof(T) + Extra;
    } else {
      static_assert(!referenceLayout || Counted == sizeof(T) + Extra, "the counted size is not the element's");
      return Counted;
    }
  }

  T* allocate(std::size_t count) {
    static_assert(alignof(T) <= header);
    constexpr std::size_t each = cost() > sizeof(T) ? cost() : sizeof(T);
    if (count > (std::size_t(-1) - header) / each) throw std::bad_alloc();
    MemoryBudget& budget = MemoryBudget::active();
    budget.charge(count * cost());
    void* block;
    try {
      block = ::operator new(header + count * sizeof(T));
    } catch (...) {
      budget.refund(count * cost());
      throw;
    }
    *static_cast<MemoryBudget**>(block) = &budget;
    return reinterpret_cast<T*>(static_cast<char*>(block) + header);
  }
  void deallocate(T* pointer, std::size_t count) noexcept {
    void* block = reinterpret_cast<char*>(pointer) - header;
    MemoryBudget* budget = *static_cast<MemoryBudget**>(block);
    ::operator delete(block);
    budget->refund(count * cost());
  }

  friend bool operator==(const BudgetAllocator&, const BudgetAllocator&) noexcept { return true; }

 private:
  // Room for the budget's address that keeps the elements aligned as the
  // heap aligns any block.
  static constexpr std::size_t header = alignof(std::max_align_t);
};

// A vector whose room counts against the budget: the evaluator's working
// arrays, which grow with the longest line.
template <class T, std::size_t Counted = 0>
using BudgetVector = std::vector<T, BudgetAllocator<T, 0, Counted>>;

// Sizes in the reference layout (see referenceLayout).
inline constexpr std::size_t pointerBytes = 8;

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
