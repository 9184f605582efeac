#include "h2mwriter.h"

H2MWriter::H2MWriter(int *mark)
    : mark_(mark)
{
}

void H2MWriter::appendText(const QString &text)
{
    write(text, true);
}

void H2MWriter::append(const QString &text)
{
    write(text, false);
}

void H2MWriter::skipContent(int length)
{
    if (mark_ && *mark_ > out_.size())
        *mark_ = qMax(out_.size(), *mark_ - length);
}

bool H2MWriter::endsWithBlankLine() const
{
    return out_.isEmpty() || out_.endsWith(QLatin1String("\n\n"));
}

void H2MWriter::beginQuote()
{
    ++quoteDepth_;
}

void H2MWriter::endQuote()
{
    if (quoteDepth_ == 0)
        return;
    // Blank quote lines at the end would keep the quote open for whatever
    // follows: the line after a quote must be empty at the outer depth.
    const QString blank = linePrefix(true) + QLatin1Char('\n');
    while (atLineStart_ && out_.endsWith(blank) && out_.size() > blank.size()
        && out_.at(out_.size() - blank.size() - 1) == QLatin1Char('\n')) {
        out_.chop(blank.size());
    }
    --quoteDepth_;
    if (!atLineStart_)
        append(QStringLiteral("\n"));
    append(QStringLiteral("\n"));
}

QString H2MWriter::linePrefix(bool blankLine) const
{
    QString prefix;
    for (int i = 0; i < quoteDepth_; ++i)
        prefix += QLatin1String("> ");
    return blankLine ? prefix.trimmed() : prefix;
}

void H2MWriter::write(const QString &text, bool syntax)
{
    int from = 0;
    while (from < text.size()) {
        if (atLineStart_ && quoteDepth_ > 0) {
            const bool blank = text.at(from) == QLatin1Char('\n');
            put(linePrefix(blank), true);
        }
        const int lineEnd = text.indexOf(QLatin1Char('\n'), from);
        const int to = lineEnd < 0 ? text.size() : lineEnd + 1;
        put(text.mid(from, to - from), syntax);
        atLineStart_ = lineEnd >= 0;
        from = to;
    }
}

void H2MWriter::put(const QString &text, bool syntax)
{
    if (syntax && mark_ && out_.size() < *mark_)
        *mark_ += text.size();
    out_ += text;
}
