#pragma once

// The user properties by which the editor document marks what plain rich
// text cannot say: formula pictures, code-block and quote frames, and the
// size a fitted picture had before fitting. The HTML export, the editor, the
// highlighter and the save path recognise those structures only by them, so
// the numbers are part of every stored document format.

#include <QTextFormat>

namespace silk {

// bool true on the QTextImageFormat of a formula picture.
constexpr int MathImageProperty = QTextFormat::UserProperty + 2;
// The formula kind on that image format: "block" or "span".
constexpr int MathTypeProperty = QTextFormat::UserProperty + 3;
// On a QTextFrameFormat: "blockcode" (fenced code block) or "quote".
constexpr int FrameTypeProperty = QTextFormat::UserProperty + 4;
// On a "blockcode" frame: its language, lower-cased.
constexpr int FrameLanguageProperty = QTextFormat::UserProperty + 5;
// On a picture's QTextImageFormat: its width and height (reals, device
// independent pixels) before it was fitted to the editor's width.
constexpr int ImageOriginWidthProperty = QTextFormat::UserProperty + 6;
constexpr int ImageOriginHeightProperty = QTextFormat::UserProperty + 7;
// On the placeholder of a picture still loading: the id (the picture node's
// serial, as text) by which its completion finds exactly that character again.
constexpr int PicturePlaceholderProperty = QTextFormat::UserProperty + 8;
// On a picture's QTextImageFormat: the title the markdown gave it (its tool
// tip holds the alternative text).
constexpr int PictureTitleProperty = QTextFormat::UserProperty + 9;
// On the format of a link's text and pictures: the link's title.
constexpr int LinkTitleProperty = QTextFormat::UserProperty + 10;
// bool true on a line separator (U+2028) that stands for a line feed inside
// a markdown paragraph (a soft break: the page's own wrapping), which is
// saved as a line feed again. A line separator without it is a hard break.
constexpr int SoftBreakProperty = QTextFormat::UserProperty + 11;
// On a "blockcode" frame loaded from markdown: the info string its fence
// was written with (empty for none, or for indented code). The save writes
// it back while its first word still names the frame's language.
constexpr int CodeInfoProperty = QTextFormat::UserProperty + 12;
// bool true on the "blockcode" frame of a page's front-matter block, which
// is saved back between its "---" lines while it opens the page.
constexpr int FrontMatterProperty = QTextFormat::UserProperty + 13;
// bool true on the "blockcode" frame of an HTML block of the page, shown as
// its source and saved back as it stands (no fence).
constexpr int HtmlBlockProperty = QTextFormat::UserProperty + 14;
// bool true on the characters of raw HTML inside a block (tags, comments),
// shown as their text and saved back as they stand (no escapes).
constexpr int RawHtmlProperty = QTextFormat::UserProperty + 15;
// On the QTextListFormat of an ordered list: the number of its first item
// (Qt's list format has none), absent for 1.
constexpr int ListStartProperty = QTextFormat::UserProperty + 16;

// On a code or quote frame, or a table, loaded inside a list item: the
// nesting level of that item's list (1 for a list at the top). The save
// writes it inside the item even where nothing after it shows that it is.
constexpr int ListLevelProperty = QTextFormat::UserProperty + 17;
// bool true on a "blockcode" frame loaded from a fence whose code is one
// blank line. The frame's one empty block cannot tell it from an empty
// fence; the save writes the blank line back while the frame stays empty.
constexpr int CodeBlankLineProperty = QTextFormat::UserProperty + 18;
// bool true on the QTextBlockFormat of a block the editor shows as its
// markdown source (the text is markdown as the user types it). The save
// writes that text as it stands; rendering the block again clears it.
// Inserting a block copies the format, so a block split off a source block
// is source text too.
constexpr int SourceBlockProperty = QTextFormat::UserProperty + 20;
// bool true on the format of a link's text and pictures where that link
// begins right where another to the same address (and title) ends, and the
// other has it not. A document keeps one address per character, and
// neighbouring text of equal format is one run: without it the two links
// would be one. Alternating, it keeps a row of such links apart.
constexpr int LinkParityProperty = QTextFormat::UserProperty + 21;
// bool true on the format of a link's text and pictures where the page wrote
// blanks between the text's "]" and the address's "(". This reader takes that
// for a link, others for the page's text: the save writes the blank back, so
// the page reads as it was written everywhere.
constexpr int LinkSpacedProperty = QTextFormat::UserProperty + 22;

static_assert(MathImageProperty == 0x100002 && ImageOriginHeightProperty == 0x100007,
    "stored documents rely on these numbers");

} // namespace silk
