#include "files/file_names.h"

#include <algorithm>
#include <cctype>

namespace qvprt::files {

namespace {

// Whether `path` ends with `extension` in any letter case: a name typed as "Job.QVK" has its
// extension already. The name itself is kept as typed, on file systems that tell case apart.
bool has_extension(std::string_view path, std::string_view extension) {
    if (path.size() < extension.size()) {
        return false;
    }
    const std::string_view tail = path.substr(path.size() - extension.size());
    return std::equal(tail.begin(), tail.end(), extension.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

std::string project_file_path(std::string_view chosen) {
    std::string path(chosen);
    if (!has_extension(path, kProjectExtension)) {
        path += kProjectExtension;
    }
    return path;
}

std::string udisk_file_path(std::string_view chosen) {
    std::string path(chosen);
    if (!has_extension(path, kUdiskExtension)) {
        path += ".QVU";
    }
    return path;
}

std::optional<FileKind> job_file_kind(std::string_view path) {
    if (has_extension(path, kProjectExtension)) {
        return FileKind::Project;
    }
    if (has_extension(path, kUdiskExtension)) {
        return FileKind::Udisk;
    }
    return std::nullopt;
}

FileKind file_kind_for_path(std::string_view path) {
    const bool last_u = !path.empty() && (path.back() == 'u' || path.back() == 'U');
    return job_file_kind(path).value_or(last_u ? FileKind::Udisk : FileKind::Project);
}

}  // namespace qvprt::files
