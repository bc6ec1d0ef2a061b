#pragma once
#include <atomic>
#include <cstddef>

// How CRC-32, SHA-1 and AES pick their kernel: the portable one, which any
// processor runs, or one built on an instruction-set extension.
//
// Each algorithm keeps one KernelDispatch, constant-initialised so that it
// points at the algorithm's resolver: a function of the kernel's own
// signature that calls resolve() and hands its arguments on to the kernel it
// returns. The first call thus asks cpu_features() once, through the
// choices' usable() tests, and stores the best kernel; every later call goes
// straight through the pointer. Nothing runs before the program's entry and
// no call pays for a feature test.
//
// Choices are listed by engine number, the best last; choice 0 is the
// portable kernel, which is always usable.

template <typename Kernel>
struct KernelChoice {
  Kernel kernel;
  bool (*usable)();
};

inline bool always_usable() { return true; }

template <typename Kernel, size_t N>
class KernelDispatch {
 public:
  constexpr KernelDispatch(const KernelChoice<Kernel> (&choices)[N], Kernel resolver)
      : choices_(choices), resolver_(resolver), kernel_(resolver) {}

  // The kernel to call: the resolver until the first call has chosen.
  Kernel kernel() const { return kernel_.load(std::memory_order_relaxed); }

  // Settles on the best usable kernel and returns it.
  Kernel resolve() {
    size_t engine = N - 1;
    while (engine > 0 && !choices_[engine].usable()) engine--;
    return use(engine);
  }

  // Settles on the given engine; false, changing nothing, when the
  // processor cannot run it.
  bool select(size_t engine) {
    if (engine >= N || !choices_[engine].usable()) return false;
    use(engine);
    return true;
  }

  // The engine in use, resolving first when nothing has been chosen yet.
  size_t engine() {
    const Kernel current = kernel() == resolver_ ? resolve() : kernel();
    size_t engine = 0;
    while (engine + 1 < N && choices_[engine].kernel != current) engine++;
    return engine;
  }

 private:
  Kernel use(size_t engine) {
    kernel_.store(choices_[engine].kernel, std::memory_order_relaxed);
    return choices_[engine].kernel;
  }

  const KernelChoice<Kernel>* choices_;
  Kernel resolver_;
  // Atomic only so that threads of the tools that resolve at the same time
  // do not race: they all store the same pointer.
  std::atomic<Kernel> kernel_;
};
