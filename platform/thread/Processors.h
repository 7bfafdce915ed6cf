// How many processors this process may run on.
#pragma once

// The processors of the process's affinity, which a container or a taskset can make fewer than
// the machine's; the machine's count where the affinity cannot be read. At least 1.
unsigned AllowedProcessors();
