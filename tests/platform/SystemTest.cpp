#include <errno.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/System.h"
#include "platform/Text.h"

namespace editusr {
namespace {

namespace fs = std::filesystem;

// The program file is this test program's file by its full path, also after a change of working folder.
TEST(System, TheProgramFileIsTheRunningProgramsWhereverItRuns) {
    const fs::path started = fs::absolute(program_invocation_name);
    const fs::path before = fs::current_path();
    const CSystem system;
    for (const fs::path& folder : {before, fs::temp_directory_path()}) {
        fs::current_path(folder);
        const std::u16string file = system.GetModuleFileName();
        fs::current_path(before);
        SCOPED_TRACE(folder.string());
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(file.front(), u'/');
        EXPECT_EQ(fs::path(Utf16ToUtf8(file)), fs::canonical(started));
    }
}

}  // namespace
}  // namespace editusr
