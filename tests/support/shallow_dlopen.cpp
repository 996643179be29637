// The engine opens extensions with RTLD_DEEPBIND, which AddressSanitizer refuses. Preloaded ahead of
// the sanitizer, this takes the flag off again.

#include <dlfcn.h>

extern "C" [[gnu::visibility("default")]] void* dlopen(const char* file, int mode) noexcept {
    static const auto next = reinterpret_cast<decltype(&dlopen)>(dlsym(RTLD_NEXT, "dlopen"));
    return next(file, mode & ~RTLD_DEEPBIND);
}
