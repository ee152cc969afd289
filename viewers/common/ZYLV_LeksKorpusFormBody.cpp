/*
 * Encodes each form result by itself and only then joins them, so an "&" within a value cannot be
 * taken for a separator.
 */
#include "viewers/common/ZYLV_LeksKorpusFormBody.h"

namespace {

bool escaped(unsigned char byte)
{
    return byte <= 32 || byte >= 129 || byte == '#' || byte == '%' || byte == '*' || byte == '<'
           || byte == '>' || byte == '[' || byte == ']';
}

QByteArray encodeResult(const QString& result)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    for (const char c : result.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (escaped(byte)) {
            // The two halves of the byte index the digits: "ø" is C3 B8 in UTF-8 and becomes
            // "%C3%B8".
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        } else if (byte == '&') {
            out += "%26";
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QByteArray EncodeCorpusFormBody(const QStringList& results)
{
    QByteArrayList encoded;
    for (const QString& r : results)
        encoded.append(encodeResult(r));
    return encoded.join('&');
}
