// The AddressSanitizer settings of every fuzz target, linked into each of them alone (the
// regression tests of the ordinary builds keep the sanitizer's defaults). ASAN_OPTIONS in the
// environment still overrides them, say to reproduce a finding with the allocation stacks.
//
// - quarantine_size_mb=2: freed memory is held back for 2 MiB of frees instead of 256, so that an
//   allocation reuses memory still in the cache: with 32 MiB, the allocator's first look at each
//   new block (its header and shadow) missed the cache and took a tenth of a whole run's time.
//   An input of the keep-going target (two or three whole runs) frees about 0.4 MiB, so a use
//   after free within an input, or across a few inputs, is still caught.
// - malloc_context_size=0: no stack is taken at each allocation and free. A report then lacks
//   the stacks of where the memory was allocated and freed (not the fault's own); running the
//   artifact again with ASAN_OPTIONS=malloc_context_size=30 gives them.
extern "C" const char* __asan_default_options() {  // NOLINT(readability-identifier-naming)
  return "quarantine_size_mb=2:malloc_context_size=0";
}
