// The compiler's static runtime is made for a program: it keeps what it takes until the process ends, and it
// expects to be the only one there. This file replaces the pieces that a library cannot live with.

#include "Runtime.h"

#include <windows.h>

#include <cxxabi.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <utility>

// The threads library never frees its TLS index, nor the handles and memory that it takes for each thread.
// Exceptions need only these five of its functions, so it stays out of the link. Code that pulls it back in
// (thread_local, a guarded local static, std::thread) fails to link, with these defined twice.

namespace
{
static_assert(sizeof(pthread_mutex_t) == sizeof(SRWLOCK));

SRWLOCK* AsLock(pthread_mutex_t* mutex)
{
    return reinterpret_cast<SRWLOCK*>(mutex);
}
} // namespace

int pthread_mutex_init(pthread_mutex_t* mutex, const pthread_mutexattr_t*)
{
    InitializeSRWLock(AsLock(mutex));
    return 0;
}

int pthread_mutex_destroy(pthread_mutex_t*)
{
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    AcquireSRWLockExclusive(AsLock(mutex));
    return 0;
}

int pthread_mutex_unlock(pthread_mutex_t* mutex)
{
    ReleaseSRWLockExclusive(AsLock(mutex));
    return 0;
}

// One lock serves every flag, since the unwinder's initialisers neither nest nor throw.
int pthread_once(pthread_once_t* done, void (*initialize)())
{
    static constinit SRWLOCK lock = SRWLOCK_INIT;
    AcquireSRWLockExclusive(&lock);
    if (!std::exchange(*done, 1))
        initialize();
    ReleaseSRWLockExclusive(&lock);
    return 0;
}

#ifdef _GLIBCXX_ASSERTIONS
// The standard library's own handler would pull the threads library back in.
void std::__glibcxx_assert_fail(const char* file, int line, const char* function,
                                const char* condition) noexcept
{
    std::fprintf(stderr, "%s:%d: %s: %s does not hold\n", file, line, function, condition);
    std::abort();
}
#endif

// Each thread's exception state. The compiler emulates thread_local with the threads library and the heap, so
// a first throw could itself run out of memory. In the image's TLS section, the loader makes and frees the
// copies. The layout is the Itanium C++ ABI's.
struct __cxxabiv1::__cxa_eh_globals
{
    void* caughtExceptions;
    unsigned int uncaughtExceptions;
};

extern "C" const IMAGE_TLS_DIRECTORY _tls_used;
extern "C" ULONG _tls_index;

namespace
{
[[gnu::section(".tls$")]] constinit abi::__cxa_eh_globals exceptionStateTemplate{};

// The thread environment block points to one TLS block for each module.
char* ThisThreadsTlsBlock()
{
    constexpr size_t kBlocksSlot = 11;
    return reinterpret_cast<char***>(NtCurrentTeb())[kBlocksSlot][_tls_index];
}
} // namespace

abi::__cxa_eh_globals* abi::__cxa_get_globals() noexcept
{
    const auto offset =
        reinterpret_cast<ULONG_PTR>(&exceptionStateTemplate) - _tls_used.StartAddressOfRawData;
    return reinterpret_cast<__cxa_eh_globals*>(ThisThreadsTlsBlock() + offset);
}

abi::__cxa_eh_globals* abi::__cxa_get_globals_fast() noexcept
{
    return __cxa_get_globals();
}

#ifdef __i386__
// The start-up code would register our unwind tables with libgcc_s_dw2-1.dll if the host had it loaded, where
// our own unwinder never looks. The linker sends its call here instead. (64-bit Windows finds tables itself.)
extern "C" const char kUnwindTables[] asm(".startof..eh_frame");
extern "C" void __register_frame_info(const void* tables, void* record);
extern "C" void* __deregister_frame_info(const void* tables);

extern "C" void __wrap___gcc_register_frame()
{
    static constinit void* record[16] = {}; // opaque; the unwinder uses six
    __register_frame_info(kUnwindTables, record);
}
#endif

namespace __gnu_cxx
{
// Frees the pool from which exceptions are thrown when the heap is exhausted.
void __freeres();
} // namespace __gnu_cxx

void ReleaseRuntime() noexcept
{
#ifdef __i386__
    // The first throw builds an index of the tables.
    __deregister_frame_info(kUnwindTables);
#endif
    __gnu_cxx::__freeres();
}
