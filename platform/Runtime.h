#pragma once

// Gives back the heap that the statically linked C++ runtime holds. Nothing may throw afterwards. Not for
// process exit, where a killed thread may hold the runtime's locks.
void ReleaseRuntime() noexcept;
