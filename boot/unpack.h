#pragma once

// Unpacks the payload stream's range-coded data to the kernel's load
// address. Returns on success; halts on a data error.
void unpack_kernel();
