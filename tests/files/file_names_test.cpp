/*
 * Checks how chosen file names become job file paths and kinds. A project path gets ".qvk" and a
 * udisk path ".QVU", unless the name already ends in that extension in any letter case; any other
 * ending is kept and appended to. The kind for a path goes by its last letter alone. A name counts
 * as a job file only with a dotted .qvk or .qvu ending. Saving keeps a capitalised folder name as
 * given.
 */
#include "files/file_names.h"

#include <gtest/gtest.h>

#include "file_test_util.h"
#include "files/project_file.h"

namespace qvprt::files {
namespace {

using namespace testing;

// The name is kept as typed; an extension in any letter case is not added again.
TEST(FileNames, NamesKeepTheirCaseAndTheExtensionIsAddedOnce) {
    struct Case {
        const char* chosen;
        const char* project;
        const char* udisk;
    };
    const Case cases[] = {
        {"/home/Ann/Jobs/Job", "/home/Ann/Jobs/Job.qvk", "/home/Ann/Jobs/Job.QVU"},
        {"/home/Ann/Jobs/JOB.QVK", "/home/Ann/Jobs/JOB.QVK", "/home/Ann/Jobs/JOB.QVK.QVU"},
        {"/home/Ann/Jobs/Job.QVU", "/home/Ann/Jobs/Job.QVU.qvk", "/home/Ann/Jobs/Job.QVU"},
        {"Job.qvk.TXT", "Job.qvk.TXT.qvk", "Job.qvk.TXT.QVU"},
        {"/A/JobQVK", "/A/JobQVK.qvk", "/A/JobQVK.QVU"},
        {"/Ä/ÄB", "/Ä/ÄB.qvk", "/Ä/ÄB.QVU"},
        {"/A/配电柜B", "/A/配电柜B.qvk", "/A/配电柜B.QVU"},
        {"/A/x.Qvk", "/A/x.Qvk", "/A/x.Qvk.QVU"},
    };
    for (const Case& c : cases) {
        // For example, "JOB.QVK" is kept as the project path but becomes "JOB.QVK.QVU" for the
        // udisk file.
        EXPECT_EQ(project_file_path(c.chosen), c.project) << c.chosen;
        EXPECT_EQ(udisk_file_path(c.chosen), c.udisk) << c.chosen;
    }
}

TEST(FileNames, KindIsTheLastLetter) {
    EXPECT_EQ(file_kind_for_path("/A/job.QVU"), FileKind::Udisk);
    EXPECT_EQ(file_kind_for_path("/A/job.qvu"), FileKind::Udisk);
    // "menu" ends in u, so it counts as udisk; an empty path counts as a project.
    EXPECT_EQ(file_kind_for_path("/A/menu"), FileKind::Udisk);
    EXPECT_EQ(file_kind_for_path("/A/job.qvk"), FileKind::Project);
    EXPECT_EQ(file_kind_for_path("/U/job"), FileKind::Project);
    EXPECT_EQ(file_kind_for_path(""), FileKind::Project);
}

// Whether a name is a job file at all decides between opening and importing it; the open command
// must then read it as the same kind.
TEST(FileNames, AJobFileIsToldByItsExtension) {
    const struct {
        const char* path;
        std::optional<FileKind> kind;
    } cases[] = {
        {"/A/job.qvk", FileKind::Project}, {"/A/job.QvK", FileKind::Project},
        {"/A/job.QVU", FileKind::Udisk},   {".qvu", FileKind::Udisk},
        {"/A/menu", std::nullopt},         {"/A/qvu", std::nullopt},
        {"/A/job.qvu.csv", std::nullopt},  {"", std::nullopt},
    };
    // "/A/qvu" has no dot and "job.qvu.csv" ends otherwise, so neither is a job file. Whenever a
    // kind is found, the last-letter rule must agree with it.
    for (const auto& c : cases) {
        EXPECT_EQ(job_file_kind(c.path), c.kind) << c.path;
        if (c.kind) {
            EXPECT_EQ(file_kind_for_path(c.path), *c.kind) << c.path;
        }
    }
}

TEST(FileNames, SavingIntoAFolderWithCapitalsKeepsTheFolder) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "MyJobs");
    const model::JobSettings s;
    RecordList list(s, {3});
    const std::string path = project_file_path(dir / "MyJobs/Cabinet");
    const WriteResult w = save_project_file(path, layout::stored_job(s, list.head()));
    ASSERT_TRUE(w.ok) << w.reason;
    EXPECT_TRUE(fs::exists(dir.path() / "MyJobs" / "Cabinet.qvk"));
}

}  // namespace
}  // namespace qvprt::files
