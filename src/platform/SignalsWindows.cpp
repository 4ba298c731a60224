#include "platform/Signals.h"

// Windows has no file-size limit signal: an over-large write simply fails.
void ignoreFileSizeSignal() {}
