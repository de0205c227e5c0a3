/*
 * Checks how an output module is looked up in a list of folders and loaded, and what text a
 * refusal leaves in the caller's string. One test loads the two modules of the build; the others
 * pass folders of their own, a scratch one and the fixtures in TONEWERK_TEST_MODULE_DIR, and
 * expect null together with a problem.
 */
#include <string>

#include <gtest/gtest.h>

#include "midi_out.h"
#include "module_support.h"
#include "test_support.h"

namespace {

TEST(BackendModuleTest, TheBuildTreesModulesLoad) {
    EXPECT_EQ(midi_out_unavailable(), std::vector<std::string>{});
    std::string problem;
    for (const char* file : {kSystemPortModuleFile, kSynthModuleFile}) {
        const MidiOutBackend* backend = backend_module_load(backend_module_folders(), file, &problem);
        ASSERT_NE(backend, nullptr) << problem;
        EXPECT_NE(backend->open, nullptr) << file;
        EXPECT_NE(backend->send, nullptr) << file;
    }
}

TEST(BackendModuleTest, AModuleThatCannotServeIsRefusedWithItsReason) {
    ScratchDir scratch;
    // This file exists, so its case gets past the lookup and fails only at loading.
    WriteFile(scratch.File("not-a-library.so"), Hex("\"just some text\""));
    const std::string fixtures = TONEWERK_TEST_MODULE_DIR;
    const struct {
        std::string folder;
        std::string file;
        std::string problemStart;
    } cases[] = {
        {scratch.path(), "midi-out-missing.so", "midi-out-missing.so is not installed (looked in " + scratch.path()},
        {scratch.path(), "not-a-library.so", "cannot load " + scratch.File("not-a-library.so") + ": "},
        {fixtures, "module-without-entry.so", fixtures + "/module-without-entry.so is not a tonewerk output module"},
        {fixtures, "module-of-another-version.so",
         fixtures + "/module-of-another-version.so was built for another version of tonewerk"},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(backend_module_load({c.folder}, c.file, &problem), nullptr) << c.file;
        // Only the beginning is compared, which leaves open what follows "cannot load ...: ". A
        // problem shorter than the expected start compares unequal.
        EXPECT_EQ(problem.substr(0, c.problemStart.size()), c.problemStart);
    }
}

TEST(BackendModuleTest, TheFirstFolderThatHoldsTheModuleIsUsed) {
    ScratchDir empty;
    // The first folder is empty, so a refusal that names the second one proves the search went on
    // to it.
    std::vector<std::string> folders = {empty.path(), TONEWERK_TEST_MODULE_DIR};
    std::string problem;
    EXPECT_EQ(backend_module_load(folders, "module-of-another-version.so", &problem), nullptr);
    EXPECT_EQ(problem, std::string(TONEWERK_TEST_MODULE_DIR) + "/module-of-another-version.so was built for another "
                                                                "version of tonewerk");
}

}  // namespace
