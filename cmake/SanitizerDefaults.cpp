// The sanitizer runtime's own defaults for every program of the sanitizer build, so that ctest,
// the test scripts and a developer's own run all behave alike. Options from the environment
// still come after these and win.

extern "C" {

// GCC 12's leak checker takes some of glibc 2.36's dynamic TLS blocks for an older glibc's,
// whose header it reads as the block's bounds, and dies scanning a range that does not exist;
// where malloc puts such a block depends on the folder's path and the number of cores. Not
// tracking __tls_get_addr skips that guess; the blocks are heap chunks reached from the
// threads' own TLS, so the scan still sees through them, and leak detection stays on.
__attribute__((visibility("default"), used)) const char* __lsan_default_options()
{
    return "intercept_tls_get_addr=0";
}

// Leaks of libraries that the game cannot mend, each by name with its reason.
__attribute__((visibility("default"), used)) const char* __lsan_default_suppressions()
{
    // libdbus frees a block of its own only in dbus_shutdown(), which SDL 2.26 never calls (from
    // 2.30 only behind SDL_HINT_SHUTDOWN_DBUS_ON_QUIT), and nothing else may call while SDL
    // holds the bus; SDL opens it for any window.
    return "leak:libdbus-1.so\n";
}
}
