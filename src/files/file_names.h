#pragma once
// The names files get when the user chooses one: kept exactly as typed (配电柜B stays 配电柜B on a
// file system that tells case apart), with the extension added unless it is there in any case.

#include <string>
#include <string_view>

#include "files/file_result.h"

namespace qvprt::files {

// UTF-8 paths in and out. ".qvk" is appended unless the name ends in it, in any letter case.
std::string project_file_path(std::string_view chosen);
// ".QVU" is appended unless the name ends in ".qvu", in any letter case.
std::string udisk_file_path(std::string_view chosen);

// The kind a file is read as, by the last letter of its name: 'u' or 'U' is a U-disk print file.
FileKind file_kind_for_path(std::string_view path);

}  // namespace qvprt::files
