/*
 * Keeps editor and storage settings as string members of a JSON object in the user's config page
 * named "option", and a few app-wide values (theme, launch-minimal, account API base, ignored
 * versions) in the global settings store. Getters parse the page on every call and fall back to a
 * default when a member is missing, empty or not a string. Setters read the page as an object, set
 * one member and write the whole object back. load must run first to bind the page; until then
 * getters return defaults and page writes fail. Most change signals fire only when the new value
 * differs from the current one.
 */
#include "option.h"

#include <QDateTime>
#include <QDebug>

#include "configpage.h"
#include "core/mstring.h"
#include "core/scripteventhook.h"
#include "course/section.h"
#include "leveldbstore.h"
#include "settingstore.h"
#include "storecontext.h"

namespace {

const QString kAutoStart = QStringLiteral("storage.autoStart");
const QString kLoseFocusAutoSave = QStringLiteral("storage.loseFocusAutoSave");
const QString kSwitchNoteAutoSave = QStringLiteral("storage.switchNoteAutoSave");
const QString kAutoSaveInterval = QStringLiteral("storage.noActionAutoSaveInterval");
const QString kCloseToTray = QStringLiteral("win32.closeToTray");
const QString kFontSize = QStringLiteral("markdown.font_size");
const QString kLineHeight = QStringLiteral("markdown.line_height");
const QString kCodeLineHeight = QStringLiteral("markdown.code_line_height");
const QString kChineseFamily = QStringLiteral("markdown.font_chinese_family");
const QString kEnglishFamily = QStringLiteral("markdown.font_english_family");
const QString kCodeFamily = QStringLiteral("markdown.font_code_family");
const QString kChineseHighlight = QStringLiteral("markdown.chinese.highlight");
const QString kChineseSpace = QStringLiteral("markdown.chinese.space");
const QString kYoudao = QStringLiteral("markdown.youdao");
const QString kLaunchMinimal = QStringLiteral("isLaunchMinimal");
const QString kThemeName = QStringLiteral("theme.name");
const QString kAccountApiBase = QStringLiteral("account.api_base");

const QString kDefaultChineseFamily = QStringLiteral("宋体");
const QString kDefaultEnglishFamily = QStringLiteral("Helvetica");
const QString kDefaultCodeFamily = QStringLiteral("Consolas");

// Version texts come from the network: a prefix keeps them from ever naming
// another setting of the store.
const QString kIgnoredVersionPrefix = QStringLiteral("ignored_version:");

// Booleans are stored as the strings "true" and "false", the form getBoolKey compares against.
QString BoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The global settings store's value of the key; empty without a store.
QString SettingGet(const QString &key)
{
    SettingStore *store = pennaro::ContextSettingStore();
    return store ? store->get(key) : QString();
}

// Without a settings store the value is dropped with a warning, so a later SettingGet returns
// empty and the caller's default applies.
void SettingPut(const QString &key, const QString &value)
{
    if (SettingStore *store = pennaro::ContextSettingStore())
        store->put(key, value);
    else
        qWarning().noquote() << "[Option] no settings store to keep" << key;
}

// Stores a page text that is not a settings object in the user's store, so
// that replacing it loses nothing.
bool KeepAside(const QString &text)
{
    LeveldbStore *store = pennaro::ContextUserStore();
    // Two pages rejected within one millisecond must not share a key, or the
    // first would be lost.
    const QByteArray stamp
        = "option.rejected:" + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    // Probes the stamp, then stamp.1, stamp.2 and so on until a key reads empty; e.g. when the
    // plain stamp key is taken the text goes under the stamp plus ".1". A key holding an empty
    // value counts as free.
    QByteArray key = stamp;
    for (int n = 1; store && !store->get(key.constData()).empty(); ++n)
        key = stamp + '.' + QByteArray::number(n);
    // Without a user store or on a failed write this returns false, and the caller then leaves the
    // page text as it is.
    if (!store || !store->put(key.constData(), text.toUtf8().constData())) {
        qWarning() << "[Option] settings page is not a JSON object and cannot be kept aside;"
                      " left as it is";
        return false;
    }
    qWarning() << "[Option] settings page is not a JSON object; kept aside under" << key
               << "and replaced by an empty object";
    return true;
}

} // namespace

Option::Option(QObject *parent)
    : QObject(parent)
{
    qDebug() << "[Option] create";
}

Option::~Option()
{
    qDebug() << "[Option] destroy";
}

QString Option::getKey(const QString &key) const
{
    // Before load binds a page, every key reads as missing.
    if (!page_)
        return QString();
    nlohmann::json object;
    // The page is parsed again on every read; text that is not a JSON object makes every key read
    // as missing, so each getter returns its default.
    if (!MString::parseJson(page_->GetContent(), object) || !object.is_object())
        return QString();
    const auto member = object.find(key.toUtf8().toStdString());
    if (member == object.end())
        return QString();
    if (!member->is_string()) {
        qWarning() << "[Option] setting" << key << "is not a string; its default applies";
        return QString();
    }
    // An empty string member looks the same as a missing one to the getters below, which then use
    // their defaults.
    return QString::fromStdString(member->get<std::string>());
}

QString Option::getStringKey(const QString &key, const QString &default_value) const
{
    const QString value = getKey(key);
    return value.isEmpty() ? default_value : value;
}

bool Option::getBoolKey(const QString &key, bool default_value) const
{
    const QString value = getKey(key);
    // Any non-empty value other than "true", e.g. "1" or "yes", reads as false.
    return value.isEmpty() ? default_value : value == QLatin1String("true");
}

int Option::getIntKey(const QString &key, int default_value) const
{
    const QString value = getKey(key);
    // QString::toInt yields 0 for text that is not a number, so a stored "abc" gives 0 rather than
    // the default.
    return value.isEmpty() ? default_value : value.toInt();
}

bool Option::pageObject(nlohmann::json &object) const
{
    if (!page_)
        return false;
    // An empty page counts as an empty object, so a freshly made page can take its first setting.
    const QString text = page_->GetContent().isEmpty() ? QStringLiteral("{}") : page_->GetContent();
    if (MString::parseJson(text, object) && object.is_object())
        return true;
    // Unparseable text is stored aside first; only when that succeeds is it replaced by an empty
    // object, so a failed keep-aside leaves the page untouched and blocks the write.
    if (!KeepAside(text))
        return false;
    object = nlohmann::json::object();
    return true;
}

bool Option::writePage(const nlohmann::json &object)
{
    // Indented by four spaces; with the replace handler, invalid UTF-8 in strings is replaced
    // instead of making dump throw.
    const std::string text = object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace);
    return pennaro::WriteConfigPage(page_, QString::fromStdString(text));
}

bool Option::writeKey(const QString &key, const QString &value)
{
    nlohmann::json object;
    if (!pageObject(object))
        return false;
    // Values are always stored as JSON strings, matching getKey, which reads only string members.
    object[key.toUtf8().toStdString()] = value.toUtf8().toStdString();
    return writePage(object);
}

void Option::saveKey(const QString &key, const QString &value)
{
    writeKey(key, value);
}

void Option::saveBoolKey(const QString &key, bool value)
{
    writeKey(key, BoolText(value));
}

void Option::saveIntKey(const QString &key, int value)
{
    writeKey(key, QString::number(value));
}

bool Option::replaceKey(const QString &key, const QString &current, const QString &value)
{
    // Returns false without writing when the new value equals the current one; callers emit their
    // change signals only on true.
    return current != value && writeKey(key, value);
}

bool Option::replaceBool(const QString &key, bool default_value, bool value)
{
    // Both sides go through BoolText, so a stored "false" and a default of false compare equal;
    // e.g. with default true and nothing stored, setting true writes nothing and returns false.
    return replaceKey(key, BoolText(getBoolKey(key, default_value)), BoolText(value));
}

bool Option::replaceInt(const QString &key, int default_value, int value)
{
    // Compares as decimal text: with 14 stored or defaulted, setting 14 writes nothing.
    return replaceKey(key, QString::number(getIntKey(key, default_value)), QString::number(value));
}

bool Option::replaceFamily(
    const char *setter, const QString &key, const QString &default_value, const QString &family)
{
    // An empty family would read back as missing and turn into the default, so it is logged and
    // refused.
    if (family.isEmpty()) {
        qWarning().noquote() << QStringLiteral("[Option]%1 empty font family").arg(setter);
        return false;
    }
    return replaceKey(key, getStringKey(key, default_value), family);
}

void Option::load()
{
    // Finds or creates the config page named "option"; when none is returned page_ stays unset and
    // every page setting keeps its default.
    pennaro::Section *page = pennaro::FindOrAddConfigPage(QStringLiteral("option"));
    if (!page)
        return;
    page_ = page;
    nlohmann::json object;
    // Binding the page also normalises it: unparseable text is kept aside and replaced, and the
    // object is rewritten in the indented form.
    if (!pageObject(object))
        return;
    writePage(object);
    // Applies the stored line height through the hook once the page is bound.
    applyLineHeight();
}

void Option::save()
{
    nlohmann::json object;
    // Rewrites only text that parses as JSON; unlike pageObject it never keeps text aside or
    // replaces it.
    if (page_ && MString::parseJson(page_->GetContent(), object))
        writePage(object);
}

void Option::applyLineHeight() const
{
    if (hooks_.applyLineHeight)
        hooks_.applyLineHeight(markdownLineHeight());
}

void Option::ignoreVersion(const QString &version)
{
    qDebug() << "ignore version:" << version;
    // The prefix keeps version text in its own key space; the value "1" marks the version ignored.
    SettingPut(kIgnoredVersionPrefix + version, QStringLiteral("1"));
}

bool Option::isVersionIgnored(const QString &version) const
{
    return SettingGet(kIgnoredVersionPrefix + version) == QLatin1String("1");
}

QString Option::themeName() const
{
    const QString name = SettingGet(kThemeName);
    // Without a stored name the theme defaults to "theme_white".
    return name.isEmpty() ? QStringLiteral("theme_white") : name;
}

void Option::setThemeName(const QString &name)
{
    SettingPut(kThemeName, name);
}

QString Option::accountApiBase() const
{
    return SettingGet(kAccountApiBase);
}

void Option::setAccountApiBase(const QString &base)
{
    // An equal value writes nothing and emits no signal.
    if (base == accountApiBase())
        return;
    SettingPut(kAccountApiBase, base);
    emit accountApiBaseChanged();
}

bool Option::isLaunchMinimal() const
{
    // Stored as "1" or "0"; any other text reads as false.
    return SettingGet(kLaunchMinimal) == QLatin1String("1");
}

void Option::setIsLaunchMinimal(bool on)
{
    SettingPut(kLaunchMinimal, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Option::isSwitchNoteAutoSave() const
{
    return getBoolKey(kSwitchNoteAutoSave, true);
}

bool Option::isLoseFocusAutoSave() const
{
    return getBoolKey(kLoseFocusAutoSave, true);
}

int Option::noActionAutoSaveInterval() const
{
    constexpr qlonglong kLongest = 120;
    const QString value = getKey(kAutoSaveInterval);
    // A missing value gives 2; a stored one is clamped to 0..120, e.g. "300" gives 120, "-5" gives
    // 0, and text that is not a number gives 0.
    return value.isEmpty() ? 2 : static_cast<int>(qBound(0LL, value.toLongLong(), kLongest));
}

bool Option::isSaveNoSence() const
{
    // True only when both auto-save triggers are on and the idle interval is above zero.
    return isLoseFocusAutoSave() && isSwitchNoteAutoSave() && noActionAutoSaveInterval() > 0;
}

bool Option::isAutoStart() const
{
    return getBoolKey(kAutoStart, false);
}

bool Option::isCloseToTray() const
{
    // Without the tray hook, or when it reports no tray, this is false whatever the page holds.
    return hooks_.systemTrayAvailable && hooks_.systemTrayAvailable()
        && getBoolKey(kCloseToTray, false);
}

void Option::setIsCloseToTray(bool on)
{
    saveBoolKey(kCloseToTray, on);
}

void Option::setIsLoseFocusAutoSave(bool on)
{
    saveBoolKey(kLoseFocusAutoSave, on);
}

void Option::setIsSwitchNoteAutoSave(bool on)
{
    saveBoolKey(kSwitchNoteAutoSave, on);
}

void Option::setNoActionAutoSaveInterval(int seconds)
{
    saveIntKey(kAutoSaveInterval, seconds);
}

void Option::setIsAutoStart(bool on)
{
    // The platform setting is changed first and then read back; the option is saved only when the
    // read-back matches the request, otherwise an error event is dispatched and the stored option
    // stays as it was. Without a launchAtLogin hook the read-back check always fails.
    if (hooks_.setLaunchAtLogin)
        hooks_.setLaunchAtLogin(on);
    const bool took = hooks_.launchAtLogin && hooks_.launchAtLogin() == on;
    if (took) {
        saveBoolKey(kAutoStart, on);
        return;
    }
    pennaro::DispatchScriptEvent(
        QStringLiteral("message.error"), QStringLiteral("option.setAutoStart"));
}

bool Option::isYoudao() const
{
    return getBoolKey(kYoudao, true);
}

void Option::setIsYoudao(bool on)
{
    // No signal is emitted for this option; only the stored value changes.
    replaceBool(kYoudao, true, on);
}

bool Option::isChineseHighlight() const
{
    return getBoolKey(kChineseHighlight, true);
}

void Option::setIsChineseHighlight(bool on)
{
    // The signal and the highlight hook run only when the stored value actually changed.
    if (!replaceBool(kChineseHighlight, true, on))
        return;
    emit isChineseHighlightChanged();
    if (hooks_.applyChineseHighlight)
        hooks_.applyChineseHighlight(on);
}

bool Option::isChineseSpace() const
{
    return getBoolKey(kChineseSpace, false);
}

void Option::setIsChineseSpace(bool on)
{
    if (replaceBool(kChineseSpace, false, on))
        emit isChineseSpaceChanged();
}

int Option::markdownFontSize() const
{
    return getIntKey(kFontSize, 14);
}

void Option::setMarkdownFontSize(int size)
{
    // Default 14; markdownFontSizeChanged fires only on a real change.
    if (replaceInt(kFontSize, 14, size))
        emit markdownFontSizeChanged();
}

int Option::markdownLineHeight() const
{
    return getIntKey(kLineHeight, 10);
}

void Option::setMarkdownLineHeight(int factor)
{
    // A changed line height is also applied through the hook, and then the editor is reloaded.
    if (!replaceInt(kLineHeight, 10, factor))
        return;
    emit markdownLineHeightChanged();
    applyLineHeight();
    if (hooks_.reloadEditor)
        hooks_.reloadEditor();
}

int Option::markdownCodeLineHeight() const
{
    return getIntKey(kCodeLineHeight, 10);
}

void Option::setMarkdownCodeLineHeight(int factor)
{
    if (replaceInt(kCodeLineHeight, 10, factor))
        emit markdownCodeLineHeightChanged();
}

QString Option::markdownFontFamily() const
{
    // English family first, then ", " and the Chinese family; with nothing stored this joins the
    // two defaults.
    return markdownFontEnglishFamily() + QStringLiteral(", ") + markdownFontChineseFamily();
}

QString Option::markdownFontChineseFamily() const
{
    return getStringKey(kChineseFamily, kDefaultChineseFamily);
}

void Option::setMarkdownFontChineseFamily(const QString &family)
{
    if (!replaceFamily(
            "setMarkdownFontChineseFamily", kChineseFamily, kDefaultChineseFamily, family))
        return;
    emit markdownFontFamilyChanged();
    // Both the combined and the specific family signals fire, since markdownFontFamily is built
    // from either family.
    emit markdownFontChineseFamilyChanged();
}

QString Option::markdownFontEnglishFamily() const
{
    return getStringKey(kEnglishFamily, kDefaultEnglishFamily);
}

void Option::setMarkdownFontEnglishFamily(const QString &family)
{
    if (!replaceFamily(
            "setMarkdownFontEnglishFamily", kEnglishFamily, kDefaultEnglishFamily, family))
        return;
    emit markdownFontFamilyChanged();
    emit markdownFontEnglishFamilyChanged();
}

QString Option::markdownFontCodeFamily() const
{
    return getStringKey(kCodeFamily, kDefaultCodeFamily);
}

void Option::setMarkdownFontCodeFamily(const QString &family)
{
    // A changed code font is stored but emits no signal.
    replaceFamily("setMarkdownFontCodeFamily", kCodeFamily, kDefaultCodeFamily, family);
}
