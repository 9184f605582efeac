#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

class QTranslator;

namespace stone {

// Where the language choice is kept (the global settings store's key
// "pennaro_language") and who re-translates the screens after a switch; the
// application manager wires them to the store and its QML engine.
struct LanguageSettings
{
    std::function<QString()> read;
    std::function<void(const QString &)> write;
    std::function<void()> retranslate;
};

// The user-interface language (QML context property "Language"): installs
// the Qt translation catalogue ":/resources/Chinese.qm" or
// ":/resources/English.qm" and has the screens re-translated. Main thread.
class Language : public QObject
{
    Q_OBJECT
public:
    Language(LanguageSettings settings, QObject *parent = nullptr);
    ~Language() override;

    // Applies the stored choice; without one, "chinese" when the system
    // locale's language is Chinese and "english" otherwise, and stores it.
    void init();

    // "chinese" or "english". Any other text, or a catalogue that does not
    // load, is logged and changes nothing.
    Q_INVOKABLE void setLanguage(QString type);
    // Empty until a language has been set.
    Q_INVOKABLE QString getLanguage() const { return language_; }

    // The choice for a system locale: "chinese" or "english".
    static QString LanguageForLocale(const QLocale &locale);

signals:
    void languageChanged();

private:
    LanguageSettings settings_;
    QTranslator *translator_ = nullptr;
    QString language_;
};

} // namespace stone
