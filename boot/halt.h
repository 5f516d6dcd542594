#pragma once

// Prints "\nSystem halted!\n" and stops in an endless loop.
[[noreturn]] void halt();
