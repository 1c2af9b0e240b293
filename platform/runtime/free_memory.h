// Handing memory the program has freed back to the system.
#pragma once

namespace platform {

// Returns the free pages of every allocation arena to the system when they
// add up to enough to matter (a small document's are kept). A document
// freed on one thread leaves its memory in that thread's arena, where a
// document loaded on another thread cannot reuse it: without this, loading a
// file for its page count and again in the conversion task holds both at once.
void ReturnFreedMemory();

// Has every large block (a picture's pixels, a drawing surface) mapped on
// its own for as long as the program runs, so that freeing one hands its
// pages straight back. By default the allocator starts doing so but, once
// such a block is freed, takes later ones of that size from its heap, where
// their freed pages stay counted against the program: a conversion's
// pictures, made and freed one after another, then add up.
void MapLargeBlocksApart();

}  // namespace platform
