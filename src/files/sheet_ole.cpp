// libgsf behind the compound file interface.
#include "files/sheet_ole.h"

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input.h>

#include <QString>

#include "compat/qt.h"

namespace qvprt::files::sheet {
namespace {

// Releases a GObject when the scope ends.
template <typename T>
struct Ref {
    T* p = nullptr;
    explicit Ref(T* o) : p(o) {}
    ~Ref() {
        if (p != nullptr) {
            g_object_unref(p);
        }
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
};

// libgsf reports broken compound files on the terminal as well; the reader's message is enough.
void quiet_gsf() {
    static const bool once = [] {
        g_log_set_handler(
            "libgsf:msole", static_cast<GLogLevelFlags>(G_LOG_LEVEL_MASK),
            [](const gchar*, GLogLevelFlags, const gchar*, gpointer) {}, nullptr);
        return true;
    }();
    (void)once;
}

// libgsf also warns in GLib's default domain (a stream with too few blocks, for one) while a
// compound file is read; the message the reader gives is the one the user should see.
class QuietGLib {
  public:
    QuietGLib()
        : default_(g_log_set_handler(nullptr, G_LOG_LEVEL_MASK, ignore, nullptr)),
          gsf_(g_log_set_handler("libgsf", G_LOG_LEVEL_MASK, ignore, nullptr)) {}
    ~QuietGLib() {
        g_log_remove_handler(nullptr, default_);
        g_log_remove_handler("libgsf", gsf_);
    }
    QuietGLib(const QuietGLib&) = delete;
    QuietGLib& operator=(const QuietGLib&) = delete;

  private:
    static void ignore(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}
    guint default_;
    guint gsf_;
};

// Writers fill a compound file to whole sectors (512 bytes, or 4096 in version 4, as the header
// says at offset 30), and its allocation table names no sector past its end; a file that ends
// inside a sector, or before a sector in use, was cut short.
bool whole_sectors(Bytes bytes) {
    if (bytes.size() < 512) {
        return false;
    }
    const unsigned shift = bytes[30] | (bytes[31] << 8);
    const std::size_t sector = shift == 12 ? 4096 : 512;
    if (bytes.size() % sector != 0) {
        return false;
    }
    // Cut at a sector's end: the allocation table still names the sectors that were lost. Only the
    // table sectors the header lists are looked at (109 of them, 13 MB of a file at 512 bytes).
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) |
                                          (static_cast<std::uint32_t>(bytes[at + 3]) << 24));
    };
    constexpr std::uint32_t kFree = 0xFFFFFFFF;
    const std::size_t sectors = bytes.size() / sector - 1;  // the header takes the first
    const std::uint32_t fat_sectors = u32(44);
    if (u32(48) != 0xFFFFFFFE && u32(48) >= sectors) {
        return false;  // the directory's first sector lies past the end
    }
    for (std::uint32_t k = 0; k < fat_sectors && k < 109; ++k) {
        const std::uint32_t fat = u32(76 + 4 * static_cast<std::size_t>(k));
        if (fat >= sectors) {
            return false;
        }
        const std::size_t base = (static_cast<std::size_t>(fat) + 1) * sector;
        for (std::size_t e = 0; e < sector / 4; ++e) {
            const std::size_t named = static_cast<std::size_t>(k) * (sector / 4) + e;
            if (u32(base + 4 * e) != kFree && named >= sectors) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

Parsed read_ole_workbook(Bytes bytes, std::string& out) {
    quiet_gsf();
    const QuietGLib quiet;
    Ref<GsfInput> in(
        gsf_input_memory_new(bytes.data(), static_cast<gsf_off_t>(bytes.size()), FALSE));
    GError* err = nullptr;
    Ref<GsfInfile> ole(gsf_infile_msole_new(in.p, &err));
    if (err != nullptr) {
        g_error_free(err);
    }
    if (ole.p == nullptr) {
        return damaged("OLE复合文档的目录无法读取");
    }
    // Stream names are compared without case: writers differ ("Workbook", "WORKBOOK").
    int workbook = -1;
    bool book = false, encrypted = false;
    const int n = gsf_infile_num_children(ole.p);
    for (int i = 0; i < n; ++i) {
        const char* name = gsf_infile_name_by_index(ole.p, i);
        if (name == nullptr) {
            continue;
        }
        const QString s = QString::fromUtf8(name);
        if (s.compare(QLatin1StringView("Workbook"), Qt::CaseInsensitive) == 0) {
            workbook = i;
        } else if (s.compare(QLatin1StringView("Book"), Qt::CaseInsensitive) == 0) {
            book = true;
        } else if (s == QLatin1StringView("EncryptedPackage")) {
            encrypted = true;
        }
    }
    if (workbook < 0) {
        if (n == 0) {
            // Every entry was dropped as inconsistent: no document of any kind is left to name.
            return damaged("OLE复合文档的目录中没有可读的数据流");
        }
        if (!encrypted && !book && !whole_sectors(bytes)) {
            // A cut file loses the directory entries of its last sectors: its workbook may be
            // among them, and "no workbook in it" would send the user looking for the wrong file.
            return damaged("OLE复合文档不完整，可能只复制了一部分");
        }
        return failed(encrypted ? SheetError::Encrypted
                      : book    ? SheetError::OldExcel
                                : SheetError::OtherCompound);
    }
    Ref<GsfInput> stream(gsf_infile_child_by_index(ole.p, workbook));
    if (stream.p == nullptr) {
        return damaged("工作簿数据流无法读取");
    }
    const gsf_off_t size = gsf_input_size(stream.p);
    if (size > kMaxUnpackedPartBytes) {
        return failed(SheetError::PartTooLarge, "Workbook",
                      std::to_string(kMaxUnpackedPartBytes >> 20));
    }
    out.clear();
    guint8 buf[65536];
    for (gsf_off_t left = size; left > 0;) {
        const gsf_off_t chunk = std::min<gsf_off_t>(left, static_cast<gsf_off_t>(sizeof buf));
        if (gsf_input_read(stream.p, static_cast<std::size_t>(chunk), buf) == nullptr) {
            return damaged("工作簿数据流不完整");
        }
        out.append(reinterpret_cast<const char*>(buf), static_cast<std::size_t>(chunk));
        left -= chunk;
    }
    return {};
}

}  // namespace qvprt::files::sheet
