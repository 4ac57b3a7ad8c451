// Test entry point: every test process gets a fresh profile folder, desktop-session folder and
// HOME, so tests never see each other's registry, INI files or session state and can run in
// parallel in any order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class FreshFolders : public ::testing::Environment {
public:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zyntest-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        FRoot = pattern;
        Use("HOME", FRoot / "home");
        Use("XDG_CONFIG_HOME", FRoot / "home/.config");
        Use("ZYN_PROFILE", FRoot / "profile");
        Use("ZYN_SESSION", FRoot / "session");
        // Tests run headless; only a test that asks for the presenter gets one.
        unsetenv("ZYN_PRESENT");
    }
    void TearDown() override {
        std::error_code ignored;
        if (!std::getenv("ZYN_KEEP_TEST_FOLDERS")) std::filesystem::remove_all(FRoot, ignored);
    }

private:
    static void Use(const char* Variable, const std::filesystem::path& Folder) {
        std::filesystem::create_directories(Folder);
        setenv(Variable, Folder.c_str(), 1);
    }
    std::filesystem::path FRoot;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new FreshFolders);
    return RUN_ALL_TESTS();
}
