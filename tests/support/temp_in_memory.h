#pragma once

namespace test {

// Makes the temporary directories of this process live in memory where the system offers that
// (/dev/shm), for tests that run an operation hundreds of times and are about the order of its
// steps, not about the disk: there the flushes of every manifest write would take most of the time.
void PreferTemporaryDirectoriesInMemory();

}  // namespace test
