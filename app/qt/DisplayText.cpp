// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/qt/DisplayText.h"

#include <QStringDecoder>

#include "textutil/PageCharset.h"

QByteArray JapaneseCharsetOf(const std::string& page)
{
    const PageCharset charset = CharsetOfPage(nullptr, page.data(), static_cast<int>(page.size()));
    // windows-31j is CP932, the superset of Shift-JIS that Japanese pages are written in.
    if (charset == PageCharset::ShiftJis)
        return QByteArray("windows-31j");
    if (charset == PageCharset::EucJp)
        return QByteArray("EUC-JP");
    return QByteArray();
}

QString DecodeForDisplay(const std::string& bytes, const QByteArray& charset)
{
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    if (!charset.isEmpty()) {
        QStringDecoder japanese(charset.constData(), QStringDecoder::Flag::Stateless);
        if (japanese.isValid())
            return japanese.decode(view);
    }
    return QString::fromLatin1(view);
}
