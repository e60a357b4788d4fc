// Page-sized scratch planes of the imaging layer's operations: not cleared
// (every value is written before it is read) and asked for on huge pages, so
// that a fresh plane costs a page fault every 2 MB rather than every 4 KB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace isl {

// bytes of memory (at least 1) released with std::free, from 8 MB on asked
// for on huge pages; null when there is none.
void* huge_page_alloc(size_t bytes);

template <class T>
class ScratchPlane {
 public:
  // n values; false when memory cannot be had.
  bool make(int64_t n) {
    p_.reset(static_cast<T*>(huge_page_alloc(size_t(n) * sizeof(T))));
    return p_ != nullptr;
  }
  T* data() const { return p_.get(); }
  T& operator[](size_t i) const { return p_.get()[i]; }
  void swap(ScratchPlane& o) { p_.swap(o.p_); }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> p_;
};

}  // namespace isl
