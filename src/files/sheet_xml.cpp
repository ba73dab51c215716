#include "files/sheet_xml.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace qvprt::files::sheet {

qint64 PartDevice::readData(char* data, qint64 max) {
    if (too_long()) {
        return -1;
    }
    std::size_t n = 0;
    if (s_ != nullptr) {
        n = s_->read(data, static_cast<std::size_t>(max));
        if (s_->state() != ZipStream::State::Open) {
            return -1;
        }
    } else {
        n = std::min(static_cast<std::size_t>(max), bytes_.size() - at_);
        std::memcpy(data, bytes_.data() + at_, n);
        at_ += n;
    }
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
    return zip_ != nullptr ? zip_->spend_element() : ++elements_ <= kMaxXmlElements;
}

QXmlStreamReader::TokenType XmlPart::next() {
    if (!ok()) {
        return QXmlStreamReader::Invalid;
    }
    const QXmlStreamReader::TokenType t = xml_.readNext();
    if (stream_failed()) {
        return QXmlStreamReader::Invalid;
    }
    if (device_.too_long()) {
        failure_ = failed(
            SheetError::TooComplex,
            "“" + part() + "”中有超过" + std::to_string(kMaxTokenBytes >> 20) + "MB不含标记的内容");
        return QXmlStreamReader::Invalid;
    }
    switch (t) {
        case QXmlStreamReader::Invalid:
            failure_ =
                damaged("“" + part() + "”第" + std::to_string(xml_.lineNumber()) + "行的XML有错误");
            return t;
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            failure_ = damaged("“" + part() + "”含有文档类型定义（DTD），工作簿中不应有");
            return QXmlStreamReader::Invalid;
        case QXmlStreamReader::StartElement:
            if (!spend_element()) {
                failure_ = failed(SheetError::TooComplex,
                                  "XML元素超过" + std::to_string(kMaxXmlElements) + "个");
                return QXmlStreamReader::Invalid;
            }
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
            --depth_;
            break;
        default:
            break;
    }
    return t;
}

bool XmlPart::finish() {
    if (ok() && stream_ && !stream_->finish()) {
        failure_ = stream_failure(*stream_);
    }
    return ok();
}

bool XmlPart::done() const {
    return !ok() || xml_.tokenType() == QXmlStreamReader::EndDocument;
}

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
    return utf8(s.left(static_cast<qsizetype>(kMaxCellTextBytes)));
}

long long attr_number(QStringView s, long long fallback) {
    bool ok = false;
    const long long v = s.trimmed().toLongLong(&ok);
    return ok ? v : fallback;
}

}  // namespace qvprt::files::sheet
