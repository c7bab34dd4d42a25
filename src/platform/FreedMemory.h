#pragma once

// The C library keeps memory a program frees for its own later use, so after a large piece of
// work (opening a library, filling its list) the program looks hundreds of megabytes larger than
// what it holds. HandBack returns the free pages to the system; it is cheap next to such work and
// does nothing where the C library offers no way to do it.
namespace FreedMemory {

void HandBack();

} // namespace FreedMemory
