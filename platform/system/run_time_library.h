// A shared library of a service the host may not have (a scanner interface,
// a tablet driver), opened when the service is first used instead of linked:
// the engine loads and runs without it, and its absence is an answer of the
// service ("no scanner", "no tablet"), not a failure to start.
//
// The name the loader asks for is the value of the library's setting when
// the environment holds one (not in a set-user-ID program), else its default
// name; a test points the setting at a name that cannot be found to run
// without the service. Calls are bound by name as they are first asked for.
// A missing library or call gives null and is looked for again next time.
// Main thread only.
#pragma once

#include <cstddef>

namespace syslib {

class RunTimeLibrary {
 public:
  // `calls` names the library's calls, bound by their index there. A library
  // that is `kept_loaded` stays mapped after release (its own threads may
  // outlive the last call, as a scanner library's device threads do).
  RunTimeLibrary(const char* setting, const char* default_name, const char* const* calls,
                 size_t call_count, bool kept_loaded = false) noexcept
      : setting_(setting), default_name_(default_name), names_(calls), count_(call_count),
        kept_loaded_(kept_loaded) {}
  ~RunTimeLibrary() { release(); }
  RunTimeLibrary(const RunTimeLibrary&) = delete;
  RunTimeLibrary& operator=(const RunTimeLibrary&) = delete;

  // Opens the library unless it is open; false when it cannot be found or
  // loaded.
  bool open();
  // The call's address, opening the library first; null when the library or
  // the call is missing or the index is out of range.
  void* call(size_t index);
  template <class Fn>
  Fn call_as(size_t index) {
    return reinterpret_cast<Fn>(call(index));
  }
  // The loader's handle of the open library, or null.
  void* handle() const { return handle_; }
  // Forgets the library and its calls; the next use opens it again under the
  // setting's value then.
  void release();

 private:
  static constexpr size_t kMaxCalls = 16;
  const char* setting_;
  const char* default_name_;
  const char* const* names_;
  size_t count_;
  bool kept_loaded_;
  void* handle_ = nullptr;
  void* calls_[kMaxCalls] = {};
};

}  // namespace syslib
