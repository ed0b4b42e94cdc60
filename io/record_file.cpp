#include "record_file.h"

#include <QFile>
#include <QStringDecoder>

#include "errors.h"
#include "file_errors.h"
#include "numbers.h"

namespace vannoque {
namespace {

QString decode(const QByteArray& bytes) {
    struct Mark {
        const char* bytes;
        qsizetype size;
        QStringDecoder::Encoding encoding;
    };
    static const Mark marks[] = {
        {"\xEF\xBB\xBF", 3, QStringDecoder::Utf8},
        {"\xFF\xFE", 2, QStringDecoder::Utf16LE},
        {"\xFE\xFF", 2, QStringDecoder::Utf16BE},
    };
    for (const Mark& mark : marks) {
        if (bytes.startsWith(QByteArrayView(mark.bytes, mark.size))) {
            QStringDecoder decoder(mark.encoding, QStringDecoder::Flag::Stateless);
            return decoder.decode(QByteArrayView(bytes).sliced(mark.size));
        }
    }
    QStringDecoder decoder(QStringDecoder::System, QStringDecoder::Flag::Stateless);
    return decoder.decode(bytes);
}

}  // namespace

QStringList record_lines(const QByteArray& bytes) {
    QString text = decode(bytes);
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n') continue;
        lines << text.sliced(start, i - start);
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    if (start < text.size()) lines << text.sliced(start);
    return lines;
}

QByteArray read_file_bytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) fail_open(path, file.errorString());
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) fail_open(path, file.errorString());
    return bytes;
}

std::vector<double> record_values(const QByteArray& bytes, std::string_view separator,
                                  RunControl* control) {
    const QStringList lines = record_lines(bytes);
    if (control) control->total = lines.size();
    std::vector<double> samples;
    samples.reserve(static_cast<std::size_t>(lines.size()));
    for (const QString& line : lines) {
        samples.push_back(str_to_float(line.toStdString(), separator));
        if (control && samples.size() % 4096 == 0) {
            control->done = static_cast<std::int64_t>(samples.size());
            check_cancel(control);
        }
    }
    if (control) control->done = static_cast<std::int64_t>(samples.size());
    return samples;
}

}  // namespace vannoque
