/*
 * Chooses and installs the Qt translation catalogue for the interface language. init reads the
 * stored choice through the settings callbacks, falls back to the system locale and stores that.
 * setLanguage maps the choice to a catalogue and loads it into a new translator. Only when that
 * load succeeds does it store the choice, swap the installed translator and ask for
 * re-translation. The object keeps at most one installed translator, which it removes again when
 * destroyed.
 */
#include "language.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLocale>
#include <QMetaEnum>
#include <QTranslator>

#include <memory>

namespace stone {

namespace {

// Only the exact lowercase names map to a catalogue; any other text, "Chinese" included, gives an
// empty path, which setLanguage rejects.
QString CatalogueFor(const QString &type)
{
    if (type == QLatin1String("chinese"))
        return QStringLiteral(":/resources/Chinese.qm");
    if (type == QLatin1String("english"))
        return QStringLiteral(":/resources/English.qm");
    return QString();
}

} // namespace

Language::Language(LanguageSettings settings, QObject *parent)
    : QObject(parent)
    , settings_(std::move(settings))
{
}

Language::~Language()
{
    if (translator_)
        QCoreApplication::removeTranslator(translator_);
}

QString Language::LanguageForLocale(const QLocale &locale)
{
    // The enum key of the locale's language, such as "Chinese", is lowercased and compared; every
    // other language, including a value without a key (an empty name), gives "english".
    const char *name = QMetaEnum::fromType<QLocale::Language>().valueToKey(locale.language());
    return QString::fromLatin1(name).toLower() == QLatin1String("chinese")
        ? QStringLiteral("chinese")
        : QStringLiteral("english");
}

void Language::init()
{
    // A missing read callback counts the same as no stored choice.
    QString type = settings_.read ? settings_.read() : QString();
    if (type.isEmpty()) {
        type = LanguageForLocale(QLocale::system());
        if (settings_.write)
            settings_.write(type);
    }
    setLanguage(type);
}

void Language::setLanguage(QString type)
{
    // A fresh translator: loading into the installed one would empty it first,
    // losing the current language when the new catalogue fails.
    const QString catalogue = CatalogueFor(type);
    auto translator = std::make_unique<QTranslator>(this);
    if (catalogue.isEmpty() || !translator->load(catalogue)) {
        qDebug() << "error load language:" << type;
        return;
    }
    if (settings_.write)
        settings_.write(type);
    language_ = type;
    if (translator_) {
        QCoreApplication::removeTranslator(translator_);
        // The old translator is taken out of the application before it is released, and its
        // deletion waits for the event loop.
        translator_->deleteLater();
    }
    // Ownership passes from the unique_ptr to translator_ and this parent object; on the failure
    // path above, the unique_ptr deletes the unused translator instead.
    translator_ = translator.release();
    QCoreApplication::installTranslator(translator_);
    if (settings_.retranslate)
        settings_.retranslate();
}

} // namespace stone
