// A page with every structure the editor draws, shown in the item and saved
// as a picture for people to look at (under the build directory, as
// "editor_page.png"): a table, a quote, a code block, a list, a picture and
// a selection. The test checks that each left its colour on the screen.
#include "edititemhelpers.h"
#include "fakeeditorhost.h"
#include "renderhelpers.h"

#include <QDir>
#include <QImage>
#include <QSet>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextImageFormat>

#include <gtest/gtest.h>

using editortest::QmlWindow;
using editortest::TestTextEdit;

namespace {

// Markdown holding each structure whose colour is checked below. The last line introduces the
// picture inserted later.
const char *const kPage = R"(# A page

A paragraph with **bold**, *italic*, `inline code` and a [link](https://example.org).

> A quote that runs
> over two lines

```cpp
int main() {
    return 0;
}
```

- one
- two
  - nested

| name | value |
|------|-------|
| a    | 1     |
| b    | 2     |
| c    | 3     |

A picture:
)";

// Collects every distinct colour in the image.
QSet<QRgb> colours(const QImage &image)
{
    QSet<QRgb> found;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        for (int x = 0; x < rgb.width(); ++x)
            found.insert(rgb.pixel(x, y) | 0xff000000);
    }
    return found;
}

TEST(EditorScreenshot, TableQuoteCodeListPictureAndSelection)
{
    QmlWindow window("Window { width: 640; height: 900; color: 'white'\n"
                     "  Flickable { anchors.fill: parent; contentHeight: edit.height\n"
                     "    TestTextEdit { objectName: 'edit'; id: edit; x: 20; width: 600; wrapMode: TextEdit.Wrap;"
                     " selectionColor: '#3060c0'; selectedTextColor: 'white' } } }");
    ASSERT_TRUE(window.ok()) << window.errors().toStdString();
    auto *edit = window.find<TestTextEdit>("edit");

    // The host renders the markdown into its own document, which is then copied into the edit's
    // document as one fragment.
    pennaro::test::FakeEditorHost host;
    host.setWidth(600);
    pennaro::test::RenderMarkdownPage(&host, QString::fromUtf8(kPage));
    QTextCursor cursor(edit->document());
    cursor.insertFragment(QTextDocumentFragment(host.document()));

    QImage picture(120, 60, QImage::Format_ARGB32);
    picture.fill(QColor("#20c040"));
    // Registering the picture as a resource under its name means the inserted image is found
    // without any fetch.
    edit->document()->addResource(QTextDocument::ImageResource, QUrl("picture.png"), picture);
    QTextImageFormat image;
    image.setName("picture.png");
    cursor.movePosition(QTextCursor::End);
    cursor.insertImage(image);
    // The document was changed directly rather than through the item, so the item's size is
    // updated by hand to fit the content.
    edit->updateSize();
    const int paragraph = edit->getText(0, edit->length()).indexOf("paragraph");
    // Selects the 20 characters from the first "paragraph", so the selection colour shows on the
    // page.
    edit->select(paragraph, paragraph + 20);

    ASSERT_TRUE(edit->repaintAndWait());
    const QImage shot = window.window()->grabWindow();
    ASSERT_FALSE(shot.isNull());
    // Saves the grab for people to look at. Only the colour checks below decide the result.
    shot.save(QDir(PENNARO_TEST_OUTPUT_DIR).filePath("editor_page.png"));

    const QSet<QRgb> seen = colours(shot);
    // Each colour is one the page is expected to draw: the names in the messages say which
    // structure it belongs to, and the picture and selection use the colours set above.
    EXPECT_TRUE(seen.contains(qRgb(0x91, 0x91, 0x91))) << "quote bar";
    EXPECT_TRUE(seen.contains(qRgb(0xf8, 0xf8, 0xf8))) << "table stripe";
    EXPECT_TRUE(seen.contains(qRgb(0xdf, 0xe2, 0xe5))) << "table border";
    EXPECT_TRUE(seen.contains(qRgb(0xfa, 0xfa, 0xfa))) << "code block";
    EXPECT_TRUE(seen.contains(qRgb(0x20, 0xc0, 0x40))) << "picture";
    EXPECT_TRUE(seen.contains(qRgb(0x30, 0x60, 0xc0))) << "selection";
}

} // namespace
