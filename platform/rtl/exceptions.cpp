/*
 * Raises EAbort with the operation-aborted text, ending an operation silently.
 */
#include "platform/rtl/exceptions.h"

#include "platform/rtl/rtlconsts.h"

void Abort() { throw EAbort(SOperationAborted); }
