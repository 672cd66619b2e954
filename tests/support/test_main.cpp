// Test entry point: every test process gets a fresh, temporary HOME so no
// test can read or write the user's real home folder.
#include <gtest/gtest.h>

#ifdef SV1_RESET_PROCESS_STATE
#include "process_state.h"
#endif

#include <cstdlib>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    char tmpl[] = "/tmp/sv1-test-home-XXXXXX";
    if (const char* dir = mkdtemp(tmpl))
        setenv("HOME", dir, 1);
    ::testing::InitGoogleTest(&argc, argv);
#ifdef SV1_RESET_PROCESS_STATE
    sv1test::installProcessStateReset();
#endif
    const int rc = RUN_ALL_TESTS();
    if (std::getenv("SV1_KEEP_TEST_HOME") == nullptr)
        std::system((std::string("rm -rf '") + tmpl + "'").c_str());
    return rc;
}
