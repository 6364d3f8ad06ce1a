/* Preloaded into 32-bit Wine when it runs under QEMU. Wine starts a process by executing its own
   32-bit loader, which the kernel would refuse, so that call goes back through our launcher.
   The declarations are spelt out because the machine need not have 32-bit C headers. */
extern char** environ;
char* getenv(const char* name);
int unsetenv(const char* name);
int strcmp(const char* a, const char* b);
int execve(const char* path, char* const argv[], char* const envp[]);

/* The 64-bit programs that Wine starts could not load this library. */
__attribute__((constructor)) static void StopPreloading(void)
{
    unsetenv("LD_PRELOAD");
}

int execv(const char* path, char* const argv[])
{
    return execve(strcmp(path, LOADER) == 0 ? getenv("VORN_WINE_LAUNCHER") : path, argv, environ);
}
