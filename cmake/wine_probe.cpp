// Shows whether this machine can run the programs of a build: prints their pointer width in bits.
#include <cstdio>

int main() {
  std::printf("%d\n", static_cast<int>(sizeof(void*) * 8));
}
