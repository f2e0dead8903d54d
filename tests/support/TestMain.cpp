/*
 * Parses the gtest flags, installs the scratch environment, then runs every registered test.
 */
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing_support::InstallScratchEnvironment();
    return RUN_ALL_TESTS();
}
