// core/tracked_mem.h - the registry of tracked heap blocks.
//
// Every block that outlives a library call comes from qor_alloc()/qor_realloc()
// and stays registered until qor_free() or qor_exit(). The registry is a growable
// array of addresses (`allocated`, `n_allocated` slots in use); a new block takes
// the lowest free slot, the array grows in steps of 1000 slots and never shrinks.
// Process-wide and unguarded: single-threaded use only.
#pragma once

#include <cstdint>

extern void **allocated;    // slot array; null until the first allocation
extern int32_t n_allocated; // slots in use (high-water mark), never decreases

// A new tracked block of size bytes, uninitialised.
// Returns null when the system (or the registry's own growth) has no memory.
void *qor_alloc(int32_t size);

// Resizes tracked block p. p null: as qor_alloc(size). p not tracked: null,
// nothing changes. size 0: p is released and the result is null. On a failed
// resize the result is null and the slot is left free.
void *qor_realloc(void *p, int32_t size);

// Releases tracked block p. Returns 0 when released, -1 when p is null or not
// tracked.
int qor_free(void *p);

// Returns 1 when p is a tracked block, 0 otherwise (null included).
int qor_is_allocated(const void *p);

// Releases every tracked block and the registry, then ends the process with
// `status` through the normal exit path. Does not return.
[[noreturn]] void qor_exit(int status);

// Prints the registry on standard output (debugging aid). Returns 0.
int qor_memprint();
