/*
 * Maps code-frame language names to block states, and block states to what the code step does: a
 * dedicated scanner, or word tables with a line-comment character and a post step. The state table
 * is built once, on first call, from one entry per language. Each entry is registered under its
 * backtick state and the tilde state 300 higher, and under the odd comment state after each when
 * the language has one.
 */
#include "codelanguages.h"

#include "keywordtables.h"

namespace silk {

namespace {

struct StateHandling
{
    int state;
    // When false, the odd state has no entry and codeHandling() gives it the default.
    bool commentState; // the odd state has the same handling
    CodeHandling handling;
};

CodeHandling Words(WordLanguage language, QChar lineComment = QChar(),
    CodeHandling::PostStep post = CodeHandling::NoPostStep)
{
    CodeHandling h;
    h.words = static_cast<int>(language);
    h.lineComment = lineComment;
    h.postStep = post;
    return h;
}

CodeHandling Scanner(CodeHandling::Scanner scanner)
{
    CodeHandling h;
    h.scanner = scanner;
    return h;
}

const QHash<int, CodeHandling> &Handlings()
{
    static const QHash<int, CodeHandling> table = [] {
        const QChar hash('#');
        const StateHandling states[] = {
            { 200, true, Words(WordLanguage::Cpp) },
            { 202, true, Words(WordLanguage::JavaScript) },
            { 204, true, Words(WordLanguage::Cpp) },
            { 206, false, Words(WordLanguage::Shell, hash) },
            { 208, true, Words(WordLanguage::Php) },
            { 210, true, Words(WordLanguage::Qml) },
            { 212, false, Words(WordLanguage::Python, hash) },
            { 214, true, Words(WordLanguage::Rust) },
            { 216, true, Words(WordLanguage::Java) },
            { 218, true, Words(WordLanguage::CSharp) },
            { 220, true, Words(WordLanguage::Go) },
            { 222, true, Words(WordLanguage::V) },
            { 224, false, Words(WordLanguage::Sql) },
            { 226, false, Words(WordLanguage::Json) },
            { 228, false, Scanner(CodeHandling::Xml) },
            { 230, true, Words(WordLanguage::Css, QChar(), CodeHandling::CssStep) },
            { 232, true, Words(WordLanguage::TypeScript) },
            { 234, false, Words(WordLanguage::Yaml, hash, CodeHandling::YamlStep) },
            { 236, false, Scanner(CodeHandling::Ini) },
            { 238, false, Scanner(CodeHandling::TaggerScript) },
            { 240, true, Words(WordLanguage::Vex) },
            { 242, false, Words(WordLanguage::CMake, hash) },
            { 244, false, Words(WordLanguage::Make, hash, CodeHandling::MakeStep) },
        };
        QHash<int, CodeHandling> byState;
        for (const StateHandling &s : states) {
            // Example: CSS at 230 gives 230, 231, 530 and 531; YAML at 234, with no comment state,
            // gives 234 and 534.
            for (int tilde : { 0, 300 }) {
                byState.insert(s.state + tilde, s.handling);
                if (s.commentState)
                    byState.insert(s.state + tilde + 1, s.handling);
            }
        }
        return byState;
    }();
    return table;
}

} // namespace

const QHash<QString, int> &codeLanguages()
{
    // Aliases share a state (cpp, cxx and c++; html and xml); "c" has its own state 204 with the
    // C++ tables, which words() in the scanner tests for.
    static const QHash<QString, int> languages = {
        { "bash", 206 }, { "c", 204 }, { "cpp", 200 }, { "cxx", 200 }, { "c++", 200 },
        { "c#", 218 }, { "cmake", 242 }, { "csharp", 218 }, { "css", 230 }, { "go", 220 },
        { "html", 228 }, { "ini", 236 }, { "java", 216 }, { "javascript", 202 }, { "js", 202 },
        { "json", 226 }, { "make", 244 }, { "php", 208 }, { "py", 212 }, { "python", 212 },
        { "qml", 210 }, { "rust", 214 }, { "sh", 206 }, { "sql", 224 },
        { "taggerscript", 238 }, { "ts", 232 }, { "typescript", 232 }, { "v", 222 },
        { "vex", 240 }, { "xml", 228 }, { "yml", 234 }, { "yaml", 234 },
    };
    return languages;
}

CodeHandling codeHandling(int state)
{
    // A state with no entry gets a default CodeHandling: the Words scanner, no word tables and
    // C-style comments.
    return Handlings().value(state);
}

} // namespace silk
