#pragma once
// Libraries the game opens when it first needs them rather than at exec: a headless run never maps
// the sound, font, picture or network code (and their dozens of codecs and TLS libraries), so it starts
// in a few milliseconds. A library stays open for the rest of the process (its threads may still run).
//
// Each library's functions sit in a small table of typed pointers, listed once with a macro:
//
//     #define EF_FOO_FUNCTIONS(X) X(foo_open) X(foo_close)
//     struct FooApi { EF_FOO_FUNCTIONS(EF_API_POINTER) };
//
// and are filled by openApi() (or, in a build that links the library, with the linked functions).

#include <string>

namespace ef {

/// A member of an API table: a pointer typed as the library's header declares `name`.
#define EF_API_POINTER(name) decltype(&::name) name = nullptr;
/// Filling the table in EF_LOAD_API from the open library, or with the functions the build linked.
#define EF_API_BIND(name) efLib_.bind(efApi_.name, #name);
#define EF_API_LINK(name) efApi_.name = &::name;

/// A table and why it could not be filled (empty when it was).
template <class Api>
struct LoadedApi {
    Api api;
    std::string error;
    const Api* get(std::string& why) const {
        if (error.empty()) return &api;
        why = error;
        return nullptr;
    }
};

class SharedLibrary {
  public:
    /// Opens the library by its file name (a soname such as "libcurl.so.4"); see ok() and error().
    explicit SharedLibrary(std::string soname);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool ok() const { return handle_ != nullptr && error_.empty(); }
    /// Why the library or one of its functions is missing, naming the library: empty while ok().
    const std::string& error() const { return error_; }

    /// Sets `fn` to the library's function `name`; nullptr and error() set when it has none.
    template <class F>
    void bind(F*& fn, const char* name) {
        fn = reinterpret_cast<F*>(symbol(name));
    }

  private:
    void* symbol(const char* name);

    std::string soname_;
    void* handle_ = nullptr;
    std::string error_;
};

/// A LoadedApi<Api> filled with FUNCTIONS: opened by soname on the desktop; the web build links the
/// libraries into the program.
#if defined(__EMSCRIPTEN__)
#define EF_LOAD_API(Api, soname, FUNCTIONS) \
    [] {                                     \
        ::ef::LoadedApi<Api> efLoaded_;      \
        Api& efApi_ = efLoaded_.api;         \
        FUNCTIONS(EF_API_LINK)               \
        return efLoaded_;                    \
    }()
#else
#define EF_LOAD_API(Api, soname, FUNCTIONS) \
    [] {                                     \
        ::ef::LoadedApi<Api> efLoaded_;      \
        Api& efApi_ = efLoaded_.api;         \
        ::ef::SharedLibrary efLib_(soname);  \
        FUNCTIONS(EF_API_BIND)               \
        efLoaded_.error = efLib_.error();    \
        return efLoaded_;                    \
    }()
#endif

}  // namespace ef
