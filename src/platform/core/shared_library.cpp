/*
 * Opens a library by its soname and looks up functions in it, keeping only the first failure's
 * text, so a single missing function is enough to make ok() false.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

namespace ef {

SharedLibrary::SharedLibrary(std::string soname) : soname_(std::move(soname)) {
    handle_ = dlopen(soname_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = "cannot open " + soname_ + (why ? std::string(": ") + why : std::string());
    }
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    dlerror();
    void* p = dlsym(handle_, name);
    if (!p && error_.empty()) error_ = soname_ + " has no function " + name + " (an older version?)";
    return p;
}

}  // namespace ef
