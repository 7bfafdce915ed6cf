// Makes a chosen nothrow array allocation of this test program fail, as memory running out
// would, so that every failure path of the engine's tables can be walked.
#pragma once

// The next `skip` nothrow new[] calls succeed, the one after fails, and then all succeed.
void FailNothrowArrayAllocationAfter(int skip);
void StopFailingAllocations();
// Whether the chosen allocation has been reached and failed.
bool AllocationFailed();
