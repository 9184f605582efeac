// A sheet of typical formulas drawn into one PNG in the build directory, for
// people to look at after a change to the typesetter. It checks only that
// every formula typesets and draws ink; the eye judges the rest.
#include <QImage>

#include <QPainter>
#include <iostream>

#include <gtest/gtest.h>

#include "mathtypesetter.h"

namespace {

using silk::mmath::MathTypesetter;

// The layout below has room for exactly 40 entries: 20 rows in each of two columns.
const char *const kSheet[] = {
    R"(x^2 + y^2 = z^2)",
    R"(\frac{a}{b} + \dfrac{1}{1+\frac{1}{x}})",
    R"(\sqrt{x} + \sqrt[3]{x^3+y^3} + \sqrt{\frac{a}{b}})",
    R"(\sum_{i=1}^{n} i = \frac{n(n+1)}{2})",
    R"(\int_0^\infty e^{-x^2}\,dx = \frac{\sqrt{\pi}}{2})",
    R"(\prod_{p\ \text{prime}} \frac{1}{1-p^{-s}})",
    R"(\lim_{x \to 0} \frac{\sin x}{x} = 1)",
    R"(\left( \frac{a}{b} \right)^2 \left[ x \right] \left\{ \frac{1}{2} \right\})",
    R"(\left| \frac{x}{y} \right| \le \left\langle u, v \right\rangle)",
    R"(\binom{n}{k} = \frac{n!}{k!\,(n-k)!})",
    R"(\alpha\beta\gamma\delta\epsilon\zeta\eta\theta\lambda\mu\pi\sigma\phi\omega)",
    R"(\Gamma\Delta\Theta\Lambda\Xi\Pi\Sigma\Phi\Psi\Omega)",
    R"(a \le b \ge c \ne d \approx e \equiv f \sim g \subset h \in i)",
    R"(A \to B \Rightarrow C \iff D \mapsto E \leftarrow F)",
    R"(a \pm b \times c \div d \cdot e \cup f \cap g \oplus h)",
    R"(\forall x \exists y: \partial_x f = \nabla g, \infty)",
    R"(1, 2, \ldots, n \quad a + \cdots + z)",
    R"(\sin\theta + \cos\theta, \log_2 n, \ln x, \exp(x))",
    R"(\text{if } x > 0 \text{ then } f(x) = 1)",
    R"(\mathrm{d}x \, \mathbf{v} \, \mathit{w} \, \mathbb{R}^n \, \mathcal{L})",
    R"(\hat{a}\,\bar{b}\,\vec{v}\,\dot{x}\,\ddot{y}\,\tilde{n})",
    R"(\overline{AB} + \underline{x+y})",
    R"(a\,b\:c\;d\quad e\qquad f\!g)",
    R"(\begin{matrix} a & b \\ c & d \end{matrix})",
    R"(\begin{pmatrix} 1 & 0 \\ 0 & 1 \end{pmatrix} \begin{bmatrix} x \\ y \end{bmatrix})",
    R"(\det \begin{vmatrix} a & b \\ c & d \end{vmatrix} = ad - bc)",
    R"(f(x) = \begin{cases} 1 & x \ge 0 \\ -1 & x < 0 \end{cases})",
    R"(\begin{aligned} a &= b + c \\ &= d \end{aligned})",
    R"(\begin{array}{lcr} 1 & 22 & 333 \\ 4444 & 5 & 6 \end{array})",
    R"(e^{i\pi} + 1 = 0)",
    R"(x_{i,j}^{2} + a_1 + b^{c^{d}} + f'(x) + g''(x))",
    R"(\frac{\partial^2 u}{\partial t^2} = c^2 \nabla^2 u)",
    R"(\oint_C \vec{F} \cdot d\vec{r} = \iint_S (\nabla \times \vec{F}) \cdot d\vec{S})",
    R"(\bigcup_{i=1}^\infty A_i \quad \bigcap_{j} B_j)",
    R"(\big( \Big( \bigg( \Bigg( x \Bigg) \bigg) \Big) \big))",
    R"(\left( \sum_{k=0}^{n} \binom{n}{k} x^k \right))",
    R"(5 and 10)",
    R"(\unknowncommand{x} + 1)",
    R"(P(A \mid B) = \frac{P(B \mid A) P(A)}{P(B)})",
    R"(\mathbb{E}[X] = \sum_x x\,p(x) \quad \text{中文} \ x)",
};

TEST(MathSheet, WritesFortyFormulasForPeopleToLookAt)
{
    // Init must succeed before Parse. An empty directory argument leaves the typesetter on the
    // installed math font.
    ASSERT_TRUE(MathTypesetter::Init(QString()));
    // With these numbers the sheet is 2 × 720 = 1440 px wide and 20 × 110 = 2200 px tall.
    const int pad = 8, columnWidth = 720, rowHeight = 110, perColumn = 20;
    const int count = int(std::size(kSheet));
    // A 41st formula would get i / 20 = 2, so x = 1448, past the 1440 px width. Adding rows to
    // kSheet means widening the image as well.
    QImage sheet(2 * columnWidth, perColumn * rowHeight, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (int i = 0; i < count; ++i) {
        // Every formula is set at size 24, so each fits the 110 px row height chosen above.
        auto result = MathTypesetter::Parse(QString::fromUtf8(kSheet[i]), 24);
        ASSERT_TRUE(result.ok()) << kSheet[i] << ": " << result.error.toStdString();
        // Example: entry 25 goes to column 25 / 20 = 1 and row 25 % 20 = 5, so x = 720 + 8 = 728
        // and y = 550 + 8 = 558.
        const int x = (i / perColumn) * columnWidth + pad;
        const int y = (i % perColumn) * rowHeight + pad;
        painter.setPen(QColor(220, 220, 255));
        // A pale frame is drawn one pixel outside the reported box, so ink that spills past the
        // reported size is visible on the sheet.
        painter.drawRect(x - 1, y - 1, result.render->width() + 1, result.render->height() + 1);
        result.render->draw(painter, x, y);
        // Only a positive width is checked. Whether the drawing looks right is left to the reader
        // of the PNG.
        EXPECT_GT(result.render->width(), 0) << kSheet[i];
    }
    painter.end();
    // PENNARO_TEST_OUTPUT_DIR must expand to a string literal, which is joined to the file name at
    // compile time.
    const QString path = QStringLiteral(PENNARO_TEST_OUTPUT_DIR "/formula_sheet.png");
    ASSERT_TRUE(sheet.save(path));
    std::cout << "formula sheet: " << path.toStdString() << std::endl;
}

} // namespace
