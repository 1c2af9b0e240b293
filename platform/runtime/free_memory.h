// Handing memory the program has freed back to the system.
#pragma once

namespace platform {

// Returns the free pages of every allocation arena to the system when they
// add up to enough to matter (a small document's are kept). A document
// freed on one thread leaves its memory in that thread's arena, where a
// document loaded on another thread cannot reuse it: without this, loading a
// file for its page count and again in the conversion task holds both at once.
void ReturnFreedMemory();

}  // namespace platform
