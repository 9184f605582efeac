#pragma once

#include <QChar>
#include <QString>

#include <nlohmann/json.hpp>

// Text helpers shared across subsystems. No shared state: any thread.
class MString
{
public:
    // U+4E00 to U+9FA5, both included.
    static bool isChineseChar(QChar c);
    // Non-empty and every character a Chinese character or an ASCII letter or digit.
    static bool isChineseOrAlnum(const QString &text);
    // Parses the UTF-8 form of the text into `out`. On a parse error logs a
    // warning, leaves `out` unchanged and returns false.
    static bool parseJson(const QString &text, nlohmann::json &out);
    // Trims white space at both ends in place, stopping at U+3000 (IDEOGRAPHIC
    // SPACE), which stays. A text of white space other than U+3000 only is left
    // as it is.
    static void trimKeepIdeographicSpace(QString &text);
};
