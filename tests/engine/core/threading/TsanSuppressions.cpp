/*
 * Expands one macro from the included header at file scope.
 */
#include "threading/TsanSuppressions.h"

TES_TSAN_SUPPRESSIONS()
