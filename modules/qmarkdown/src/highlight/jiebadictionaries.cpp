/*
 * Validates the segmenter's five dictionary files and returns the first problem as a message
 * naming the file and, for a bad line, its number. FileLines reads a whole file into memory once,
 * flags unreadable, empty or unterminated files, and then hands out lines one at a time while
 * counting them, so every checker can report a line through lineError. Each checker pairs a
 * FileLines with field splitting by limonp and number parsing by from_chars.
 * CheckJiebaDictionaries evaluates all five checks in a fixed order and returns the first
 * non-empty result.
 */
#include "jiebadictionaries.h"

#include <QDir>

#include <cppjieba/Unicode.hpp>
#include <limonp/StringUtil.hpp>

#include <charconv>
#include <fstream>
#include <iterator>
#include <vector>

namespace silk {

namespace {

// A file's lines as std::getline yields them, which is how the segmenter
// reads them; a '\r' before the line break is dropped.
class FileLines
{
public:
    // Reads the whole file; `error` tells why it cannot be used.
    FileLines(const std::string &path, const char *name)
        : name_(name)
    {
        std::ifstream file(path, std::ios::binary);
        if (!file.is_open()) {
            error_ = QStringLiteral("cannot open %1").arg(name_);
            return;
        }
        content_.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (file.bad())
            error_ = QStringLiteral("cannot read %1").arg(name_);
        else if (content_.empty())
            error_ = QStringLiteral("%1 is empty").arg(name_);
        else if (content_.back() != '\n')
            error_ = QStringLiteral("%1 ends inside a line").arg(name_);
    }

    const QString &error() const { return error_; }

    // The next line and its number (from 1); false after the last one.
    bool next(std::string &line)
    {
        if (position_ >= content_.size())
            return false;
        // This find always succeeds: callers read lines only while error() is empty, and that
        // requires content_ to end with '\n', so end is never npos.
        const size_t end = content_.find('\n', position_);
        line.assign(content_, position_, end - position_);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        position_ = end + 1;
        ++number_;
        return true;
    }

    // "<file> line <n>: <what>", for the line last returned.
    QString lineError(const char *what) const
    {
        return QStringLiteral("%1 line %2: %3").arg(name_).arg(number_).arg(QLatin1String(what));
    }

private:
    const char *name_;
    QString error_;
    std::string content_;
    size_t position_ = 0;
    int number_ = 0;
};

// A number written as the C locale writes it (the process's locale may use
// another decimal separator).
bool ReadNumber(const std::string &text, double *value)
{
    const char *end = text.data() + text.size();
    // from_chars ignores the locale and must consume the whole field: "1e3" reads as 1000, while
    // "1.5x", "+1", " 1" and an empty field all fail.
    const auto [stop, error] = std::from_chars(text.data(), end, *value);
    return error == std::errc() && stop == end;
}

bool AreNumbers(const std::vector<std::string> &fields)
{
    double value;
    for (const std::string &field : fields) {
        if (!ReadNumber(field, &value))
            return false;
    }
    return true;
}

QString CheckDictionary(const std::string &path)
{
    FileLines lines(path, "jieba.dict.utf8");
    std::string line;
    std::vector<std::string> fields;
    double frequency;
    // Testing the error first means a file that failed to load returns that error instead of being
    // read.
    while (lines.error().isEmpty() && lines.next(line)) {
        limonp::Split(line, fields, " ");
        if (fields.size() != 3)
            return lines.lineError("not three fields");
        // Written as !(frequency > 0) so that a "nan" field, which compares false with everything,
        // is rejected too.
        if (!ReadNumber(fields[1], &frequency) || !(frequency > 0))
            return lines.lineError("frequency is not a positive number");
    }
    return lines.error();
}

// The model's next line that is not blank or a comment, trimmed, as the
// segmenter reads it.
bool NextModelLine(FileLines &lines, std::string &line)
{
    // Trimming comes before the '#' test, so an indented comment line is skipped as well, and
    // skipped lines still advance the count that lineError reports.
    while (lines.next(line)) {
        limonp::Trim(line);
        if (!line.empty() && line[0] != '#')
            return true;
    }
    return false;
}

bool IsEmissionLine(const std::string &line)
{
    std::vector<std::string> pairs;
    std::vector<std::string> parts;
    cppjieba::Unicode character;
    double probability;
    limonp::Split(line, pairs, ",");
    for (const std::string &pair : pairs) {
        limonp::Split(pair, parts, ":");
        // Each pair must be exactly one UTF-8 character, a colon and a number; two characters
        // before the colon, or a second colon, reject the line.
        if (parts.size() != 2 || !cppjieba::DecodeUTF8RunesInString(parts[0], character)
            || character.size() != 1 || !ReadNumber(parts[1], &probability))
            return false;
    }
    // A line that splits into no pairs is rejected as well.
    return !pairs.empty();
}

QString CheckHmmModel(const std::string &path)
{
    FileLines lines(path, "hmm_model.utf8");
    if (!lines.error().isEmpty())
        return lines.error();
    std::string line;
    std::vector<std::string> fields;
    for (int i = 0; i < 5; ++i) { // the start line, then four transition lines
        if (!NextModelLine(lines, line))
            return QStringLiteral("hmm_model.utf8 ends before its emission lines");
        limonp::Split(line, fields, " ");
        if (fields.size() != 4 || !AreNumbers(fields))
            return lines.lineError("not four numbers");
    }
    for (int i = 0; i < 4; ++i) {
        if (!NextModelLine(lines, line))
            return QStringLiteral("hmm_model.utf8 ends before its fourth emission line");
        if (!IsEmissionLine(line))
            return lines.lineError("not character:number pairs");
    }
    return QString();
}

QString CheckIdf(const std::string &path)
{
    FileLines lines(path, "idf.utf8");
    std::string line;
    std::vector<std::string> fields;
    double sum = 0;
    double idf;
    while (lines.error().isEmpty() && lines.next(line)) {
        limonp::Split(line, fields, " ");
        if (fields.size() != 2 || !ReadNumber(fields[1], &idf))
            return lines.lineError("not a word and a number");
        sum += idf;
    }
    if (!lines.error().isEmpty())
        return lines.error();
    // A file whose numbers are all 0, or cancel out to 0, fails here even though every line is
    // well formed.
    return sum > 0 ? QString() : QStringLiteral("idf.utf8: the numbers do not sum above 0");
}

QString CheckWholeFile(const std::string &path, const char *name)
{
    return FileLines(path, name).error();
}

QString CheckUserDictionary(const std::string &path)
{
    // Tested before the file is opened, so this message wins over a missing or broken user
    // dictionary.
    if (path.find_first_of("|;") != std::string::npos)
        return QStringLiteral("the directory's path holds '|' or ';'");
    return CheckWholeFile(path, "user.dict.utf8");
}

} // namespace

JiebaDictionaryPaths JiebaDictionaryPathsIn(const QString &directory)
{
    const QDir dir(directory);
    // cleanPath removes "." and ".." segments and doubled separators, and toStdString encodes the
    // result as UTF-8.
    const auto path = [&dir](const char *name) {
        return QDir::cleanPath(dir.absoluteFilePath(QLatin1String(name))).toStdString();
    };
    return { path("dict/jieba.dict.utf8"), path("dict/hmm_model.utf8"), path("dict/user.dict.utf8"),
        path("dict/idf.utf8"), path("dict/stop_words.utf8") };
}

QString CheckJiebaDictionaries(const JiebaDictionaryPaths &paths)
{
    // The initializer list is built before the loop starts, so every file is read even when an
    // earlier one has already failed; only the first failure in this order is returned.
    for (const QString &error : { CheckDictionary(paths.dictionary), CheckHmmModel(paths.hmmModel),
             CheckUserDictionary(paths.userDictionary), CheckIdf(paths.idf),
             CheckWholeFile(paths.stopWords, "stop_words.utf8") }) {
        if (!error.isEmpty())
            return error;
    }
    return QString();
}

} // namespace silk
