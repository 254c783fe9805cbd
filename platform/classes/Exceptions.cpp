/*
 * Throws EAbort, so control leaves through the exception and never returns.
 */
#include "platform/classes/Exceptions.h"

void Abort() { throw EAbort(); }
