// The typesetter end to end: the font's MATH table, the layout relations TeX
// promises (fractions stack, scripts rise, roots get a rule, delimiters
// grow) and the pixels drawn.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QRawFont>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

#include "mathfont.h"
#include "mathpainter.h"
#include "mathtable.h"
#include "mathtypesetter.h"

namespace {

using namespace silk::mmath;

// The one size used for every formula in the fixture. Spacing expectations scale with it, e.g. a
// medium space of 4/18 em is 8.89 px at 40.
constexpr float kSize = 40;

class MathTypesetterTest : public testing::Test
{
protected:
    // The typesetter is initialised again before each fixture test, because the init tests in this
    // file re-init it from other directories and reset it.
    void SetUp() override { ASSERT_TRUE(MathTypesetter::Init(QString())); }

    // A failed parse is recorded as a test failure, but the render is still returned. Callers that
    // use it without ASSERT_TRUE rely on the source being valid.
    static std::unique_ptr<MathRender> typeset(const char *source)
    {
        auto result = MathTypesetter::Parse(QString::fromUtf8(source), kSize);
        EXPECT_TRUE(result.ok()) << source << ": " << result.error.toStdString();
        return std::move(result.render);
    }

    // Every leaf with its baseline origin, in the order drawn.
    struct Leaf
    {
        Box box;
        QPointF origin;
        QRectF rect() const
        {
            // A rule has no glyph ink, so its rectangle runs from height above to depth below the
            // baseline. A glyph's ink rectangle is already relative to its origin and is only
            // moved to it.
            return box.kind == Box::Rule
                ? QRectF(origin.x(), origin.y() - box.height, box.width, box.total())
                : box.ink.translated(origin);
        }
    };
    static std::vector<Leaf> leaves(const MathRender &r)
    {
        std::vector<Leaf> out;
        // ForEachLeaf passes every leaf with its absolute baseline origin. The tests that index
        // leaves by position rely on this drawing order.
        ForEachLeaf(r.box(), QPointF(0, 0), [&](const Box &b, QPointF at) {
            out.push_back({ b, at });
        });
        return out;
    }

    // Draws the formula on a transparent image with a margin around it.
    static QImage draw(MathRender &r, int margin)
    {
        // The margin on each side gives ink that leaves the reported size somewhere to land, so it
        // can be counted.
        QImage image(
            r.width() + 2 * margin, r.height() + 2 * margin, QImage::Format_ARGB32_Premultiplied);
        // A transparent fill means any pixel with non-zero alpha is ink.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        r.draw(painter, margin, margin);
        return image;
    }
};

TEST(MathTable, ReadsTheInstalledFontsConstantsAndVariants)
{
    // An empty path loads the installed math font.
    auto data = MathFontData::Load(QString());
    ASSERT_TRUE(data);
    const MathTable &t = data->table();
    ASSERT_TRUE(t.isValid());
    // These are the installed font's MATH constants in font units. A different font would change
    // them.
    EXPECT_EQ(t.constant(MathTable::ScriptPercentScaleDown), 70);
    EXPECT_EQ(t.constant(MathTable::ScriptScriptPercentScaleDown), 50);
    EXPECT_EQ(t.constant(MathTable::AxisHeight), 250);
    EXPECT_EQ(t.constant(MathTable::FractionRuleThickness), 40);
    EXPECT_EQ(t.constant(MathTable::RadicalDegreeBottomRaisePercent), 60);

    MathFont font(data);
    // The vertical construction of "(" lists its prebuilt size variants and the parts used to
    // assemble taller forms.
    const MathTable::Construction *paren = t.vertical(font.mathGlyph('(').glyph);
    ASSERT_NE(paren, nullptr);
    EXPECT_GE(paren->variants.size(), 3);
    EXPECT_GE(paren->parts.size(), 3);
    // Each variant must be strictly taller than the one before, so a search for the first one
    // large enough finds the smallest that fits.
    for (int i = 1; i < paren->variants.size(); ++i)
        EXPECT_GT(paren->variants[i].advance, paren->variants[i - 1].advance);

    // Script-size forms of the prime and of letters.
    int withForms = 0;
    // These are the prime U+2032, mathematical italic x U+1D465, the digit 2 and mathematical
    // italic alpha U+1D6FC. A script form counts when scriptForm at level 1 returns a different
    // glyph.
    for (char32_t cp : { char32_t(0x2032), char32_t(0x1D465), char32_t('2'), char32_t(0x1D6FC) }) {
        const quint32 g = font.mathGlyph(cp).glyph;
        withForms += t.scriptForm(g, 1) != g;
    }
    EXPECT_EQ(withForms, 4);
    // A glyph id with no script form comes back unchanged.
    EXPECT_EQ(t.scriptForm(60000, 1), 60000u);
}

TEST(MathTable, DamagedTablesAreRefusedWithoutReadingPastTheEnd)
{
    auto data = MathFontData::Load(QString());
    ASSERT_TRUE(data);
    // The raw MATH table bytes are read through QRawFont at an arbitrary pixel size.
    const QByteArray good = QRawFont(data->bytes(), 12).fontTable("MATH");
    ASSERT_GT(good.size(), 1000);
    MathTable table;
    EXPECT_FALSE(table.Parse(QByteArray()));
    // Four bytes are too short to be a table and must be refused.
    EXPECT_FALSE(table.Parse(QByteArray("\0\1\0\0", 4)));
    // Every truncation either parses or fails cleanly (the sanitizer build
    // catches a read past the end).
    for (int size = 0; size < good.size(); size += 61) {
        MathTable t;
        if (!t.Parse(good.left(size))) {
            EXPECT_FALSE(t.isValid());
        }
    }
    const QByteArray gsub = QRawFont(data->bytes(), 12).fontTable("GSUB");
    ASSERT_GT(gsub.size(), 1000);
    // GSUB truncations are fed in with the result ignored. Only reading past the end would fail
    // here.
    for (int size = 0; size < gsub.size(); size += 53)
        table.ParseScriptForms(gsub.left(size));
    QByteArray flipped = good;
    // Every seventh byte from offset 10 is inverted, which corrupts offsets and counts. Again only
    // the absence of a bad read matters.
    for (int i = 10; i < flipped.size(); i += 7)
        flipped[i] = char(~flipped[i]);
    table.Parse(flipped);
    // The same object, after failures and corrupt input, must still parse the intact table.
    EXPECT_TRUE(table.Parse(good));
}

TEST(MathTypesetterInit, LoadsAMathFontFromTheDirectoryOrFallsBackToTheInstalledOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The installed font's path is the value expected when the directory offers no usable font.
    const QString installed = MathFontData::Load(QString())->path();
    // A file that is not a font is skipped.
    QFile junk(dir.filePath("broken.otf"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a font");
    junk.close();
    // Init still succeeds when the directory holds only a file that is not a font, and it falls
    // back to the installed font.
    ASSERT_TRUE(MathTypesetter::Init(dir.path()));
    EXPECT_EQ(MathTypesetter::FontPath(), installed);

    // Once a real font file is in the directory, Init prefers it over the installed one.
    ASSERT_TRUE(QFile::copy(installed, dir.filePath("latinmodern-math.otf")));
    ASSERT_TRUE(MathTypesetter::Init(dir.path()));
    EXPECT_EQ(MathTypesetter::FontPath(), dir.filePath("latinmodern-math.otf"));
}

TEST(MathTypesetterInit, ParseBeforeInitFailsWithAReason)
{
    // This leaves the typesetter uninitialised. The fixture's SetUp initialises it again for the
    // tests that follow.
    MathTypesetter::ResetForTesting();
    auto result = MathTypesetter::Parse(QStringLiteral("x"), kSize);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.error.isEmpty());
}

TEST_F(MathTypesetterTest, StructuralErrorsFailAndSayWhere)
{
    for (const char *source : { "\\frac{a}{b", "x}", "\\right)", "\\left(x" }) {
        auto result = MathTypesetter::Parse(QString::fromUtf8(source), kSize);
        EXPECT_FALSE(result.ok()) << source;
        EXPECT_FALSE(result.error.isEmpty()) << source;
    }
    // A size of zero or below is refused even for a valid source.
    EXPECT_FALSE(MathTypesetter::Parse(QStringLiteral("x"), 0).ok());
    EXPECT_FALSE(MathTypesetter::Parse(QStringLiteral("x"), -3).ok());
}

TEST_F(MathTypesetterTest, FractionIsTallerThanItsParts)
{
    auto a = typeset("a");
    auto frac = typeset("\\frac{a}{b}");
    // A fraction stacks two lines, so it must be more than 1.8 times the height of one letter.
    EXPECT_GT(frac->height(), 1.8 * a->height());
    // The bar sits on the math axis, above the baseline.
    bool bar = false;
    for (const Leaf &l : leaves(*frac)) {
        if (l.box.kind == Box::Rule) {
            bar = true;
            // Qt's y axis points down, so a negative y means above the baseline.
            EXPECT_LT(l.origin.y(), 0);
        }
    }
    EXPECT_TRUE(bar);
}

TEST_F(MathTypesetterTest, SuperscriptIsWiderSmallerAndRaised)
{
    auto x = typeset("x");
    auto x2 = typeset("x^2");
    EXPECT_GT(x2->width(), x->width());
    const auto ls = leaves(*x2);
    // Exactly two leaves are expected: the base x and the script 2.
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_LT(ls[1].box.size, ls[0].box.size);
    // -0.25 × 40 = -10 px, so the script's baseline must sit at least 10 px above the base's.
    EXPECT_LT(ls[1].origin.y(), -0.25 * kSize); // baseline raised by a quarter em or more
    EXPECT_GT(ls[1].origin.x(), ls[0].origin.x());

    auto xi = typeset("x_i");
    // A positive y is below the baseline.
    EXPECT_GT(leaves(*xi)[1].origin.y(), 0); // subscript lowered
}

// A prime after a subscript is the base's superscript: it stands over the
// subscript, not after it at the subscript's level.
TEST_F(MathTypesetterTest, APrimeBesideASubscriptStandsOverIt)
{
    for (const char *source : { "x_1'", "x_1''", "x_{12}'" }) {
        auto render = typeset(source);
        ASSERT_TRUE(render);
        const auto ls = leaves(*render);
        // After the base: the subscript's glyphs lowered, the prime raised.
        QRectF sub;
        std::vector<Leaf> raised;
        // Index 0 is the base. Leaves below the baseline make up the subscript, and everything
        // else is collected as raised.
        for (size_t i = 1; i < ls.size(); ++i) {
            if (ls[i].origin.y() > 0)
                sub = sub.isNull() ? ls[i].rect() : sub.united(ls[i].rect());
            else
                raised.push_back(ls[i]);
        }
        ASSERT_FALSE(sub.isNull()) << source;
        // Exactly one raised leaf is required even for x_1'', so two primes must be drawn as a
        // single glyph.
        ASSERT_EQ(raised.size(), 1u) << source;
        const Leaf &prime = raised.front();
        EXPECT_LT(prime.origin.y(), 0) << source;
        EXPECT_LT(prime.box.size, kSize) << source; // at script size
        // The prime must start before the subscript's right edge, i.e. over it rather than after
        // it.
        EXPECT_LT(prime.origin.x(), sub.right()) << source; // over the subscript, not after it
        // The prime's ink must lie wholly above the subscript's ink.
        EXPECT_LT(prime.rect().bottom(), sub.top()) << source;
    }
    // A superscript after the primes joins them.
    auto joined = typeset("x_1'^2");
    ASSERT_TRUE(joined);
    // Four leaves are expected: x, 1, the prime and 2. The 2 joins the prime as one superscript
    // instead of being rejected as a second one.
    EXPECT_EQ(leaves(*joined).size(), 4u);
}

// The README's promise: 64 levels of nesting typeset, of every kind of
// nesting, the 65th is refused. Typesetting runs on worker threads, so it is
// done here on a thread with an eighth of a worker thread's usual stack.
TEST_F(MathTypesetterTest, SixtyFourLevelsTypesetOnASmallStackAndTheNextIsRefused)
{
    const struct
    {
        const char *open;
        const char *close;
    } kinds[] = { { "{", "}" }, { "\\sqrt{", "}" }, { "\\sqrt ", "" }, { "x^{", "}" },
        { "\\frac{1}{", "}" }, { "\\left(", "\\right)" }, { "\\begin{pmatrix}", "\\end{pmatrix}" },
        { "\\overline{", "}" }, { "\\not ", "" }, { "\\text{$", "$}" } };
    for (const auto &kind : kinds) {
        for (const int levels : { 64, 65 }) {
            // Example: for the root kind at 64 levels, "\\sqrt{" repeats 64 times, then x, then 64
            // closing braces.
            const QString source = QString::fromLatin1(kind.open).repeated(levels) + "x"
                + QString::fromLatin1(kind.close).repeated(levels);
            // The worker writes ok and error, and they are read only after wait() returns, so the
            // reads come after the thread has finished.
            bool ok = false;
            QString error;
            std::unique_ptr<QThread> worker(QThread::create([&] {
                auto result = MathTypesetter::Parse(source, kSize);
                ok = result.ok();
                error = result.error;
                // Drawing walks the same deep tree, so it is also run on the small stack.
                if (ok) {
                    QImage image(result.render->width() + 1, result.render->height() + 1,
                        QImage::Format_ARGB32_Premultiplied);
                    QPainter painter(&image);
                    result.render->draw(painter, 0, 0);
                }
            }));
            // setStackSize must be called before start() to take effect.
            worker->setStackSize(1024 * 1024);
            worker->start();
            // A two-minute limit turns a hang into a failed assertion instead of a stalled run.
            ASSERT_TRUE(worker->wait(120000));
            EXPECT_EQ(ok, levels == 64) << kind.open << " x" << levels << ": " << error.toStdString();
            if (levels == 65) {
                // The 65th level must be refused with an error that names the depth.
                EXPECT_TRUE(error.contains("nested too deeply")) << kind.open << ": " << error.toStdString();
            }
        }
    }
}

TEST_F(MathTypesetterTest, RootHasARuleAboveItsBody)
{
    auto root = typeset("\\sqrt{x}");
    const auto ls = leaves(*root);
    // The pointers point into ls, so they stay valid only while ls is in scope.
    const Leaf *rule = nullptr, *body = nullptr;
    for (const Leaf &l : ls) {
        if (l.box.kind == Box::Rule)
            rule = &l;
        else if (l.box.size == kSize && !body && &l != &ls.front())
            body = &l;
    }
    ASSERT_TRUE(rule);
    ASSERT_TRUE(body);
    // The rule must lie above the body and cover its width to within 1 px on each side.
    EXPECT_LT(rule->rect().bottom(), body->rect().top());
    EXPECT_LE(rule->rect().left(), body->rect().left() + 1);
    EXPECT_GE(rule->rect().right(), body->rect().right() - 1);
}

TEST_F(MathTypesetterTest, DelimitersGrowWithTheirContent)
{
    auto small = typeset("(a)");
    auto big = typeset("\\left(\\frac{a}{b}\\right)");
    // The first leaf drawn is the left parenthesis.
    const QRectF smallParen = leaves(*small).front().rect();
    const QRectF bigParen = leaves(*big).front().rect();
    EXPECT_GT(bigParen.height(), 1.5 * smallParen.height());
    EXPECT_GT(big->height(), small->height());
    // Very tall content gets an assembly of parts, still spanning it.
    auto tall = typeset("\\left(\\begin{matrix}1\\\\2\\\\3\\\\4\\\\5\\\\6\\end{matrix}\\right)");
    QRectF parens;
    for (const Leaf &l : leaves(*tall)) {
        // Leaves within 1 px of the left edge are treated as the left delimiter, whether it is one
        // glyph or several assembled parts.
        if (l.origin.x() < 1)
            parens = parens.isNull() ? l.rect() : parens.united(l.rect());
    }
    // total() is height plus depth, so the delimiter must span at least 90% of the full box.
    EXPECT_GT(parens.height(), 0.9 * tall->box().total());
}

TEST_F(MathTypesetterTest, MatrixGrowsWithItsRows)
{
    auto one = typeset("\\begin{matrix} a & b \\end{matrix}");
    auto two = typeset("\\begin{matrix} a & b \\\\ c & d \\end{matrix}");
    // A second row must add more than half again to the height while leaving the width within 10%.
    EXPECT_GT(two->height(), 1.5 * one->height());
    EXPECT_NEAR(two->width(), one->width(), 0.1 * one->width());
}

// The first vertical list of the tree, depth first, whose boxes are `rows`
// horizontal lists: an array's rows (a fraction has its rule among them, a
// delimiter built of parts its glyphs).
const Box *RowList(const Box &box, size_t rows)
{
    // A vertical list qualifies only when its children are all horizontal lists or kerns and their
    // count equals rows. Otherwise the search descends into the children in order.
    if (box.kind == Box::VList) {
        size_t lines = 0;
        bool onlyLines = true;
        for (const Box &child : box.children) {
            lines += child.kind == Box::HList;
            onlyLines = onlyLines && (child.kind == Box::HList || child.kind == Box::Kern);
        }
        if (onlyLines && lines == rows)
            return &box;
    }
    for (const Box &child : box.children) {
        if (const Box *found = RowList(child, rows))
            return found;
    }
    return nullptr;
}

// The ink of each row of a vertical list, relative to the list's baseline.
std::vector<QRectF> RowInks(const Box &list)
{
    std::vector<QRectF> rows;
    // top starts at the list's top edge, -height relative to the baseline. In a vertical list, a
    // kern's width is the vertical space it adds.
    qreal top = -list.height;
    for (const Box &row : list.children) {
        if (row.kind == Box::Kern) {
            top += row.width;
            continue;
        }
        // Each row's ink is moved right by the row's shift and down so that its baseline lands at
        // top plus the row's height.
        rows.push_back(InkBounds(row).translated(row.shift, top + row.height));
        top += row.total();
    }
    return rows;
}

// Rows are spaced by their real height and depth: tall cells (fractions,
// roots, both) push the next row down, and as in TeX at least a tenth of
// an em (\lineskip) stays between their ink and the next row's.
TEST_F(MathTypesetterTest, MatrixRowsHoldingFractionsAndRootsDoNotOverlap)
{
    for (const char *environment : { "bmatrix", "pmatrix", "matrix" }) {
        for (const char *rows : { "\\frac{a}{b} & x \\\\ \\frac{c}{d} & y",
                 "\\sqrt{x} & 1 \\\\ \\sqrt{y} & 2",
                 "\\sqrt{\\frac{a}{b}} & \\frac{1}{2} \\\\ \\frac{\\sqrt{c}}{d} & \\sqrt{\\frac{e}{f}}",
                 "x^{\\frac{1}{2}} \\\\ \\frac{p}{q}_{\\sqrt{2}} \\\\ y" }) {
            const std::string source = std::string("\\begin{") + environment + "}" + rows + "\\end{" + environment + "}";
            auto render = typeset(source.c_str());
            ASSERT_TRUE(render);
            // The row count is the number of "\\\\" separators plus one, e.g. 2 for the first
            // three sources and 3 for the last.
            const size_t rowCount = QString::fromLatin1(rows).count(QLatin1String("\\\\")) + 1;
            const Box *table = RowList(render->box(), rowCount);
            ASSERT_TRUE(table) << source;
            const std::vector<QRectF> inks = RowInks(*table);
            ASSERT_EQ(inks.size(), rowCount) << source;
            for (size_t r = 0; r + 1 < inks.size(); ++r)
                EXPECT_GE(inks[r + 1].top() - inks[r].bottom(), 0.1 * kSize - 0.5) << source << " row " << r;
        }
    }
}

TEST_F(MathTypesetterTest, ArrayDrawsTheRulesItsSpecAsksFor)
{
    auto ruled = typeset("\\begin{array}{|c|c|} \\hline a & b \\\\ \\hline c & d \\\\ \\hline "
                         "\\end{array}");
    int vertical = 0, horizontal = 0;
    for (const Leaf &l : leaves(*ruled)) {
        if (l.box.kind == Box::Rule)
            ++(l.box.width > l.box.total() ? horizontal : vertical);
    }
    // Each of the three \hline commands draws one horizontal rule.
    EXPECT_EQ(horizontal, 3);
    EXPECT_EQ(vertical, 2 * 3); // three boundaries in each of two rows
    auto plain = typeset("\\begin{array}{cc} a & b \\\\ c & d \\end{array}");
    for (const Leaf &l : leaves(*plain))
        EXPECT_NE(l.box.kind, Box::Rule);
}

TEST_F(MathTypesetterTest, MiddleDelimiterGrowsWithItsLeftAndRight)
{
    auto natural = typeset("a | b");
    // Leaf 1 is the bar between a and b at its natural size.
    const qreal naturalBar = leaves(*natural)[1].rect().height();
    auto middle = typeset("\\left( \\frac{a}{b} \\middle| c \\right)");
    // Between the parentheses, the tallest glyph is the grown bar.
    const auto ls = leaves(*middle);
    qreal tallest = 0;
    // The first and last leaves are the parentheses, so they are skipped.
    for (size_t i = 1; i + 1 < ls.size(); ++i) {
        if (ls[i].box.kind == Box::Glyph)
            tallest = std::max(tallest, ls[i].rect().height());
    }
    EXPECT_GT(tallest, 1.3 * naturalBar);
}

TEST_F(MathTypesetterTest, NestedMiddleDelimitersDoNotMultiplyTheWork)
{
    QString source;
    // Thirty levels each hold a \middle. The typesetter must not lay each level out twice per
    // \middle.
    for (int i = 0; i < 30; ++i)
        source += QStringLiteral("\\left( a \\middle| ");
    for (int i = 0; i < 30; ++i)
        source += QStringLiteral(" b \\right)");
    // Doubling at every level would not finish; this returns at once.
    auto result = MathTypesetter::Parse(source, kSize);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_GT(result.render->width(), 0);
}

TEST_F(MathTypesetterTest, StretchedBracesAndArrowsSpanTheirContent)
{
    auto body = typeset("a+b+c+d");
    auto braced = typeset("\\overbrace{a+b+c+d}");
    EXPECT_GT(braced->height(), body->height());
    QRectF brace; // everything above the body's top
    for (const Leaf &l : leaves(*braced)) {
        // Leaves ending above -body->baseline(), with 1 px of slack, are taken as the brace.
        if (l.rect().bottom() < -body->baseline() + 1)
            brace = brace.isNull() ? l.rect() : brace.united(l.rect());
    }
    EXPECT_GT(brace.width(), 0.9 * body->box().width);

    auto shortArrow = typeset("\\xrightarrow{f}");
    auto longArrow = typeset("\\xrightarrow{\\text{a much longer label}}");
    // A longer label must stretch the arrow to more than three times the short one's width.
    EXPECT_GT(longArrow->width(), 3 * shortArrow->width());
    auto over = typeset("\\overrightarrow{ABCDEFGH}");
    auto plain = typeset("ABCDEFGH");
    // The arrow over the letters adds no width beyond 1 px.
    EXPECT_NEAR(over->box().width, plain->box().width, 1);
}

TEST_F(MathTypesetterTest, PhantomTakesRoomWithoutInkAndBoxedDrawsAFrame)
{
    auto ab = typeset("ab");
    auto spaced = typeset("a\\phantom{xyz}b");
    // \phantom{xyz} widens the formula by more than kSize, yet only the leaves for a and b are
    // drawn.
    EXPECT_GT(spaced->box().width, ab->box().width + kSize);
    EXPECT_EQ(leaves(*spaced).size(), 2u);
    auto tall = typeset("a\\vphantom{\\frac{1}{2}}");
    // \vphantom adds a fraction's height without any width or ink.
    EXPECT_GT(tall->height(), 1.5 * typeset("a")->height());

    auto boxed = typeset("\\boxed{x}");
    int rules = 0;
    for (const Leaf &l : leaves(*boxed))
        rules += l.box.kind == Box::Rule;
    // The frame is four rules, one for each side.
    EXPECT_EQ(rules, 4);
}

TEST_F(MathTypesetterTest, TextKeepsItsWordsAndTypesetsItsDollarParts)
{
    auto text = typeset("\\text{if $x^2$ holds}");
    const auto ls = leaves(*text);
    // The glyph for mathematical italic x U+1D465 identifies the x set as math rather than as
    // text.
    const GlyphRef x = MathFont(MathFontData::Load(QString())).mathGlyph(0x1D465);
    int small = 0, italic = 0;
    for (const Leaf &l : ls) {
        small += l.box.size < kSize;
        italic += l.box.glyph == x;
    }
    EXPECT_EQ(small, 1); // the exponent
    EXPECT_EQ(italic, 1); // x in math italic
    // 2 leaves for "if", 1 for x, 1 for 2 and 5 for "holds" make 9. The spaces in the text add no
    // leaves.
    EXPECT_EQ(ls.size(), 2u + 1u + 1u + 5u); // "if", x, 2, "holds"
}

TEST_F(MathTypesetterTest, BigOperatorTakesLimitsAboveAndBelowInDisplayStyle)
{
    auto sum = typeset("\\sum_{i=1}^{n} i");
    const auto ls = leaves(*sum);
    // Leaves in order: n (above), the sign, i = 1 (below), then the body.
    const QRectF upper = ls[0].rect(), sign = ls[1].rect(), lower = ls[2].rect();
    EXPECT_LT(upper.bottom(), sign.top());
    EXPECT_GT(lower.top(), sign.bottom());
    // 0xFF000000 is opaque black. Text style sets the limits as scripts beside the sign, so the
    // result is lower than in display style.
    auto inline_ = MathTypesetter::Parse(
        QStringLiteral("\\sum_{i=1}^{n} i"), kSize, 0xFF000000, MathStyle::Text);
    ASSERT_TRUE(inline_.ok());
    EXPECT_LT(inline_.render->height(), sum->height());
    EXPECT_GT(inline_.render->box().width, 0);
}

TEST_F(MathTypesetterTest, BinaryOperatorsAndRelationsAreSpacedAsInTeX)
{
    auto tight = typeset("ab");
    auto plus = typeset("a+b");
    auto equals = typeset("a=b");
    auto unary = typeset("-b");
    const auto gaps = [](const MathRender &r) {
        const auto ls = leaves(r);
        // The gap is where the second leaf starts minus where the first leaf ends.
        return ls[1].origin.x() - (ls[0].origin.x() + ls[0].box.width);
    };
    EXPECT_NEAR(gaps(*tight), 0, 0.01);
    // 4 × 40 / 18 ≈ 8.89 px for the binary plus, and 5 × 40 / 18 ≈ 11.11 px for the relation.
    EXPECT_NEAR(gaps(*plus), 4 * kSize / 18, 0.01); // medium space
    EXPECT_NEAR(gaps(*equals), 5 * kSize / 18, 0.01); // thick space
    // A minus with nothing before it is unary, so it gets no space after it.
    EXPECT_NEAR(gaps(*unary), 0, 0.01); // a leading minus is unary
}

// Formulas that reach out of their boxes (italic overhang, accents, big
// delimiters, limits) still keep every pixel inside the reported size.
TEST_F(MathTypesetterTest, DrawsNothingOutsideItsReportedSize)
{
    const char *const sources[] = {
        "f",
        "\\hat{f}",
        "\\vec{A}",
        "\\int_0^1 f",
        "\\left(\\frac{a}{b}\\right)",
        "\\sqrt[3]{x}",
        "x^{2^{2^2}}",
        "\\overline{W}",
        "\\text{中文} j",
        "\\tilde{\\mathcal{F}}",
    };
    constexpr int margin = 12;
    for (const char *source : sources) {
        auto r = typeset(source);
        const QImage image = draw(*r, margin);
        const QRect inside(margin, margin, r->width(), r->height());
        int outside = 0, ink = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) == 0)
                    continue;
                // Each non-transparent pixel counts as ink inside the reported rectangle or as a
                // stray outside it.
                ++(inside.contains(x, y) ? ink : outside);
            }
        }
        EXPECT_EQ(outside, 0) << source;
        EXPECT_GT(ink, 0) << source;
    }
}

TEST_F(MathTypesetterTest, FractionBarAndRaisedScriptShowInPixels)
{
    auto frac = typeset("\\frac{aaa}{bbb}");
    const QImage image = draw(*frac, 0);
    int longestRun = 0;
    for (int y = 0; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            // This counts a run of strongly opaque pixels along a row, restarting at each gap.
            run = qAlpha(image.pixel(x, y)) > 128 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    // Only the fraction bar can make one unbroken run across more than 80% of the width.
    EXPECT_GT(longestRun, 0.8 * image.width());

    auto power = typeset("x^2");
    const QImage p = draw(*power, 0);
    // Returns the first row with ink between columns x0 and x1, or the image height if those
    // columns are empty.
    const auto topInk = [&](int x0, int x1) {
        for (int y = 0; y < p.height(); ++y) {
            for (int x = x0; x < x1; ++x) {
                if (qAlpha(p.pixel(x, y)) > 64)
                    return y;
            }
        }
        return p.height();
    };
    // The right third holds the 2 and the left third the x. The 2's top ink must be more than
    // kSize / 8 = 5 px higher.
    EXPECT_LT(topInk(p.width() * 2 / 3, p.width()), topInk(0, p.width() / 3) - kSize / 8);
}

TEST_F(MathTypesetterTest, DrawsInTheGivenColourAndUnknownCommandsInRed)
{
    auto black = typeset("x");
    const QImage b = draw(*black, 0);
    auto unknown = typeset("\\nosuchcommand");
    const QImage u = draw(*unknown, 0);
    int red = 0, dark = 0;
    for (const QImage *image : { &b, &u }) {
        for (int y = 0; y < image->height(); ++y) {
            for (int x = 0; x < image->width(); ++x) {
                const QRgb px = image->pixel(x, y);
                // Only strongly opaque pixels are tested, so antialiased edges do not blur the
                // colour checks.
                if (qAlpha(px) < 200)
                    continue;
                if (image == &u && qRed(px) > 180 && qGreen(px) < 60)
                    ++red;
                if (image == &b && qRed(px) < 40 && qGreen(px) < 40 && qBlue(px) < 40)
                    ++dark;
            }
        }
    }
    EXPECT_GT(dark, 0);
    // More than 20 strongly red pixels show that the unknown command was drawn in red and not
    // merely tinted.
    EXPECT_GT(red, 20);
}

TEST_F(MathTypesetterTest, EveryListedConstructTypesets)
{
    const char *const sources[] = {
        "\\dfrac{1}{2} \\tfrac{1}{2} \\binom{n}{k}",
        "\\prod_{i} \\int_a^b \\lim_{n\\to\\infty}",
        "\\sin \\cos \\tan \\log \\ln \\exp \\max \\min",
        "\\mathrm{A} \\mathbf{B} \\mathit{C} \\mathbb{D} \\mathcal{E}",
        "\\hat a \\bar b \\vec c \\dot d \\ddot e \\tilde f \\overline{g} \\underline{h}",
        "\\, \\: \\; \\! \\quad \\qquad",
        "\\begin{bmatrix}1\\end{bmatrix} \\begin{vmatrix}1\\end{vmatrix}",
        "\\begin{cases} 1 & a \\\\ 2 & b \\end{cases}",
        "\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}",
        "\\begin{array}{cc} 1 & 2 \\end{array}",
        "\\infty \\partial \\nabla \\forall \\exists \\ldots \\cdots \\vdots \\ddots",
        "\\leftarrow \\Rightarrow \\le \\ge \\ne \\times \\pm",
    };
    for (const char *source : sources) {
        auto r = typeset(source);
        ASSERT_TRUE(r) << source;
        EXPECT_GT(r->width(), 0) << source;
        // Every known command draws in the formula's colour, none in red.
        for (const Leaf &l : leaves(*r))
            EXPECT_EQ(l.box.color, 0u) << source;
    }
}

TEST_F(MathTypesetterTest, RandomSourcesLayOutAndDrawWithinTheirSize)
{
    const QStringList pool = { "{", "}", "^", "_", "&", "\\\\", "\\frac", "\\sqrt", "[", "]",
        "\\left(", "\\right)", "\\begin{pmatrix}", "\\end{pmatrix}", "x", "'", "\\over", "\\hat",
        "\\big(", "\\not", "\\sum", "\\int", "\\hspace{-3em}", "\\!", "\\text{ab}", "\\lim", "1" };
    QRandomGenerator random(7);
    int typeset = 0;
    for (int i = 0; i < 1500; ++i) {
        QString source;
        // Each source is 1 to 15 tokens drawn from the pool.
        for (int j = random.bounded(1, 16); j > 0; --j)
            source += pool.at(random.bounded(pool.size()));
        auto result = MathTypesetter::Parse(source, 16);
        if (!result.ok())
            continue;
        ++typeset;
        ASSERT_GE(result.render->width(), 0) << source.toStdString();
        // The 5000 px limits catch layouts that run away in size on odd input.
        ASSERT_LT(result.render->width(), 5000) << source.toStdString();
        ASSERT_LT(result.render->height(), 5000) << source.toStdString();
        // The image is discarded. Drawing only has to finish without a crash.
        draw(*result.render, 1);
    }
    // At least 100 of the 1500 sources must typeset, so the layout checks above are not skipped
    // for nearly every source.
    EXPECT_GT(typeset, 100);
}

} // namespace
