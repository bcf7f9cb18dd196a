// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SettingsHome.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

namespace {

class SettingsHome : public testing::Environment {
public:
    void SetUp() override
    {
        const char* root = std::getenv("TMPDIR");
        std::string pattern = std::string(root && *root ? root : "/tmp") + "/tunehound-settings-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back(0);
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        path_ = name.data();
        ASSERT_EQ(setenv("XDG_CONFIG_HOME", path_.c_str(), 1), 0);
    }

    void TearDown() override
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }

private:
    std::string path_;
};

// Registered before main runs, as GoogleTest allows for environments.
testing::Environment* const settingsHome = testing::AddGlobalTestEnvironment(new SettingsHome);

}  // namespace

std::string SettingsFilePath()
{
    const char* home = std::getenv("XDG_CONFIG_HOME");
    return std::string(home ? home : "") + "/Tunehound/Tunehound.conf";
}

void WriteSettingsFile(const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(SettingsFilePath()).parent_path());
    std::ofstream(SettingsFilePath(), std::ios::binary) << text;
}
