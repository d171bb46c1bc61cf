#include "tests/support/temp_in_memory.h"

namespace test {

// Windows offers no directory in memory; the temporary directories stay where the system keeps them.
void PreferTemporaryDirectoriesInMemory() {}

}  // namespace test
