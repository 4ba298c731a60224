#include <csignal>

#include "platform/Signals.h"

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }
