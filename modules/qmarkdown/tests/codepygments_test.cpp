// Code blocks against pygments on real source files of installed packages
// (highlight_samples.py): each file is highlighted as one code frame and
// compared with pygments' classes (tools/pygments_classes.py) character by
// character: comments both ways, single-line strings both ways, and every
// letters-only identifier outside both sides' comments and strings, which
// must carry the colour of the first word table holding it, or none. A
// difference passes only where the rules depart from pygments on purpose.
#include <gtest/gtest.h>

#include "codelanguages.h"
#include "highlighttesting.h"
#include "keywordtables.h"

#include <QFile>
#include <QProcess>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using pennaro::test::CodePage;
using pennaro::test::FormatAt;
using pennaro::test::TokenOf;

// Runs /usr/bin/python3 synchronously with no timeout. A nonzero exit code records a non-fatal
// failure that shows stderr. Standard output is returned either way.
QByteArray RunPython(const QStringList &arguments)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), arguments);
    python.waitForFinished(-1);
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return python.readAllStandardOutput();
}

// One language name and one file path, as listed by the samples script.
struct Sample
{
    std::string language;
    QString path;
};

// Only stdout lines with exactly two tab-separated fields become samples. Any other line is
// skipped, including the empty one after the final newline.
std::vector<Sample> Samples()
{
    std::vector<Sample> samples;
    for (const QByteArray &line :
        RunPython({ QStringLiteral(PENNARO_HIGHLIGHT_SAMPLES_SCRIPT) }).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() == 2)
            samples.push_back({ fields[0].toStdString(), QString::fromUtf8(fields[1]) });
    }
    return samples;
}

// pygments' class of every UTF-16 offset of the file.
struct PygmentsClasses
{
    // The distinct class names, in order of first appearance. Index 0 is always "Token.Text", the
    // class of every offset that no script line covers.
    QStringList names;
    std::vector<int> at; // index into names
    // std::vector::at range-checks the offset and throws std::out_of_range for one outside the
    // file.
    const QString &operator[](int offset) const { return names.at(at.at(offset)); }
};

// Each script line "start<TAB>length<TAB>class" sets the class for offsets [start, start +
// length), clipped to `length`. A new name gets the next index. For example,
// "4<TAB>3<TAB>Token.Keyword", seen first, marks offsets 4, 5 and 6 with index 1.
PygmentsClasses Pygments(const Sample &sample, int length)
{
    PygmentsClasses classes;
    classes.names << QStringLiteral("Token.Text");
    classes.at.assign(length, 0);
    const QByteArray out = RunPython({ QStringLiteral(PENNARO_PYGMENTS_CLASSES_SCRIPT),
        QString::fromStdString(sample.language), sample.path });
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() != 3)
            continue;
        const QString name = QString::fromUtf8(fields[2]);
        int index = classes.names.indexOf(name);
        if (index < 0) {
            classes.names << name;
            index = classes.names.size() - 1;
        }
        const int start = fields[0].toInt();
        for (int i = start; i < start + fields[1].toInt() && i < length; ++i)
            classes.at[i] = index;
    }
    return classes;
}

// Preprocessor directives, which pygments files under Token.Comment.Preproc, do not count as
// comments here.
bool IsComment(const QString &name)
{
    return name.startsWith(QLatin1String("Token.Comment"))
        && !name.startsWith(QLatin1String("Token.Comment.Preproc"));
}

bool IsString(const QString &name)
{
    return name.startsWith(QLatin1String("Token.Literal.String"));
}

// Accepts only ASCII letters, so "x1" and "foo_bar" are excluded; the empty word is rejected as
// well.
bool IsLettersOnly(const QString &word)
{
    for (const QChar c : word) {
        if (!(c >= QLatin1Char('a') && c <= QLatin1Char('z')) && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z')))
            return false;
    }
    return !word.isEmpty();
}

// The token the first table holding `word` colours it with ("" for none).
std::string ExpectedToken(const silk::LanguageWords &words, const QString &word)
{
    // The order decides ties: a word in both the Types and Keywords tables expects "type".
    static const std::pair<silk::WordKind, const char *> order[] = {
        { silk::WordKind::Types, "type" },
        { silk::WordKind::Keywords, "keyword" },
        { silk::WordKind::Literals, "number" },
        { silk::WordKind::Builtins, "builtin" },
        { silk::WordKind::Others, "other" },
    };
    for (const auto &[kind, token] : order) {
        // Tables are looked up by the word's first character; IsLettersOnly has already made sure
        // the word is not empty.
        if (words.table(kind).wordsFor(word.at(0)).contains(word))
            return token;
    }
    return "";
}

// One file: its text, pygments' classes and the highlighted page.
class FileComparison
{
public:
    // Members are built in declaration order: pygments_ is built from the full text, and page_
    // from lines_, which is declared before it.
    FileComparison(const Sample &sample, const QString &text)
        : sample_(sample)
        , text_(text)
        , lines_(text.split(QLatin1Char('\n')))
        , pygments_(Pygments(sample, text.size()))
        , page_(sample.language, lines_)
    {
        // Identifiers are compared only for languages scanned with a word table and with no post
        // step; for any other language words_ stays null.
        const silk::CodeHandling handling
            = silk::codeHandling(silk::codeLanguages().value(QString::fromStdString(sample.language)));
        if (handling.scanner == silk::CodeHandling::Words && handling.words >= 0
            && handling.postStep == silk::CodeHandling::NoPostStep)
            words_ = &silk::languageWords(static_cast<silk::WordLanguage>(handling.words));
        // The file offset of each line, adding 1 for the '\n' that split() removed: "ab\ncd" gives
        // 0 and 3.
        int start = 0;
        for (const QString &line : lines_) {
            lineStarts_.push_back(start);
            start += line.size() + 1;
        }
    }

    void run()
    {
        // The page must hold one code line per text line; otherwise the ASSERT returns from run()
        // before any comparison.
        ASSERT_EQ(page_.code.size(), lines_.size()) << sample_.path.toStdString();
        for (int l = 0; l < lines_.size(); ++l)
            compareLine(l);
        std::printf("%s: %d characters and %d identifiers compared, %d differences, all departures:",
            sample_.language.c_str(), text_.size(), identifiers_, differences_);
        for (const auto &[name, count] : departures_)
            std::printf(" %s %d;", name.c_str(), count);
        std::printf("\n");
    }

private:
    // pygments' class at (line, column); JSON's keys, which pygments calls
    // tags, are strings.
    const QString &pyg(int line, int column) const
    {
        // JSON keys, classed by pygments as Token.Name.Tag, are mapped to the double-quoted string
        // class, so they are compared as strings.
        static const QString string = QStringLiteral("Token.Literal.String.Double");
        const QString &cls = pygments_[lineStarts_[line] + column];
        return sample_.language == "json" && cls == QLatin1String("Token.Name.Tag") ? string : cls;
    }
    std::string ours(int line, int column) const { return TokenOf(FormatAt(page_.code[line], column)); }

    // The [start, end) offsets of the run of pygments classes of the same
    // kind (`test`) around `offset`.
    template <typename Test>
    std::pair<int, int> runAround(int offset, Test test) const
    {
        // Both loops extend the run from `offset` as long as the test holds. If the class at
        // `offset` itself fails the test, end stays at `offset`.
        int start = offset;
        while (start > 0 && test(pygments_[start - 1]))
            --start;
        int end = offset;
        while (end < text_.size() && test(pygments_[end]))
            ++end;
        return { start, end };
    }

    bool lineHas(int line, bool (*test)(const QString &)) const
    {
        for (int c = 0; c < lines_[line].size(); ++c) {
            if (test(pyg(line, c)))
                return true;
        }
        return false;
    }

    bool crossesALine(std::pair<int, int> run) const
    {
        return text_.midRef(run.first, run.second - run.first).contains(QLatin1Char('\n'));
    }

    // Whether a string of pygments on the line spans lines.
    bool lineInMultiLineString(int line) const
    {
        for (int c = 0; c < lines_[line].size(); ++c) {
            if (IsString(pyg(line, c)) && crossesALine(runAround(lineStarts_[line] + c, IsString)))
                return true;
        }
        return false;
    }

    // The departure from pygments the rules imply at (line, column), or
    // "" for none.
    std::string departure(int line, int column) const
    {
        const QString &text = lines_[line];
        const QString &cls = pyg(line, column);
        const std::string &language = sample_.language;
        if (cls.startsWith(QLatin1String("Token.Comment.Preproc"))
            || ((language == "c" || language == "cpp")
                && (text.trimmed().startsWith(QLatin1Char('#')) || continuesPreprocessor(line))))
            return "preprocessor line";
        // The HTML comment step colours only comments spanning lines, and the
        // code step of a known language then paints over them.
        if ((language == "xml" || language == "html") && IsComment(cls))
            return "HTML comment";
        // In make, the columns before the line's first ':' are the target. indexOf gives -1 when
        // the line has no ':', so no column qualifies.
        if (language == "make" && text.indexOf(QLatin1Char(':')) > column)
            return "make target up to ':'";
        if (cls.contains(QLatin1String("String.Doc")))
            return "docstring";
        if (cls.contains(QLatin1String("Heredoc")) || lineHasClass(line, "Heredoc"))
            return "heredoc";
        if (cls.contains(QLatin1String("Interpol")) || cls.contains(QLatin1String("Backtick"))
            || inSubstitution(text, column))
            return "interpolation";
        if (lineInMultiLineString(line))
            return lineHasClass(line, "String.Doc") ? "docstring" : "multi-line string";
        if (IsComment(cls) && commentAfterEmptyLine(line, column))
            return "block comment after an empty line";
        // Covers shell columns from the '#' of a "$#" onwards.
        if (language == "sh" && text.leftRef(column + 1).contains(QLatin1String("$#")))
            return "$#";
        if (cls.contains(QLatin1String("String.Affix")) || stringOpenedAfterAWord(line, column))
            return "quote right after a word";
        if ((language == "xml" || language == "html") && cls == QLatin1String("Token.Text"))
            return "quotes in text content";
        return "";
    }

    // A string of pygments opened on the line up to `column` by a quote right
    // after a letter, which the rules pass over.
    bool stringOpenedAfterAWord(int line, int column) const
    {
        const QString &text = lines_[line];
        for (int c = 1; c <= column && c < text.size(); ++c) {
            const QChar q = text.at(c);
            if ((q == QLatin1Char('"') || q == QLatin1Char('\'')) && text.at(c - 1).isLetter()
                && IsString(pyg(line, c))
                && (!IsString(pyg(line, c - 1)) || pyg(line, c - 1).contains(QLatin1String("Affix"))))
                return true;
        }
        return false;
    }

    // Inside a substitution of the line: "${...}", "$(...)" or "$name" (and
    // "${...}" only in JavaScript and QML).
    bool inSubstitution(const QString &text, int column) const
    {
        const std::string &language = sample_.language;
        const bool dollarNames = language == "sh" || language == "cmake" || language == "make";
        if (!dollarNames && language != "js" && language != "qml")
            return false;
        for (int c = 0; c <= column && c < text.size(); ++c) {
            if (text.at(c) != QLatin1Char('$') || c + 1 >= text.size())
                continue;
            const QChar open = text.at(c + 1);
            int end = c + 1;
            if (open == QLatin1Char('{') || (dollarNames && open == QLatin1Char('('))) {
                const QChar close = open == QLatin1Char('{') ? QLatin1Char('}') : QLatin1Char(')');
                int depth = 0;
                for (end = c + 1; end < text.size(); ++end) {
                    if (text.at(end) == open)
                        ++depth;
                    else if (text.at(end) == close && --depth == 0)
                        break;
                }
            } else if (dollarNames) {
                while (end < text.size() && (text.at(end).isLetterOrNumber() || text.at(end) == QLatin1Char('_')))
                    ++end;
            }
            if (column <= end)
                return true;
        }
        return false;
    }

    bool lineHasClass(int line, const char *part) const
    {
        for (int c = 0; c < lines_[line].size(); ++c) {
            if (pyg(line, c).contains(QLatin1String(part)))
                return true;
        }
        return false;
    }

    // A line continues a directive if the line above ends in a backslash and either starts with
    // '#' or itself continues one, checked recursively upwards.
    bool continuesPreprocessor(int line) const
    {
        return line > 0 && lines_[line - 1].endsWith(QLatin1Char('\\'))
            && (lines_[line - 1].trimmed().startsWith(QLatin1Char('#')) || continuesPreprocessor(line - 1));
    }

    // Finds the start of the comment run of pygments that covers the column. It then walks back
    // through the earlier lines that end at or after that start, and reports whether any of them
    // is blank.
    bool commentAfterEmptyLine(int line, int column) const
    {
        const int start = runAround(lineStarts_[line] + column, IsComment).first;
        for (int l = line - 1; l >= 0 && lineStarts_[l] + lines_[l].size() >= start; --l) {
            if (lines_[l].trimmed().isEmpty())
                return true;
        }
        return false;
    }

    // Every difference is counted. Those with a departure are tallied under that reason, and the
    // rest fail the test, with only the first 20 of each file reported in detail.
    void differ(int line, int column, const char *what, const QString &pygments, const std::string &ours)
    {
        ++differences_;
        const std::string reason = departure(line, column);
        if (!reason.empty()) {
            ++departures_[reason];
            return;
        }
        if (++failures_ <= 20) {
            ADD_FAILURE() << sample_.path.toStdString() << ":" << line + 1 << ":" << column + 1 << " "
                          << what << ": pygments " << pygments.toStdString() << ", ours \"" << ours
                          << "\" in: " << lines_[line].toStdString();
        }
    }

    // A comment mismatch is reported on its own and skips the string check for that character. A
    // single-line string of pygments must be our "string", or our "number" on an escape. Our
    // "string" must be some pygments string.
    void compareLine(int line)
    {
        const QString &text = lines_[line];
        for (int c = 0; c < text.size(); ++c) {
            const QString &cls = pyg(line, c);
            const std::string token = ours(line, c);
            if (IsComment(cls) != (token == "comment")) {
                differ(line, c, "comment", cls, token);
                continue;
            }
            const bool pygmentsString = isQuotedString(line, c);
            const bool ourString = token == "string" || (IsString(cls) && token == "number" && isEscape(text, c));
            if ((pygmentsString && !ourString) || (token == "string" && !IsString(cls)))
                differ(line, c, "string", cls, token);
        }
        if (words_)
            compareIdentifiers(line);
    }

    // A single-line string of pygments: quoted, within the line.
    bool isQuotedString(int line, int column) const
    {
        if (!IsString(pyg(line, column)))
            return false;
        const auto [start, end] = runAround(lineStarts_[line] + column, IsString);
        int open = start;
        while (open < end && pygments_[open].contains(QLatin1String("Affix")))
            ++open;
        const QChar quote = open < end ? text_.at(open) : QChar();
        return !crossesALine({ start, end }) && (quote == QLatin1Char('"') || quote == QLatin1Char('\''));
    }

    // True when a backslash lies at `column` or up to 3 characters before it. In "\x41", the '1'
    // is 3 after the backslash and counts.
    static bool isEscape(const QString &text, int column)
    {
        for (int c = std::max(0, column - 3); c <= column; ++c) {
            if (text.at(c) == QLatin1Char('\\'))
                return true;
        }
        return false;
    }

    // Splits the line into runs of equal pygments class. A letters-only run that is no comment or
    // string on either side counts as one identifier, and only its first mismatching character is
    // reported.
    void compareIdentifiers(int line)
    {
        const QString &text = lines_[line];
        int c = 0;
        while (c < text.size()) {
            const QString &cls = pyg(line, c);
            int end = c + 1;
            while (end < text.size() && pyg(line, end) == cls)
                ++end;
            const QString word = text.mid(c, end - c);
            if (IsLettersOnly(word) && !IsComment(cls) && !IsString(cls) && !ourCommentOrString(line, c, end)) {
                ++identifiers_;
                const std::string expected = ExpectedToken(*words_, word);
                for (int k = c; k < end; ++k) {
                    const std::string token = ours(line, k);
                    if (token != expected) {
                        differ(line, k, "identifier", cls + QStringLiteral(" \"%1\" expects \"%2\"").arg(word, QString::fromStdString(expected)), token);
                        break;
                    }
                }
            }
            c = end;
        }
    }

    bool ourCommentOrString(int line, int start, int end) const
    {
        for (int k = start; k < end; ++k) {
            const std::string token = ours(line, k);
            if (token == "comment" || token == "string")
                return true;
        }
        return false;
    }

    // A reference: the comparison must not outlive its sample. The test builds each comparison as
    // a temporary inside the loop over the samples.
    const Sample &sample_;
    const QString text_;
    const QStringList lines_;
    const PygmentsClasses pygments_;
    CodePage page_;
    const silk::LanguageWords *words_ = nullptr;
    std::vector<int> lineStarts_;
    int identifiers_ = 0;
    int differences_ = 0;
    int failures_ = 0;
    std::map<std::string, int> departures_;
};

} // namespace

// At least 10 samples must be listed. One trailing newline is removed before the file is split
// into lines, so that split() does not add an empty last line.
TEST(CodeBlocks, AgreeWithPygmentsOnInstalledSourceFiles)
{
    const std::vector<Sample> samples = Samples();
    ASSERT_GE(samples.size(), 10u);
    for (const Sample &sample : samples) {
        SCOPED_TRACE(sample.language + " " + sample.path.toStdString());
        QFile file(sample.path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        if (text.endsWith(QLatin1Char('\n')))
            text.chop(1);
        FileComparison(sample, text).run();
    }
}
