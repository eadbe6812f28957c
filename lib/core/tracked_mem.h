// core/tracked_mem.h - the registry of tracked heap blocks.
//
// Every block that outlives a library call comes from qor_alloc()/qor_realloc()
// and stays registered until qor_free() or qor_exit(). The registry is a growable
// array of addresses (`allocated`, `n_allocated` slots in use); a new block takes
// the lowest free slot, the array grows in steps of 1000 slots and never shrinks.
// Memory obtained elsewhere (the system allocator, a literal, the stack) is never
// tracked: qor_free() and qor_realloc() leave it alone and report failure.
// Process-wide and unguarded: single-threaded use only.
#pragma once

#include <cstdint>

extern void **allocated;    // slot array (null slot = free); null until the first
                            // allocation. Read it only: the registry keeps an index
                            // of it.
extern int32_t n_allocated; // slots in use (high-water mark); only qor_exit() lowers
                            // it, to 0

// A new tracked block of size bytes, uninitialised, in the lowest free slot (a new
// slot when none is free). Size 0 gives a block with no usable bytes.
// Returns null when size is negative (nothing changes), when the registry array
// cannot grow (nothing changes), or when the system has no memory for the block
// (the chosen slot stays free; a new slot still counts in n_allocated).
void *qor_alloc(int32_t size);

// As qor_alloc, but the block is all zero bytes. A large block comes straight
// from the system as untouched pages, which cost no memory until they are written,
// so a record sized for the largest case costs what its user fills.
void *qor_calloc(int32_t size);

// Resizes tracked block p, keeping its slot. p null: as qor_alloc(size).
// Returns the block's (possibly moved) address; null when p is not tracked or size
// is negative (nothing changes), or when size is 0 (p is released, its slot freed).
// When the system cannot resize the block the result is null and p stays tracked
// and valid with its old size and contents, as with realloc().
void *qor_realloc(void *p, int32_t size);

// Releases tracked block p. Returns 0 when released, -1 when p is null or not
// tracked (nothing changes).
int qor_free(void *p);

// Returns 1 when p is a tracked block, 0 otherwise (null included).
int qor_is_allocated(const void *p);

// Releases every tracked block in slot order and the registry array, then ends the
// process with `status` through the normal exit path (buffered output is flushed).
// The registry is left empty, as at start, so exit handlers and destructors of static
// objects may still use it. Does not return.
[[noreturn]] void qor_exit(int status);

// Prints the registry on standard output (debugging aid): "All:=<array><br>\n"
// with the address of the registry array, then "<slot> " for each of the
// n_allocated slots, then "\n". Addresses are lower-case hexadecimal without prefix
// or padding, with as many digits as the full pointer value needs (up to 16 on a
// 64-bit build); 0 for a free slot or a missing array. Returns 0.
int qor_memprint();
