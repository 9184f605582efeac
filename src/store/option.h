#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

namespace pennaro {
class Section;
}

// What the settings object needs from pieces above the store: the
// start-at-login entry and the page editor. Empty members stand for "not
// there": start at login then never reads back as requested, and editor
// changes only store the setting.
struct OptionHooks
{
    std::function<void(bool)> setLaunchAtLogin;
    std::function<bool()> launchAtLogin;
    // Switches the bound page editor's part-of-speech colouring, repaints it
    // and re-highlights its document; does nothing when no editor is bound.
    std::function<void(bool)> applyChineseHighlight;
    // Reloads the bound page editor's page; does nothing when none is bound.
    std::function<void()> reloadEditor;
    // Whether the desktop shows a system tray; closing to a tray that is not
    // there would leave no way back to the window.
    std::function<bool()> systemTrayAvailable;
    // Gives the page renderer the markdown line height setting;
    // the settings object itself knows no renderer.
    std::function<void(int)> applyLineHeight;
};

// The user's settings. Synced settings are one JSON object of string values
// in the hidden page "option" (notebook -1, section "configs"), re-parsed on
// every access; until load() has found that page every reader answers its
// default and page writes are dropped. Machine-local settings live in the
// global settings store. Main thread only.
//
// The page is peer data (other devices write it): a member that is not a
// string reads as missing, and a text that is not a JSON object is kept aside
// in the user's store and replaced by "{}" when the page is loaded or written.
class Option : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int noActionAutoSaveInterval READ noActionAutoSaveInterval WRITE
            setNoActionAutoSaveInterval NOTIFY noActionAutoSaveIntervalChanged)
    Q_PROPERTY(bool isSwitchNoteAutoSave READ isSwitchNoteAutoSave WRITE setIsSwitchNoteAutoSave
            NOTIFY isSwitchNoteAutoSaveChanged)
    Q_PROPERTY(bool isLoseFocusAutoSave READ isLoseFocusAutoSave WRITE setIsLoseFocusAutoSave NOTIFY
            isLoseFocusAutoSaveChanged)
    Q_PROPERTY(bool isSaveNoSence READ isSaveNoSence NOTIFY isSaveNoSenceChanged)
    Q_PROPERTY(bool isAutoStart READ isAutoStart WRITE setIsAutoStart NOTIFY isAutoStartChanged)
    Q_PROPERTY(bool isLaunchMinimal READ isLaunchMinimal WRITE setIsLaunchMinimal NOTIFY
            isLaunchMinimalChanged)
    Q_PROPERTY(
        bool isCloseToTray READ isCloseToTray WRITE setIsCloseToTray NOTIFY isCloseToTrayChanged)
    Q_PROPERTY(QString accountApiBase READ accountApiBase WRITE setAccountApiBase NOTIFY
            accountApiBaseChanged)
    Q_PROPERTY(QString themeName READ themeName WRITE setThemeName NOTIFY themeNameChanged)
    Q_PROPERTY(bool isYoudao READ isYoudao WRITE setIsYoudao NOTIFY isYoudaoChanged)
    Q_PROPERTY(bool isChineseHighlight READ isChineseHighlight WRITE setIsChineseHighlight NOTIFY
            isChineseHighlightChanged)
    Q_PROPERTY(bool isChineseSpace READ isChineseSpace WRITE setIsChineseSpace NOTIFY
            isChineseSpaceChanged)
    Q_PROPERTY(int markdownFontSize READ markdownFontSize WRITE setMarkdownFontSize NOTIFY
            markdownFontSizeChanged)
    Q_PROPERTY(int markdownLineHeight READ markdownLineHeight WRITE setMarkdownLineHeight NOTIFY
            markdownLineHeightChanged)
    Q_PROPERTY(int markdownCodeLineHeight READ markdownCodeLineHeight WRITE
            setMarkdownCodeLineHeight NOTIFY markdownCodeLineHeightChanged)
    Q_PROPERTY(QString markdownFontFamily READ markdownFontFamily NOTIFY markdownFontFamilyChanged)
    Q_PROPERTY(QString markdownFontChineseFamily READ markdownFontChineseFamily WRITE
            setMarkdownFontChineseFamily NOTIFY markdownFontChineseFamilyChanged)
    Q_PROPERTY(QString markdownFontEnglishFamily READ markdownFontEnglishFamily WRITE
            setMarkdownFontEnglishFamily NOTIFY markdownFontEnglishFamilyChanged)
    Q_PROPERTY(QString markdownFontCodeFamily READ markdownFontCodeFamily WRITE
            setMarkdownFontCodeFamily NOTIFY markdownFontCodeFamilyChanged)

public:
    explicit Option(QObject *parent = nullptr);
    ~Option() override;

    void setHooks(OptionHooks hooks) { hooks_ = std::move(hooks); }
    // The settings page; null before load().
    pennaro::Section *page() const { return page_; }

    // Called through the vtable by the page controller, the editor cache
    // delegate and the QML facade: keep this order.
    virtual QString themeName() const;
    virtual void setThemeName(const QString &name);
    virtual bool isSwitchNoteAutoSave() const;
    virtual bool isSaveNoSence() const;
    virtual bool isLoseFocusAutoSave() const;
    virtual bool isAutoStart() const;
    virtual bool isLaunchMinimal() const;
    virtual void setIsLaunchMinimal(bool on);
    virtual void setIsCloseToTray(bool on);
    // The stored setting, honoured only while a system tray is available.
    virtual bool isCloseToTray() const;
    // Seconds, 0 (off) to 120, the range the settings screen offers: the
    // page is synced, and a number from another device could be any text.
    virtual int noActionAutoSaveInterval() const;
    virtual void setIsLoseFocusAutoSave(bool on);
    virtual void setIsSwitchNoteAutoSave(bool on);
    virtual void setNoActionAutoSaveInterval(int seconds);
    // Stores the state only when start at login reads back as requested;
    // otherwise broadcasts "message.error" with "option.setAutoStart".
    virtual void setIsAutoStart(bool on);

    bool isYoudao() const;
    void setIsYoudao(bool on);
    bool isChineseHighlight() const;
    void setIsChineseHighlight(bool on);
    bool isChineseSpace() const;
    void setIsChineseSpace(bool on);
    int markdownFontSize() const;
    void setMarkdownFontSize(int size);
    int markdownLineHeight() const;
    void setMarkdownLineHeight(int factor);
    int markdownCodeLineHeight() const;
    void setMarkdownCodeLineHeight(int factor);
    // The English family, ", ", the Chinese family.
    QString markdownFontFamily() const;
    QString markdownFontChineseFamily() const;
    void setMarkdownFontChineseFamily(const QString &family);
    QString markdownFontEnglishFamily() const;
    void setMarkdownFontEnglishFamily(const QString &family);
    QString markdownFontCodeFamily() const;
    void setMarkdownFontCodeFamily(const QString &family);

    // The member's text; empty when there is no page, the page is not a JSON
    // object, or the member is missing or not a string.
    Q_INVOKABLE QString getKey(const QString &key) const;
    Q_INVOKABLE QString getStringKey(const QString &key, const QString &default_value) const;
    // The default when the text is empty; else whether it is exactly "true".
    Q_INVOKABLE bool getBoolKey(const QString &key, bool default_value) const;
    // The default when the text is empty; else the decimal integer, 0 when
    // the text is not one.
    Q_INVOKABLE int getIntKey(const QString &key, int default_value) const;
    // Sets the member, then writes, saves (touching modify_time) and syncs
    // the page. Nothing happens before load().
    Q_INVOKABLE void saveKey(const QString &key, const QString &value);
    Q_INVOKABLE void saveBoolKey(const QString &key, bool value);
    Q_INVOKABLE void saveIntKey(const QString &key, int value);
    // Finds or creates the page, rewrites it normalised and syncs it, and
    // applies the line height to the text styles. Nothing happens without a
    // hidden notebook.
    Q_INVOKABLE void load();
    // Rewrites the page normalised when it holds JSON.
    Q_INVOKABLE void save();
    // Machine-local: the version is never synced.
    Q_INVOKABLE void ignoreVersion(const QString &version);
    // Machine-local: where the account service answers ("https://host" or,
    // for a service on this machine, "http://127.0.0.1:port"); empty until
    // set up, and then the account forms call nothing.
    QString accountApiBase() const;
    void setAccountApiBase(const QString &base);
    Q_INVOKABLE bool isVersionIgnored(const QString &version) const;

signals:
    void noActionAutoSaveIntervalChanged();
    void isSwitchNoteAutoSaveChanged();
    void isLoseFocusAutoSaveChanged();
    void isSaveNoSenceChanged();
    void isAutoStartChanged();
    void isLaunchMinimalChanged();
    void accountApiBaseChanged();
    void isCloseToTrayChanged();
    void themeNameChanged();
    void isYoudaoChanged();
    void isChineseHighlightChanged();
    void isChineseSpaceChanged();
    void markdownFontSizeChanged();
    void markdownLineHeightChanged();
    void markdownCodeLineHeightChanged();
    void markdownFontFamilyChanged();
    void markdownFontChineseFamilyChanged();
    void markdownFontEnglishFamilyChanged();
    void markdownFontCodeFamilyChanged();

private:
    // The page's JSON object for a write; a text that is not one is kept
    // aside and replaced by an empty object. False when there is no page or
    // the bad text could not be kept aside.
    bool pageObject(nlohmann::json &object) const;
    bool writePage(const nlohmann::json &object);
    bool writeKey(const QString &key, const QString &value);
    // writeKey unless `value` equals `current`; true when written.
    bool replaceKey(const QString &key, const QString &current, const QString &value);
    bool replaceBool(const QString &key, bool default_value, bool value);
    bool replaceInt(const QString &key, int default_value, int value);
    bool replaceFamily(const char *setter, const QString &key, const QString &default_value,
        const QString &family);
    void applyLineHeight() const;

    pennaro::Section *page_ = nullptr;
    OptionHooks hooks_;
};
