/*
 * Counts usable processors from the Linux affinity mask, or from the standard library when that
 * call fails.
 */
#include "platform/thread/Processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

unsigned AllowedProcessors() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const unsigned processors = sched_getaffinity(0, sizeof allowed, &allowed) == 0
                                    ? static_cast<unsigned>(CPU_COUNT(&allowed))
                                    : std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 when the count is unknown.
    return std::max(processors, 1u);
}
