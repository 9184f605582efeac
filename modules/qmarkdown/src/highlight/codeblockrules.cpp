/*
 * Colours one line of a code frame and picks its block state from the frame's language and the
 * line above. After HTML comments, a line that does not open with the current fence kind goes to
 * CodeScanner, and a fence line goes to fenceLine(), which opens a named language, closes the open
 * code or colours a one-line inline span. The state left here is the one the next line reads as
 * its previous state.
 */
#include "codeblockrules.h"

#include "codelanguages.h"
#include "codescanner.h"
#include "formattable.h"
#include "highlightline.h"

namespace silk {

namespace {

const QLatin1String kBacktickFence("```");
const QLatin1String kTildeFence("~~~");

// States after which a line stays in the code of the line above.
bool ContinuesCode(int above)
{
    // Language states, tilde-opened ones (500 and up) among them, are all above 199, so a language
    // opened by a fence inside the frame carries on to the lines below.
    return above == FencedCode || above == FencedCodeComment || above == TildeFence
        || above == TildeFenceComment || above > 199;
}

} // namespace

CodeBlockRules::CodeBlockRules(HighlightLine &line, const FormatTable &formats)
    : line_(line)
    , formats_(formats)
    , text_(line.text())
{
}

void CodeBlockRules::run(const QString &language)
{
    htmlComment();
    const auto it = codeLanguages().constFind(language);
    if (it == codeLanguages().constEnd())
        return;
    line_.setState(it.value());
    const int above = line_.previousState();
    // Example: after state 512 (a language opened by "~~~py"), a "~~~" line is tilde and continues
    // the code, so fenceLine() makes it the closing fence.
    const bool tilde = above == TildeFence || above == TildeFenceComment || above > 499
        || (above != FencedCode && above < 200 && text_.startsWith(kTildeFence));
    const bool continues = ContinuesCode(above);
    if (!text_.startsWith(tilde ? kTildeFence : kBacktickFence)) {
        if (continues)
            line_.setState(above);
        CodeScanner(line_, formats_).run();
        return;
    }
    fenceLine(tilde, continues);
}

void CodeBlockRules::htmlComment()
{
    if (text_.startsWith(QLatin1String("    ")) || text_.startsWith(QLatin1Char('\t')))
        return;
    const QString trimmed = text_.trimmed();
    const bool opens = trimmed.startsWith(QLatin1String("<!--"));
    // A comment opened and closed on one line, or opened after other text, leaves the state alone.
    if (opens ? trimmed.contains(QLatin1String("-->")) : trimmed.contains(QLatin1String("<!--")))
        return;
    const bool inside = line_.previousState() == HtmlComment;
    const bool closes = trimmed.endsWith(QLatin1String("-->"));
    if (opens || (!closes && inside)) {
        line_.setState(HtmlComment);
        line_.setFormat(0, text_.size(), formats_.at(HtmlComment));
    } else if (closes && inside) {
        line_.setFormat(0, text_.size(), formats_.at(HtmlComment));
    }
}

void CodeBlockRules::fenceLine(bool tilde, bool continues)
{
    const int length = text_.size();
    // A line such as "```x```" is inline code and keeps the state run() set.
    if (text_.endsWith(kBacktickFence) && length > 3) {
        line_.setFormat(3, length - 3, formats_.at(InlineCode));
        line_.setFormat(0, 3, formats_.at(Markup));
        line_.setFormat(length - 3, 3, formats_.at(Markup));
        return;
    }
    if (continues) {
        line_.setState(tilde ? TildeFenceEnd : FenceEnd);
    } else {
        // Lowered because the names are lower-case and looked up exactly: "```Python" gives 212,
        // while an unknown or empty name gives 0 and so a plain fence.
        const int named = codeLanguages().value(text_.mid(3).toLower(), 0);
        if (named < 200)
            line_.setState(tilde ? TildeFence : FencedCode);
        else
            line_.setState(named + (text_.startsWith(kBacktickFence) ? 0 : 300));
    }
    // A copy: the shared markup entry keeps its size for inline code.
    QTextCharFormat fence = formats_.at(Markup);
    fence.setProperty(
        QTextFormat::FontPixelSize, formats_.at(FencedCode).property(QTextFormat::FontPixelSize));
    line_.setFormat(0, length, fence);
}

} // namespace silk
