/*
 * Reads one XML part, either unpacked from a zip stream on demand or held in memory, through
 * QXmlStreamReader, and stops at the first sign of a costly or broken file. PartDevice feeds each
 * chunk to AttributeCounter, a per-unit state machine that counts a tag's '=' signs, and tracks
 * how many bytes have passed since the last '<', before the reader sees the chunk. A read that
 * crosses a limit returns -1. XmlPart::next() then reads one token, turns the device's verdict or
 * the token's own cost (elements, attribute length, depth) into failure_, and returns Invalid from
 * then on.
 */
#include "files/sheet_xml.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qvprt::files::sheet {

void AttributeCounter::feed(const char* data, std::size_t n) {
    if (too_many_) {
        return;
    }
    // The first four bytes are needed to tell the encoding. They may arrive over several calls,
    // and width_ stays 0 until all four are held.
    if (width_ == 0) {
        std::size_t i = 0;
        while (i < n && held_n_ < held_.size()) {
            held_[held_n_++] = static_cast<unsigned char>(data[i++]);
        }
        if (held_n_ < held_.size()) {
            return;  // a part this short has no room for many attributes
        }
        // held_ is copied out and emptied before the replay because units() reuses held_ for a
        // unit cut by a chunk. For example, chunks of 2 and 10 bytes: the second call takes 2
        // more, detects, replays 4, then passes on the other 8.
        detect();
        const std::array<unsigned char, 4> head = held_;
        held_n_ = 0;
        units(reinterpret_cast<const char*>(head.data()), head.size());
        data += i;
        n -= i;
    }
    units(data, n);
}

// As QXmlStreamReader tells the encoding: a byte-order mark, or the units of the first '<'.
void AttributeCounter::detect() {
    // The four-byte patterns are tested first because the UTF-32LE mark FF FE 00 00 begins with
    // the UTF-16LE mark FF FE. Anything unmatched is read one byte per unit.
    const auto& b = held_;
    width_ = 1;
    if ((b[0] == 0xFF && b[1] == 0xFE && b[2] == 0 && b[3] == 0) ||
        (b[0] == '<' && b[1] == 0 && b[2] == 0 && b[3] == 0)) {
        width_ = 4;
    } else if ((b[0] == 0 && b[1] == 0 && b[2] == 0xFE && b[3] == 0xFF) ||
               (b[0] == 0 && b[1] == 0 && b[2] == 0 && b[3] == '<')) {
        width_ = 4;
        big_endian_ = true;
    } else if ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == '<' && b[1] == 0)) {
        width_ = 2;
    } else if ((b[0] == 0xFE && b[1] == 0xFF) || (b[0] == 0 && b[1] == '<')) {
        width_ = 2;
        big_endian_ = true;
    }
}

void AttributeCounter::units(const char* data, std::size_t n) {
    if (width_ == 1) {
        for (std::size_t i = 0; i < n && !too_many_; ++i) {
            step(static_cast<unsigned char>(data[i]));
        }
        return;
    }
    // held_n_ survives between calls, so a unit split across two chunks is completed by the next
    // feed().
    for (std::size_t i = 0; i < n && !too_many_; ++i) {
        held_[held_n_++] = static_cast<unsigned char>(data[i]);
        if (held_n_ < width_) {
            continue;
        }
        held_n_ = 0;
        char32_t c = 0;
        for (std::size_t k = 0; k < width_; ++k) {
            // Little-endian units are assembled from their last byte. For example, UTF-16LE bytes
            // 3C 00 give 0x00 then 0x3C, so c = 0x003C, which is '<'.
            const std::size_t at = big_endian_ ? k : width_ - 1 - k;
            c = c << 8 | held_[at];
        }
        step(c);
    }
}

void AttributeCounter::step(char32_t c) {
    static constexpr std::string_view kComment = "--";
    static constexpr std::string_view kCData = "[CDATA[";
    switch (state_) {
        case State::Text:
            if (c == '<') {
                state_ = State::Open;
            }
            return;
        case State::Open:
            if (c == '!') {
                state_ = State::Bang;
                bang_ = 0;
            } else if (c == '?') {
                state_ = State::Skip;
                skip_repeat_ = '?';
                skip_need_ = 1;
                skip_run_ = 0;
            } else if (c != '<') {
                state_ = State::Tag;
                count_ = 0;
            }
            return;
        case State::Bang:
            // Comments and CDATA sections hold anything; other declarations (DTDs, refused as
            // soon as they are read) hold no start tag.
            if (bang_ == 0) {
                // The first character after "<!" picks the prefix to expect. Any other declaration
                // gets an empty prefix, fails the match at once and falls back to Text.
                bang_want_ = c == '-' ? kComment : c == '[' ? kCData : std::string_view();
            }
            if (bang_ < bang_want_.size() && c == static_cast<unsigned char>(bang_want_[bang_])) {
                if (++bang_ == bang_want_.size()) {
                    state_ = State::Skip;
                    // A comment then closes only at two '-' followed by '>', and a CDATA section
                    // at "]]>". A processing instruction closes at "?>", needing one '?'.
                    skip_repeat_ = bang_want_ == kComment ? U'-' : U']';
                    skip_need_ = 2;
                    skip_run_ = 0;
                }
            } else {
                // On a mismatch such as "<!DOCTYPE", scanning resumes as text; a '<' reopens a tag
                // at once.
                state_ = c == '<' ? State::Open : State::Text;
            }
            return;
        case State::Tag:
            if (c == '"' || c == '\'') {
                quote_ = c;
                state_ = State::Quoted;
            } else if (c == '=') {
                // Each '=' outside quotes counts one attribute or namespace declaration. too_many_
                // stays set, which ends every later loop in units().
                too_many_ = ++count_ > kMaxAttributesPerElement;
            } else if (c == '>') {
                state_ = State::Text;
            } else if (c == '<') {
                state_ = State::Open;
            }
            return;
        case State::Quoted:
            // No value holds a raw '<': the reader stops there, and so does the count.
            if (c == quote_) {
                state_ = State::Tag;
            } else if (c == '<') {
                state_ = State::Open;
            }
            return;
        case State::Skip:
            if (c == skip_repeat_) {
                ++skip_run_;
            } else {
                // Any other character resets the run. In "-- ->" the space clears the count, so
                // the final '>' does not close the comment.
                if (c == '>' && skip_run_ >= skip_need_) {
                    state_ = State::Text;
                }
                skip_run_ = 0;
            }
            return;
    }
}

qint64 PartDevice::readData(char* data, qint64 max) {
    // Once a token is too long, no more bytes are read and the reader keeps getting errors.
    if (too_long()) {
        return -1;
    }
    std::size_t n = 0;
    if (s_ != nullptr) {
        n = s_->read(data, static_cast<std::size_t>(max));
        // The stream's state is checked after the read so that a broken or failing zip entry ends
        // reading, rather than showing up as a short chunk.
        if (s_->state() != ZipStream::State::Open) {
            return -1;
        }
    } else {
        n = std::min(static_cast<std::size_t>(max), bytes_.size() - at_);
        std::memcpy(data, bytes_.data() + at_, n);
        at_ += n;
    }
    // The bytes are scanned before the reader can tokenize them, so a tag with too many attributes
    // is refused before the reader stores any of them.
    attributes_.feed(data, n);
    if (attributes_.too_many()) {
        return -1;
    }
    // Bytes after the last '<' in this chunk, or the running count plus the whole chunk when it
    // has none. For example, 10 bytes with '<' at index 6 give 3.
    const std::size_t lt = std::string_view(data, n).rfind('<');
    since_tag_ = lt != std::string_view::npos ? static_cast<long long>(n - lt - 1)
                                              : since_tag_ + static_cast<long long>(n);
    return too_long() ? -1 : static_cast<qint64>(n);
}

XmlPart::XmlPart(ZipArchive& zip, std::string_view name)
    : zip_(&zip), stream_(std::in_place, zip, name), device_(&*stream_) {
    if (stream_->state() != ZipStream::State::Open) {
        failure_ = stream_failure(*stream_);
        return;
    }
    xml_.setDevice(&device_);
}

// With no zip, zip_ stays null and spend_element() counts in elements_.
XmlPart::XmlPart(Bytes bytes, std::string name) : name_(std::move(name)), device_(nullptr, bytes) {
    xml_.setDevice(&device_);
}

bool XmlPart::stream_failed() {
    if (stream_ && stream_->state() != ZipStream::State::Open) {
        failure_ = stream_failure(*stream_);
        return true;
    }
    return false;
}

bool XmlPart::spend_element() {
    // Parts of one archive share the archive's element budget; a part held in memory counts only
    // its own.
    return zip_ != nullptr ? zip_->spend_element() : ++elements_ <= kMaxXmlElements;
}

QXmlStreamReader::TokenType XmlPart::next() {
    if (!ok()) {
        return QXmlStreamReader::Invalid;
    }
    const QXmlStreamReader::TokenType t = xml_.readNext();
    // These checks come before the switch because the device's -1 makes the reader report Invalid.
    // Checking first records the real cause instead of a generic XML error.
    if (stream_failed()) {
        return QXmlStreamReader::Invalid;
    }
    if (device_.too_long()) {
        failure_ = failed(
            SheetError::TooComplex,
            "“" + part() + "”中有超过" + std::to_string(kMaxTokenBytes >> 20) + "MB不含标记的内容");
        return QXmlStreamReader::Invalid;
    }
    if (device_.too_many_attributes()) {
        failure_ = failed(SheetError::TooComplex, "“" + part() + "”中有属性超过" +
                                                      std::to_string(kMaxAttributesPerElement) +
                                                      "个的XML元素");
        return QXmlStreamReader::Invalid;
    }
    switch (t) {
        case QXmlStreamReader::Invalid:
            failure_ =
                damaged("“" + part() + "”第" + std::to_string(xml_.lineNumber()) + "行的XML有错误");
            return t;
        // Any DTD or entity reference fails the part.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            failure_ = damaged("“" + part() + "”含有文档类型定义（DTD），工作簿中不应有");
            return QXmlStreamReader::Invalid;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            // Each costs the reader as much as an element: they count against the same budget,
            // or 60 MB of "<?a?>" would be read for nothing.
            if (!spend_element()) {
                failure_ =
                    failed(SheetError::TooComplex,
                           "XML元素、注释和处理指令超过" + std::to_string(kMaxXmlElements) + "个");
                return QXmlStreamReader::Invalid;
            }
            break;
        case QXmlStreamReader::StartElement:
            if (!spend_element()) {
                failure_ = failed(SheetError::TooComplex,
                                  "XML元素超过" + std::to_string(kMaxXmlElements) + "个");
                return QXmlStreamReader::Invalid;
            }
            // The attributes are copied so that attr(), ns_attr() and attr_in() answer for this
            // element until the next start tag.
            attrs_ = xml_.attributes();
            for (const QXmlStreamAttribute& a : attrs_) {
                if (a.value().size() > kMaxAttributeChars) {
                    failure_ = failed(SheetError::TooComplex,
                                      "“" + part() + "”中的XML属性超过" +
                                          std::to_string(kMaxAttributeChars) + "个字符");
                    return QXmlStreamReader::Invalid;
                }
            }
            if (++depth_ > kMaxXmlDepth) {
                failure_ =
                    damaged("“" + part() + "”的XML嵌套超过" + std::to_string(kMaxXmlDepth) + "层");
                return QXmlStreamReader::Invalid;
            }
            break;
        case QXmlStreamReader::EndElement:
            // Only an EndElement lowers depth_. This balances each StartElement that passed its
            // checks, since a failed one ends reading.
            --depth_;
            break;
        default:
            break;
    }
    return t;
}

bool XmlPart::finish() {
    // Only a zip part is drained, and only while no earlier failure is recorded. A part held in
    // memory has nothing left to check.
    if (ok() && stream_ && !stream_->finish()) {
        failure_ = stream_failure(*stream_);
    }
    return ok();
}

bool XmlPart::done() const {
    return !ok() || xml_.tokenType() == QXmlStreamReader::EndDocument;
}

// The first attribute with this local name wins. When there is none, the view is null, which
// attr_number() and callers testing isNull() take as missing.
QStringView XmlPart::attr(const char* local) const {
    for (const QXmlStreamAttribute& a : attrs_) {
        if (a.name() == QLatin1StringView(local)) {
            return a.value();
        }
    }
    return {};
}

QStringView XmlPart::ns_attr(const char* local) const {
    for (const QXmlStreamAttribute& a : attrs_) {
        // Any non-empty namespace matches, whatever its prefix or URI.
        if (a.name() == QLatin1StringView(local) && !a.namespaceUri().isEmpty()) {
            return a.value();
        }
    }
    return {};
}

QStringView XmlPart::attr_in(const char* local, const char* uri) const {
    for (const QXmlStreamAttribute& a : attrs_) {
        if (a.name() == QLatin1StringView(local) && a.namespaceUri() == QLatin1StringView(uri)) {
            return a.value();
        }
    }
    return {};
}

std::string utf8(QStringView s) {
    return s.toUtf8().toStdString();
}

std::string utf8_head(QStringView s) {
    // left() counts UTF-16 units and returns the whole view when it is shorter, so only the kept
    // head is converted.
    return utf8(s.left(static_cast<qsizetype>(kMaxCellTextBytes)));
}

long long attr_number(QStringView s, long long fallback) {
    bool ok = false;
    // Surrounding spaces are dropped. For example, " 12 " gives 12, while "1.5", an empty value or
    // an overflowing one give fallback.
    const long long v = s.trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

}  // namespace qvprt::files::sheet
