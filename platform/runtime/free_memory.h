// Handing memory the program has freed back to the system.
#pragma once

namespace platform {

// Returns the free pages of every allocation arena to the system when they
// add up to enough to matter (a small document's are kept). A document
// freed on one thread leaves its memory in that thread's arena, where a
// document loaded on another thread cannot reuse it: without this, loading a
// file for its page count and again in the conversion task holds both at once.
void ReturnFreedMemory();

// Lets freed blocks of up to tens of megabytes be reused by the next
// allocation rather than handed back at once. Each page picture, surface
// and encoded page is such a block: mapped anew for every page, it would be
// touched fresh page by page, which costs more than drawing it. The C
// library does this by itself only after freeing a block it had mapped, and
// blocks that never pass through it (surfaces on huge pages) no longer
// teach it. Called first thing in main, before any thread starts, by a
// program that makes such blocks page after page (the page renderer); the
// converter, whose pages mostly hold text, runs faster without it.
void KeepFreedBlocksForReuse();

}  // namespace platform
