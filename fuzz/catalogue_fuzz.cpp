// The catalogue reader on any file: it must never crash; a refused file adds no language, and an
// accepted one answers every key with its own text, named and formatted without fault.
#include <cstdlib>
#include <string>

#include "platform/ui/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    ef::Catalogue c;
    std::string err = c.addLanguage("fr", text, "fr.json");
    if (!err.empty()) {
        if (c.has("fr") || err.rfind("fr.json: ", 0) != 0) std::abort();
        return 0;
    }
    if (!c.setLanguage("fr") || c.languageName("fr").empty()) std::abort();
    for (const std::string& key : c.keys("fr")) {
        const std::string* t = c.find("fr", key);
        if (!t || &c.text(key) != t) std::abort();
        (void)c.format(key, {{"time", "1:23.4"}, {"n", "7"}});
    }
    return 0;
}
