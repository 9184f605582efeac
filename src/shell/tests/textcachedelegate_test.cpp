// The editor's services: picture cache names and files, the shared text
// store, pasted pictures saved and uploaded to a local stand-in store, and
// the key and double-click broadcasts.
#include <gtest/gtest.h>

#include "editor/basetextedit.h"
#include "logcapture.h"
#include "objectstoretestserver.h"
#include "optiontestfixture.h"
#include "pathhelper.h"
#include "scripteventcapture.h"
#include "textcache.h"
#include "textcachedelegate.h"
#include "textformat/mtextformatproperty.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTextCursor>
#include <QTextFrameFormat>

using pennaro::test::LogCapture;
using pennaro::test::ObjectStoreTestServer;
using pennaro::test::ScriptEventCapture;

namespace {

// Gives the file that the picture cache keeps under the given name, inside the write path's
// cache_image directory.
QString CachePath(const QString &name)
{
    return PathHelper::GetWritePath("cache_image/" + name);
}

QImage Picture(QRgb colour)
{
    // A small 8 x 6 picture of one colour. Different colours give different PNG bytes and so
    // different content names.
    QImage image(8, 6, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

class TextCacheDelegateTest : public ::testing::Test
{
protected:
    // Members are built in declaration order, so the store exists before the delegate that is
    // given its address.
    TextCache texts { PathHelper::GetWritePath("text.cache") };
    // No settings file: nothing is uploaded.
    TextCacheDelegate delegate { &texts, nullptr, { QDir::temp().filePath("missing.conf"), {} } };
};

} // namespace

// The name is the hex digest of the trimmed address. It gets the extension of the last path
// segment, kept in its own case and taken after dropping any query and fragment. No extension is
// added when that segment is empty, when the extension is very long, or when it holds a '-' or a
// percent escape; each such case gives the bare digest.
TEST(TextCacheDelegateNames, DigestOfTheTrimmedAddressAndASafeExtension)
{
    // Digests from Python's hashlib.md5 of the trimmed address.
    const std::pair<QString, QString> cases[] = {
        { "http://example.com/pictures/cat.png", "12757c7539f7b8872233721091f8487a.png" },
        { "  http://example.com/pictures/cat.png \n", "12757c7539f7b8872233721091f8487a.png" },
        { "http://example.com/dir/", "3ea29c9e364d2e1c0cb10556f357bf0b" },
        { "http://example.com/a.png?size=2#top", "2f2b579e1be5beef032155d3375d92d4.png" },
        { "http://example.com/caf%C3%A9.JPEG", "195acc3dd72a4095eeed0abd22cebbd1.JPEG" },
        { "http://example.com/%E5%9B%BE.png", "aec1dfa5ea2e80fc9b0c8d90b47a83c8.png" },
        { "http://example.com/a%2F..%2F..%2Fevil.sh%00", "a39def759e02fe9ee82b01684761594a" },
        { "http://example.com/x.tar.verylongextension", "c41b896f517bab6c33465a4f29b6cb39" },
        { "http://example.com/x.p-g", "bedc73f8a058fccef1fcd931763fc6d0" },
        { "http://example.com/a.png/", "4321146ab48554a2278071fdae08dee4" },
    };
    for (const auto &[url, name] : cases)
        EXPECT_EQ(TextCacheDelegate::CacheImageName(url), name) << url.toStdString();
}

TEST_F(TextCacheDelegateTest, PicturesAreCachedOnceAndNeverReplaced)
{
    const QString url = "https://example.com/p/cat.png";
    EXPECT_TRUE(delegate.getImage(url).isEmpty());
    EXPECT_TRUE(delegate.setImage(url, "first"));
    // Lookups trim the address the same way naming does, so surrounding spaces still find the same
    // entry.
    EXPECT_EQ(delegate.getImage(" " + url + " "), "first");
    // A second store under the same address reports success but keeps the first bytes, because the
    // file is written once and never overwritten.
    EXPECT_TRUE(delegate.setImage(url, "second"));
    EXPECT_EQ(delegate.getImage(url), "first");
    EXPECT_TRUE(QFileInfo::exists(CachePath(TextCacheDelegate::CacheImageName(url))));

    // A name that cannot be written (a directory holds it) is a failure.
    const QString blocked = "https://example.com/p/blocked.png";
    // A directory with a child sits at the cache file's name, so writing that name fails. setImage
    // returns false and nothing can be read back.
    ASSERT_TRUE(QDir().mkpath(CachePath(TextCacheDelegate::CacheImageName(blocked)) + "/x"));
    EXPECT_FALSE(delegate.setImage(blocked, "bytes"));
    EXPECT_TRUE(delegate.getImage(blocked).isEmpty());
}

TEST_F(TextCacheDelegateTest, TextsAreSharedAndKept)
{
    // An unknown key reads as an empty string, the same as a key stored with an empty value, so
    // getText cannot tell the two apart.
    EXPECT_EQ(delegate.getText("missing"), "");
    // A second delegate works on the same open store, as every editor's does.
    TextCacheDelegate second(&texts, nullptr);
    // A write through one delegate is read through the other at once, so both see one store rather
    // than separate copies.
    delegate.setText("key", QStringLiteral("值 value"));
    EXPECT_EQ(second.getText("key"), QStringLiteral("值 value"));
    second.setText("empty", "");
    EXPECT_EQ(delegate.getText("empty"), "");
}

TEST(TextCacheStore, ValuesSurviveReopening)
{
    const QString path = PathHelper::GetWritePath("text.cache");
    {
        // The inner scope destroys the first store before a second one opens on the same file, so
        // the values must already be in the file by then.
        TextCache texts(path);
        texts.set("k", QStringLiteral("ü"));
        texts.set("e", "");
    }
    TextCache texts(path);
    EXPECT_EQ(texts.get("k"), QStringLiteral("ü"));
    EXPECT_EQ(texts.get("e"), "");
}

TEST_F(TextCacheDelegateTest, APastedPictureIsNamedByItsContent)
{
    // saveImage returns the path of the written PNG, or an empty string on failure.
    const QString first = delegate.saveImage(Picture(qRgb(10, 20, 30)));
    ASSERT_FALSE(first.isEmpty());
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The expected name is the MD5 hex of the bytes read back from the file, plus ".png".
    // Identical pictures therefore share one file.
    EXPECT_EQ(QFileInfo(first).fileName(),
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()) + ".png");
    EXPECT_EQ(QImage(first).pixel(0, 0), qRgb(10, 20, 30));

    // The same picture again: the same file, the scratch file left beside it.
    EXPECT_EQ(delegate.saveImage(Picture(qRgb(10, 20, 30))), first);
    // tmp.png in the cache directory is the scratch file that a save writes before it renames the
    // result to the content name.
    EXPECT_TRUE(QFileInfo::exists(CachePath("tmp.png")));
    EXPECT_NE(delegate.saveImage(Picture(qRgb(200, 20, 30))), first);
}

TEST_F(TextCacheDelegateTest, APictureThatCannotBeNamedIsNotSaved)
{
    LogCapture log;
    // A null image cannot be encoded, so the save returns an empty string and logs the error.
    EXPECT_EQ(delegate.saveImage(QImage()), "");
    EXPECT_TRUE(log.contains("save image error"));

    // The final name is taken by a directory: the rename fails onto a name
    // that holds no picture.
    const QString first = delegate.saveImage(Picture(qRgb(1, 2, 3)));
    ASSERT_TRUE(QFile::remove(first));
    ASSERT_TRUE(QDir().mkpath(first + "/x"));
    // The log is cleared so the check below sees only the rename failure. With a directory at the
    // content name, the save returns an empty string.
    log.clear();
    EXPECT_EQ(delegate.saveImage(Picture(qRgb(1, 2, 3))), "");
    EXPECT_TRUE(log.contains("save image error"));

    // The scratch name is a directory: nothing is written or named.
    ASSERT_TRUE(QFile::remove(CachePath("tmp.png")));
    ASSERT_TRUE(QDir().mkpath(CachePath("tmp.png") + "/x"));
    EXPECT_EQ(delegate.saveImage(Picture(qRgb(4, 5, 6))), "");
    // No file is named by the extension alone, so no name was made from a scratch file that was
    // never written.
    EXPECT_FALSE(QFileInfo::exists(CachePath(".png")));
}

TEST_F(TextCacheDelegateTest, UploadsThePastedPictureOnceConfigured)
{
    ObjectStoreTestServer server;
    ASSERT_TRUE(server.started());
    const QString settings = QDir(PathHelper::GetAppDataLocation()).filePath("objectstore.conf");
    // This delegate reads its upload settings from objectstore.conf in the app data location and
    // uses the local server's client options.
    TextCacheDelegate configured(&texts, nullptr, { settings, server.ClientOptions() });
    const QString path = configured.saveImage(Picture(qRgb(90, 80, 70)));
    ASSERT_FALSE(path.isEmpty());

    LogCapture log;
    // An empty path uploads nothing. Before the settings file exists, each upload of a real
    // picture returns an empty string and logs the refusal once per call.
    EXPECT_EQ(configured.uploadImage(""), "");
    EXPECT_EQ(configured.uploadImage(path), "");
    EXPECT_EQ(log.count("pictures are not uploaded"), 1);
    // A settings file that group and others can read (mode 0644) is refused the same way, which
    // brings the log count to 2. The owner-only mode 0600 below is accepted.
    ObjectStoreTestServer::WriteSettingsFile(settings, server.Settings(), 0644);
    EXPECT_EQ(configured.uploadImage(path), "");
    EXPECT_EQ(log.count("pictures are not uploaded"), 2);

    ObjectStoreTestServer::WriteSettingsFile(settings, server.Settings(), 0600);
    const QString name = QFileInfo(path).fileName();
    const QString address = configured.uploadImage(path);
    // The address is the public base, then "markdown/", then the file name. The server holds the
    // file's exact bytes under that key.
    EXPECT_EQ(address, "https://pictures.example.net/markdown/" + name);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(server.Stored("markdown/" + name), file.readAll());
    // Pasting the same picture again names the same file and object.
    EXPECT_EQ(configured.uploadImage(configured.saveImage(Picture(qRgb(90, 80, 70)))), address);

    // With a wrong value in the settings, the upload returns an empty string. Every captured log
    // line is then checked so that the server's secret never appears in any of them.
    ObjectStoreTestServer::WriteSettingsFile(settings, server.Settings("wrong"), 0600);
    EXPECT_EQ(configured.uploadImage(path), "");
    for (const QString &line : log.lines())
        EXPECT_FALSE(line.contains(ObjectStoreTestServer::kSecret)) << line.toStdString();
}

TEST_F(TextCacheDelegateTest, DoubleClickedWordsAreBroadcast)
{
    ScriptEventCapture events;
    // Empty and whitespace-only words broadcast nothing. The one real word is sent as
    // "document.text.double_click=" followed by the word.
    delegate.onTextDoubleClick("");
    delegate.onTextDoubleClick(" \t");
    delegate.onTextDoubleClick(QStringLiteral("词"));
    EXPECT_EQ(events.events, QStringList { QStringLiteral("document.text.double_click=词") });
}

namespace pennaro {

// Keys against the real settings object, in an editor holding a plain
// paragraph and a code block.
class DelegateKeyTest : public OptionTest
{
protected:
    // Loads the settings from an empty JSON object, then builds "text" in a plain paragraph and
    // "code" in a frame whose type property is blockcode.
    void SetUp() override
    {
        OptionTest::SetUp();
        LoadWith("{}");
        QTextCursor cursor(edit.document());
        cursor.insertText("text");
        QTextFrameFormat code;
        code.setProperty(silk::FrameTypeProperty, QStringLiteral("blockcode"));
        cursor.insertFrame(code);
        cursor.insertText("code");
    }
    // A position two characters into "code", so it lies inside the code block, found by searching
    // the plain text.
    int CodePosition() const { return edit.document()->toPlainText().indexOf("code") + 2; }

    TextCache texts { PathHelper::GetWritePath("text.cache") };
    BaseTextEdit edit;
};

TEST_F(DelegateKeyTest, SpaceTypesTheIdeographicSpaceOnlyWhenAsked)
{
    struct Key
    {
        const char *name;
        Qt::KeyboardModifiers modifiers;
        int key;
    };
    const Key keys[] = { { "Space", Qt::NoModifier, Qt::Key_Space },
        { "Shift+Space", Qt::ShiftModifier, Qt::Key_Space },
        { "Ctrl+Space", Qt::ControlModifier, Qt::Key_Space }, { "a", Qt::NoModifier, Qt::Key_A } };
    for (const Key &key : keys) {
        // Each key is tried with the setting off and on, and at position 2 of "text" and inside
        // the code block. Each round builds its delegate after the setting is changed.
        for (bool setting : { false, true }) {
            for (bool inCode : { false, true }) {
                option.setIsChineseSpace(setting);
                TextCacheDelegate delegate(&texts, &option);
                const QString before = edit.document()->toPlainText();
                const int position = inCode ? CodePosition() : 2;
                edit.setCursorPosition(position);
                ScriptEventCapture events;
                QKeyEvent event(QEvent::KeyPress, key.key, key.modifiers, " ");
                const bool bare = key.key == Qt::Key_Space && key.modifiers == Qt::NoModifier;
                // Only a bare Space, with the setting on and outside code, types U+3000 and
                // returns true. For example, Shift+Space with the setting on in plain text returns
                // false, leaves the text unchanged and is broadcast.
                const bool typed = bare && setting && !inCode;
                const std::string label = std::string(key.name) + (setting ? " on" : " off")
                    + (inCode ? " code" : " text");

                EXPECT_EQ(delegate.onKeyPress(&event, &edit), typed) << label;
                QString expected = before;
                if (typed)
                    expected.insert(position, QChar(0x3000));
                EXPECT_EQ(edit.document()->toPlainText(), expected) << label;
                // Every key except a bare Space is broadcast as its modifiers and key code in
                // decimal. A bare Space broadcasts nothing, whether or not it typed anything.
                const QStringList broadcast = bare ? QStringList()
                                                   : QStringList { QStringLiteral("document.key.press=%1,%2")
                                                             .arg(int(key.modifiers))
                                                             .arg(key.key) };
                EXPECT_EQ(events.events, broadcast) << label;
                // The typed space is deleted again so the next round starts from the same text and
                // the same positions.
                if (typed) {
                    QTextCursor typedSpace(edit.document());
                    typedSpace.setPosition(position);
                    typedSpace.deleteChar();
                }
            }
        }
    }
}

TEST_F(DelegateKeyTest, CtrlAIsBroadcastAsItsTwoNumbers)
{
    TextCacheDelegate delegate(&texts, &option);
    ScriptEventCapture events;
    QKeyEvent event(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(delegate.onKeyPress(&event, &edit));
    // Qt::ControlModifier is 0x04000000 (67108864) and Qt::Key_A is 0x41 (65). The delegate
    // returns false for this key and only broadcasts it.
    EXPECT_EQ(events.events, QStringList { "document.key.press=67108864,65" });
}

TEST_F(DelegateKeyTest, ASelectionIsNotReplacedAndNoSettingsMeansNothing)
{
    option.setIsChineseSpace(true);
    TextCacheDelegate delegate(&texts, &option);
    edit.setCursorPosition(0);
    edit.moveCursorSelection(3);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_TRUE(delegate.onKeyPress(&space, &edit));
    EXPECT_TRUE(edit.document()->toPlainText().startsWith(QStringLiteral("tex\u3000t")));

    // A delegate without a settings object handles neither a letter nor Space, and broadcasts
    // neither of them.
    TextCacheDelegate without(&texts, nullptr);
    ScriptEventCapture events;
    QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_FALSE(without.onKeyPress(&a, &edit));
    EXPECT_FALSE(without.onKeyPress(&space, &edit));
    EXPECT_TRUE(events.events.isEmpty());
}

} // namespace pennaro
