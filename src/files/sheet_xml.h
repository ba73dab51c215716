#pragma once
// An XML part of a zip, fed to QXmlStreamReader through a device that unpacks as the reader asks,
// so a reader which has what it needs stops unpacking, and a token that spans many chunks is
// scanned once; or an XML file held in memory, under the same checks. Elements are matched by local
// name: strict-OOXML namespaces and prefixes such as "x:" read like the usual ones. No part of a
// workbook needs a DTD; one is refused before any entity it declares can be expanded.

#include <QIODevice>
#include <QXmlStreamReader>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "compat/qt.h"
#include "files/sheet_zip.h"

namespace qvprt::files::sheet {

inline constexpr int kMaxXmlDepth = 256;
// No attribute of a workbook needs a million characters (a formula, a format code, a cell's
// text as an attribute); a longer one is a file built to cost memory.
inline constexpr qsizetype kMaxAttributeChars = 1 << 20;

// Counts the attributes (and namespace declarations) of each start tag in the bytes before
// QXmlStreamReader sees them: it checks each one against all earlier ones of its element while it
// tokenizes the tag, before any token reaches the reader. Comments, CDATA sections and processing
// instructions are passed over whole, so that a quote inside one cannot hide a tag's attributes.
// UTF-16 and UTF-32 parts, known as QXmlStreamReader knows them, are counted in their own units.
class AttributeCounter {
  public:
    void feed(const char* data, std::size_t n);
    bool too_many() const { return too_many_; }

  private:
    enum class State : unsigned char { Text, Open, Bang, Tag, Quoted, Skip };
    void detect();
    void units(const char* data, std::size_t n);
    void step(char32_t c);

    std::size_t width_ = 0;  // bytes of one unit; 0 until the first four bytes are known
    bool big_endian_ = false;
    std::array<unsigned char, 4> held_{};  // the first bytes, or a unit that a chunk cut
    std::size_t held_n_ = 0;
    State state_ = State::Text;
    char32_t quote_ = 0;
    std::size_t bang_ = 0;        // characters after "<!" that match bang_want_
    std::string_view bang_want_;  // "--" or "[CDATA["
    char32_t skip_repeat_ = 0;    // a skipped construct ends with this `skip_need_` times, then '>'
    int skip_need_ = 0;
    int skip_run_ = 0;
    int count_ = 0;
    bool too_many_ = false;
};

// A zip part (or bytes in memory) as a sequential device. It also counts the bytes since the last
// '<': text and attribute values cannot hold a raw '<', so the count bounds every such token.
class PartDevice : public QIODevice {
  public:
    explicit PartDevice(ZipStream* s, Bytes bytes = {}) : s_(s), bytes_(bytes) {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // QXmlStreamReader keeps a token in UTF-16 in a buffer that doubles as it grows.
    bool too_long() const { return since_tag_ > static_cast<long long>(kMaxTokenBytes); }
    bool too_many_attributes() const { return attributes_.too_many(); }

  protected:
    qint64 readData(char* data, qint64 max) override;
    qint64 writeData(const char*, qint64) override { return -1; }

  private:
    ZipStream* s_;
    Bytes bytes_;
    std::size_t at_ = 0;
    long long since_tag_ = 0;
    AttributeCounter attributes_;
};

class XmlPart {
  public:
    XmlPart(ZipArchive& zip, std::string_view name);
    // A whole XML file; `name` says what it is in messages.
    XmlPart(Bytes bytes, std::string name);

    // The next token; EndDocument at the end, Invalid when the part is broken (see failure()).
    QXmlStreamReader::TokenType next();
    bool at_start(const char* local) const {
        return xml_.tokenType() == QXmlStreamReader::StartElement &&
               xml_.name() == QLatin1StringView(local);
    }
    bool at_end(const char* local) const {
        return xml_.tokenType() == QXmlStreamReader::EndElement &&
               xml_.name() == QLatin1StringView(local);
    }
    bool is_start() const { return xml_.tokenType() == QXmlStreamReader::StartElement; }
    bool is_end() const { return xml_.tokenType() == QXmlStreamReader::EndElement; }
    bool is_text() const { return xml_.tokenType() == QXmlStreamReader::Characters; }
    QStringView name() const { return xml_.name(); }
    QStringView text() const { return xml_.text(); }
    // The attribute with this local name, in any namespace (or none).
    QStringView attr(const char* local) const;
    // The attribute with this local name in a namespace (r:id beside sheetId).
    QStringView ns_attr(const char* local) const;
    // The attribute with this local name in the namespace `uri`.
    QStringView attr_in(const char* local, const char* uri) const;
    int depth() const { return depth_; }
    bool done() const;  // ended or failed
    bool ok() const { return failure_.error == SheetError::None; }
    // Call when the reader has what it needs: the rest of the part is unpacked so that its
    // checksum is checked. False (and failure() set) when the part is not whole.
    bool finish();
    Parsed failure() const { return failure_; }
    const std::string& part() const { return stream_ ? stream_->name() : name_; }

  private:
    bool stream_failed();
    bool spend_element();

    ZipArchive* zip_ = nullptr;
    std::optional<ZipStream> stream_;
    std::string name_;
    long long elements_ = 0;  // without a zip, which counts over all its parts
    PartDevice device_;
    QXmlStreamReader xml_;
    QXmlStreamAttributes attrs_;  // of the current start element
    int depth_ = 0;
    Parsed failure_;
};

std::string utf8(QStringView s);
// The first kMaxCellTextBytes characters as UTF-8: all a capped text can keep of a token however
// long it is, without converting the rest.
std::string utf8_head(QStringView s);
// An attribute as a whole number; `fallback` when missing or not one.
long long attr_number(QStringView s, long long fallback);

}  // namespace qvprt::files::sheet
