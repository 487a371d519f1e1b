#pragma once
// The mouse pointer over the whole program: the hourglass while a routine works, then the normal pointer.
namespace Pointer
{
// Shows the hourglass over every window of the program (each call stacks one more).
void hourglass();
// Back to the normal pointer, however many hourglasses were stacked.
void normal();
} // namespace Pointer
