/*
 * The project file is a fixed-size header of job settings and a record count, followed by records.
 * Each record is a fixed part plus a text whose length sits in one of its bytes.
 * project_header_fields and project_record_fields serve both the writer and the reader, so the
 * layout is stated once. The parser checks the file's kind, its settings, the material and
 * parameter, and the count. It then bounds-checks each record before reading it, and it rejects
 * leftover bytes. Every failure goes through ReadFailure, which fills the result's error and
 * message.
 */
#include "files/project_file.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "files/file_messages.h"
#include "files/read_checks.h"
#include "files/safe_write.h"
#include "text/byte_cursor.h"

namespace qvprt::files {

using model::SegmentNode;

namespace {

// A workbook or a text saved (or renamed) as a project: told by what it starts with, since a
// project's first field, a small spacing, always begins with zero bytes. The name of what it is
// instead, or null.
const char* other_kind_of_file(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kOle[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    // A file starting with PK 3 4 is reported as a ZIP-based workbook.
    if (b.size() >= 4 && b[0] == 'P' && b[1] == 'K' && b[2] == 3 && b[3] == 4) {
        return "ZIP格式的表格文件（.xlsx或.ods）";
    }
    if (b.size() >= sizeof kOle && std::equal(std::begin(kOle), std::end(kOle), b.begin())) {
        return "Excel 97-2003表格文件（.xls）";
    }
    // Fewer than 4 bytes is left to the header's length check.
    if (b.size() < 4) {
        return nullptr;
    }
    const std::size_t n = std::min<std::size_t>(b.size(), 512);
    // Up to the first 512 bytes must all be printable or tab, CR or LF to count as text. A
    // project's leading zero bytes fail this test, and the function answers null.
    for (std::size_t i = 0; i < n; ++i) {
        if (b[i] < 0x20 && b[i] != '\t' && b[i] != '\r' && b[i] != '\n') {
            return nullptr;
        }
    }
    return "文本文件（如CSV表格或网页）";
}

void append_header(std::vector<std::uint8_t>& out, const ProjectHeader& h) {
    const std::size_t at = out.size();
    // The buffer is grown first, and the writer fills the new bytes in place.
    out.resize(at + kProjectHeaderBytes);
    text::ByteWriter w(out.data() + at);
    project_header_fields(w, h);
}

void append_record(std::vector<std::uint8_t>& out, const SegmentNode& n) {
    const std::size_t at = out.size();
    out.resize(at + project_record_bytes(n));
    text::ByteWriter w(out.data() + at);
    project_record_fields(w, n);
}

}  // namespace

std::vector<std::uint8_t> encode_project_file(const layout::CompiledJob& job) {
    const model::JobSettings& s = job.settings;
    std::vector<std::uint8_t> out;
    const int count = static_cast<int>(job.records.size());
    // The reservation is the largest size count records can take, so appending never reallocates.
    out.reserve(kProjectHeaderBytes +
                static_cast<std::size_t>(count) * (kProjectRecordBytes + model::kMaxTextBytes));
    ProjectHeader h;
    h.spacing = s.spacing;
    h.density = s.density;
    h.cut_mode = s.cut_mode;
    h.arrangement = s.arrangement;
    h.material_index = s.material_index;
    h.material_param_index = s.material_param_index;
    // The records written, so that count and records always agree.
    h.count = count;
    append_header(out, h);
    for (const SegmentNode& n : job.records) {
        append_record(out, n);
    }
    return out;
}

WriteResult save_project_file(const std::string& path, const layout::CompiledJob& job) {
    return write_file_safely(path, encode_project_file(job));
}

ReadResult parse_project_file(std::span<const std::uint8_t> bytes,
                              const model::JobSettings& defaults, std::string_view path) {
    ReadResult r;
    r.kind = FileKind::Project;
    ReadFailure fail{r, path};
    if (const char* other = other_kind_of_file(bytes)) {
        return fail(ReadError::NotProjectFile, other);
    }
    if (bytes.size() < kProjectHeaderBytes) {
        return fail(ReadError::TruncatedHeader);
    }
    const std::uint8_t* p = bytes.data();
    ProjectHeader h;
    text::ByteReader header(p, kProjectHeaderBytes);
    project_header_fields(header, h);
    FileJobSettings& fs = r.settings;
    fs.spacing = h.spacing;
    fs.density = h.density;
    fs.cut_mode = h.cut_mode;
    fs.arrangement = h.arrangement;
    const std::int32_t material = h.material_index;
    const std::int32_t param = h.material_param_index;
    const std::int32_t count = h.count;
    // The settings first: they tell a file of another kind at once.
    if (!check_common_settings(fs, fail)) {
        // fail has already filled r with the error and its message.
        return r;
    }
    const model::Material* m = model::material_at(material);
    if (m == nullptr) {
        return fail.setting(JobField::MaterialIndex, material);
    }
    if (m->param_at(param) == nullptr) {
        return fail.setting(JobField::MaterialParamIndex, param);
    }
    fs.material_index = material;
    fs.material_param_index = param;
    // A count outside 0 to kMaxRows is rejected before any record is read, so a damaged count
    // cannot drive the loop.
    if (count < 0 || count > model::kMaxRows) {
        return fail(ReadError::BadCount, std::to_string(count));
    }

    std::size_t at = kProjectHeaderBytes;
    SegmentNode* tail = nullptr;
    for (int i = 1; i <= count; ++i) {
        // at never passes bytes.size(): each step adds only lengths checked against left, so this
        // subtraction cannot wrap.
        const std::size_t left = bytes.size() - at;
        // Up to the text's length byte.
        if (left < kProjectTextLengthAt + 1) {
            return fail(ReadError::TruncatedRecord, std::to_string(i));
        }
        const std::uint8_t n = p[at + kProjectTextLengthAt];
        // The length byte is checked before the rest of the record is required, so an oversized
        // length reports TextTooLong and not truncation.
        if (!model::fit_text(std::size_t{n}).fits()) {
            return fail(ReadError::TextTooLong, std::to_string(i), std::to_string(n));
        }
        // Example: a text length of 10 needs kProjectRecordBytes + 10 bytes left.
        if (left < kProjectRecordBytes + n) {
            return fail(ReadError::TruncatedRecord, std::to_string(i));
        }
        // The new node is built from defaults, and then the record's fields are read into it.
        tail = append_record(r, defaults);
        text::ByteReader record(p + at, kProjectRecordBytes + n);
        project_record_fields(record, *tail);
        finish_record(r, *tail);
        at += kProjectRecordBytes + n;
    }
    // Every byte must belong to the header or to one of the count records.
    if (at != bytes.size()) {
        return fail(ReadError::TrailingBytes);
    }
    return r;
}

}  // namespace qvprt::files
