/*
 * Shows a message only; qsortidx carries on and still sorts everything.
 */
#include "reports/qsortidx.h"

#include "console/console.h"

void qsortdetail::stackfull() { putmsg("qsort failure", 0); }
