#pragma once
// The names files get when the user chooses one: kept exactly as typed (配电柜B stays 配电柜B on a
// file system that tells case apart), with the extension added unless it is there in any case.

#include <optional>
#include <string>
#include <string_view>

#include "files/file_result.h"

namespace qvprt::files {

inline constexpr std::string_view kProjectExtension = ".qvk";
inline constexpr std::string_view kUdiskExtension = ".qvu";

// UTF-8 paths in and out. ".qvk" is appended unless the name ends in it, in any letter case.
std::string project_file_path(std::string_view chosen);
// ".QVU" is appended unless the name ends in ".qvu", in any letter case.
std::string udisk_file_path(std::string_view chosen);

// The job file a name is, by its extension in any letter case: a project (.qvk) or a U-disk print
// file (.qvu); none for any other name, which is a sheet to import.
std::optional<FileKind> job_file_kind(std::string_view path);

// The kind the open command reads a file as: by its extension, and a name without a job file's
// extension by its last letter ('u' or 'U' is a U-disk print file).
FileKind file_kind_for_path(std::string_view path);

}  // namespace qvprt::files
