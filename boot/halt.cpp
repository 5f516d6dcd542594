/*
 * Ends the boot after a failure: the message goes out first, since spin_forever never returns.
 */
#include "boot/halt.h"

#include "console/console.h"
#include "console/spin_forever.h"

void halt() {
  console_printf("\nSystem halted!\n");
  spin_forever();
}
