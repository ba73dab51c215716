// libzip behind the zip container interface.
#include "files/sheet_zip.h"

#include <zip.h>

#include <cctype>
#include <unordered_set>

namespace qvprt::files::sheet {

struct ZipArchive::Impl {
    zip_t* za = nullptr;
    ~Impl() {
        if (za != nullptr) {
            zip_discard(za);
        }
    }
};

struct ZipStream::Impl {
    zip_file_t* file = nullptr;
    ~Impl() {
        if (file != nullptr) {
            zip_fclose(file);
        }
    }
};

// Returns null with `why` set when the buffer cannot become an archive, when libzip finds no
// readable central directory, or when two entry names match without regard to case.
std::unique_ptr<ZipArchive> ZipArchive::open(Bytes bytes, std::string& why) {
    zip_error_t err;
    zip_error_init(&err);
    // The last-but-one argument 0 tells libzip not to free the buffer, so the bytes stay the
    // caller's.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &err);
    if (src == nullptr) {
        zip_error_fini(&err);
        why = "ZIP目录无法读取";
        return nullptr;
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &err);
    // A failed open leaves the source unowned, so it is freed here; on success the archive owns it
    // and frees it on discard.
    if (za == nullptr) {
        zip_source_free(src);
        // ZIP_ER_NOZIP means libzip found no central directory at all, which a file cut short
        // gives, so that case gets its own message.
        why = zip_error_code_zip(&err) == ZIP_ER_NOZIP ? "找不到ZIP目录，文件可能不完整"
                                                       : "ZIP目录无法读取";
        zip_error_fini(&err);
        return nullptr;
    }
    zip_error_fini(&err);
    // Parts are found by name without regard to case: two of one name would make the reader take
    // one of them silently, and a tool that wrote both meant the other.
    const zip_int64_t entries = zip_get_num_entries(za, 0);
    std::unordered_set<std::string> names;
    // Names are lowered byte by byte, so "Content.xml" and "content.xml" give one key, the second
    // insert fails, and the archive is refused; an index libzip names null is skipped.
    for (zip_int64_t i = 0; i < entries; ++i) {
        const char* name = zip_get_name(za, static_cast<zip_uint64_t>(i), 0);
        if (name == nullptr) {
            continue;
        }
        std::string key(name);
        for (char& c : key) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (!names.insert(std::move(key)).second) {
            zip_discard(za);
            why = "ZIP目录中有两个同名的部件，文件已损坏";
            return nullptr;
        }
    }
    // The constructor is private, so make_unique cannot reach it here.
    std::unique_ptr<ZipArchive> a(new ZipArchive);
    a->impl_ = std::make_unique<Impl>();
    a->impl_->za = za;
    return a;
}

ZipArchive::~ZipArchive() = default;

bool ZipArchive::has(std::string_view name) const {
    // zip_name_locate returns -1 when no entry matches, so any index from 0 up means present.
    return zip_name_locate(impl_->za, std::string(name).c_str(), ZIP_FL_NOCASE) >= 0;
}

ZipStream::State ZipArchive::read_all(std::string_view name, std::string& out) {
    ZipStream s(*this, name);
    char buf[16384];
    out.clear();
    // read returns 0 both at the end and on failure, so the loop stops on either and the returned
    // state tells them apart: Open only after a clean end.
    while (std::size_t n = s.read(buf, sizeof buf)) {
        out.append(buf, n);
    }
    return s.state();
}

ZipStream::ZipStream(ZipArchive& zip, std::string_view name)
    : impl_(std::make_unique<Impl>()), name_(name) {
    const zip_int64_t i = zip_name_locate(zip.impl_->za, name_.c_str(), ZIP_FL_NOCASE);
    if (i < 0) {
        state_ = State::Missing;
        return;
    }
    // A part that says it unpacks past the limit is refused before any of it is unpacked; one that
    // lies about its size is stopped by the count in read().
    zip_stat_t st;
    zip_stat_init(&st);
    // The early refusal needs both a successful stat and a size libzip marks valid; otherwise the
    // running count in read() is the only limit.
    if (zip_stat_index(zip.impl_->za, static_cast<zip_uint64_t>(i), 0, &st) == 0 &&
        (st.valid & ZIP_STAT_SIZE) != 0 &&
        st.size > static_cast<zip_uint64_t>(kMaxUnpackedPartBytes)) {
        state_ = State::TooLarge;
        return;
    }
    impl_->file = zip_fopen_index(zip.impl_->za, static_cast<zip_uint64_t>(i), 0);
    if (impl_->file == nullptr) {
        // No file handle exists yet, so the reason is taken from the archive's error.
        const int code = zip_error_code_zip(zip_get_error(zip.impl_->za));
        state_ = code == ZIP_ER_NOPASSWD || code == ZIP_ER_ENCRNOTSUPP ? State::Encrypted
                                                                       : State::Failed;
    }
}

ZipStream::~ZipStream() = default;

std::size_t ZipStream::read(char* buf, std::size_t size) {
    // Once the state leaves Open, every later call returns 0 without touching libzip, so the first
    // failure stays.
    if (state_ != State::Open) {
        return 0;
    }
    const zip_int64_t n = zip_fread(impl_->file, buf, size);
    if (n < 0) {
        // zip_fread reports a CRC-32 mismatch as ZIP_ER_CRC when the entry's end is reached.
        state_ = zip_error_code_zip(zip_file_get_error(impl_->file)) == ZIP_ER_CRC ? State::Checksum
                                                                                   : State::Failed;
        return 0;
    }
    total_ += n;
    // The count is raised before the check, so a chunk that crosses the limit is refused whole:
    // with 90 bytes counted, a limit of 100 and 16 more read, the total is 106 and none of the 16
    // are returned.
    if (total_ > kMaxUnpackedPartBytes) {
        state_ = State::TooLarge;
        return 0;
    }
    return static_cast<std::size_t>(n);
}

bool ZipStream::finish() {
    char buf[65536];
    // The body is empty: read() does the work and yields 0 at the end or on failure.
    while (read(buf, sizeof buf) > 0) {
    }
    return state_ == State::Open;
}

Parsed stream_failure(const ZipStream& s) {
    switch (s.state()) {
        case ZipStream::State::Missing:
            return damaged("缺少“" + s.name() + "”");
        case ZipStream::State::TooLarge:
            return failed(SheetError::PartTooLarge, s.name(),
                          std::to_string(kMaxUnpackedPartBytes >> 20));
        case ZipStream::State::Checksum:
            return damaged("“" + s.name() + "”的内容与校验和（CRC-32）不符");
        case ZipStream::State::Encrypted:
            return failed(SheetError::Encrypted);
        case ZipStream::State::Failed:
        // Open lands here too and gets the same "cannot unpack" message as Failed.
        case ZipStream::State::Open:
            break;
    }
    return damaged("“" + s.name() + "”无法解压");
}

}  // namespace qvprt::files::sheet
