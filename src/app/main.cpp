// The emberfrost executable. Placeholder until the headless runner lands.
#include <cstdio>

int main() {
    std::puts("emberfrost");
    return 0;
}
