#pragma once

// The C library keeps memory a program frees for its own later use, so after a large piece of
// work (opening a library, filling its list) the program looks hundreds of megabytes larger than
// what it holds. HandBack returns the free pages to the system; it is cheap next to such work and
// does nothing where the C library offers no way to do it.
namespace FreedMemory {

void HandBack();

// Sets how the C library hands memory back as it goes, once, at the start of the program (before
// any other thread runs): a large block (from 4 MB) is mapped on its own and goes back to the
// system when freed, and free memory at the end of a heap goes back once it passes 4 MB. Left to
// itself the C library raises both bounds after each large block freed (up to 32 and 64 MB), so
// that after an opening has freed its buffers, tens of megabytes of freed memory stay resident
// until the next HandBack. Does nothing where the C library has no such settings.
void SetUpAllocator();

} // namespace FreedMemory
