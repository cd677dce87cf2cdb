// Reading a whole outside file: the size cap at its exact edge and one byte over, and what is not a
// regular file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/core/text_file.h"

namespace {

namespace fs = std::filesystem;

TEST(TextFile, TheCapHoldsAtItsExactEdge) {
    // The process id in the folder name keeps test runs going on at the same time from overwriting
    // each other's file.
    const fs::path dir = fs::temp_directory_path() / ("ef_text_file_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string file = (dir / "f.txt").string();
    struct Case {
        const char* what;
        size_t bytes, cap;
        ef::ReadFault fault;
    };
    // The cap is inclusive: 1024 bytes pass a cap of 1024 and 1025 do not. A cap of 0 is a real
    // limit that admits just the empty file, not a sign for "no limit".
    const Case cases[] = {
        {"one under the cap", 1023, 1024, ef::ReadFault::None},
        {"exactly the cap", 1024, 1024, ef::ReadFault::None},
        {"one byte over", 1025, 1024, ef::ReadFault::TooLarge},
        {"empty, cap 0", 0, 0, ef::ReadFault::None},
        {"one byte, cap 0", 1, 0, ef::ReadFault::TooLarge},
        {"the default cap, exactly", ef::kMaxInputFileBytes, ef::kMaxInputFileBytes, ef::ReadFault::None},
        {"the default cap, one over", ef::kMaxInputFileBytes + 1, ef::kMaxInputFileBytes, ef::ReadFault::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            // The enclosing block closes the stream, which flushes the bytes to disk before the
            // read. Truncating matters as the cases share one file: the empty case follows one of
            // 1025 bytes.
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out << std::string(c.bytes, 'x');
        }
        std::string text, problem;
        EXPECT_EQ(ef::readTextFile(file, text, problem, c.cap), c.fault) << problem;
        if (c.fault == ef::ReadFault::None) {
            EXPECT_EQ(text.size(), c.bytes);
            EXPECT_EQ(problem, "");
        } else {
            // A file over the cap must hand out nothing, not its first bytes.
            EXPECT_TRUE(text.empty());
            EXPECT_EQ(problem, "is too large (" + std::to_string(c.bytes) + " bytes; at most " +
                                   std::to_string(c.cap) + ")");
        }
    }
    std::string text, problem;
    EXPECT_EQ(ef::readTextFile(dir.string(), text, problem), ef::ReadFault::NotAFile);
    EXPECT_EQ(problem, "is a folder, not a file");
    // A path that does not exist is told apart from one that exists but is a folder.
    EXPECT_EQ(ef::readTextFile((dir / "missing").string(), text, problem), ef::ReadFault::Missing);
    // No check in this test is an ASSERT, so a failed one still lets control reach this cleanup.
    fs::remove_all(dir);
}

}  // namespace
