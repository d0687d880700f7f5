// The plug-in's resource collection as the build makes it: the twenty
// translation files with the rows of en.ts in the context "Global", texts that
// keep the English text's placeholders, blanks and escaped ampersands, the
// lookup that falls back to the key, and the drawn images with their sizes.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QAccessibleInterface>
#include <QByteArray>
#include <QDataStream>
#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRegularExpression>
#include <QResource>
#include <QSet>
#include <QStringList>
#include <QTranslator>
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LauncherApp.h"
#include "WidgetImage.h"

namespace {

// The codes of the twenty translation files.
const char* const kLanguages[] = {"ar", "de", "en", "es", "fr",    "hi",    "id",
                                  "it", "ja", "ko", "ms", "pl",    "pt_BR", "ru",
                                  "th", "tl", "tr", "vi", "zh_CN", "zh_TW"};
// Every row of the translations is looked up in this context; lookups in any other context come
// back empty.
const char kContext[] = "Global";

// Points into the source tree, so en.ts and init.json are read as checked in rather than from the
// built collection.
QString SourceFile(const char* relative) {
    return QString::fromUtf8(HALVORIN_SOURCE_DIR) + QStringLiteral("/Halvorin/resource/") +
           QString::fromLatin1(relative);
}

// One row of en.ts: the key and its English text (empty for a row without).
struct Row {
    QString key;
    QString english;

    // What the windows show for the key in English.
    QString shown() const { return english.isEmpty() ? key : english; }
    // Keys all in capitals with no space are message keys; keys with a space or a lower-case
    // letter count as product names here.
    bool isUpperCaseKey() const { return key == key.toUpper() && !key.contains(QLatin1Char(' ')); }
};

// Takes each message element's source and translation texts; a message without a translation
// element gets an empty english. If the file cannot be read, it records a failure and returns no
// rows, which SetUp's count check then reports too.
std::vector<Row> EnglishRows() {
    std::vector<Row> rows;
    QFile file(SourceFile("translations/en.ts"));
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        ADD_FAILURE() << "cannot read " << file.fileName().toStdString();
        return rows;
    }
    const QDomNodeList messages = document.elementsByTagName(QStringLiteral("message"));
    for (int i = 0; i < messages.count(); ++i) {
        const QDomElement message = messages.at(i).toElement();
        rows.push_back({message.firstChildElement(QStringLiteral("source")).text(),
                        message.firstChildElement(QStringLiteral("translation")).text()});
    }
    return rows;
}

// Loads from the registered collection. A failed load is recorded, but the empty translator is
// still returned, so its lookups give empty texts.
std::unique_ptr<QTranslator> LoadTranslation(const QString& language) {
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral(":/resource/") + language + QStringLiteral(".qm"))) {
        ADD_FAILURE() << "cannot load " << language.toStdString() << ".qm";
    }
    return translator;
}

QString Translate(const QTranslator& translator, const QString& key) {
    // -1 asks for no plural form; a key that is not found yields an empty string.
    return translator.translate(kContext, key.toUtf8().constData(), nullptr, -1);
}

// The printf and Qt placeholders in order: "%s of %1" => "%s %1".
std::string Placeholders(const QString& text) {
    // Matches % followed by digits (Qt's %1) or by one letter or a second % (printf's %s and %%).
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|[A-Za-z%])"));
    QStringList found;
    auto match = placeholder.globalMatch(text);
    while (match.hasNext()) {
        found << match.next().captured();
    }
    return found.join(QLatin1Char(' ')).toStdString();
}

// The blanks that begin and end the text: " Retry " => (1, 1).
std::pair<int, int> OuterBlanks(const QString& text) {
    int leading = 0;
    while (leading < text.size() && text[leading] == QLatin1Char(' ')) {
        ++leading;
    }
    int trailing = 0;
    // The trailing count stops where the leading run ends, so an all-blank text of three spaces
    // gives (3, 0), not (3, 3).
    while (trailing < text.size() - leading &&
           text[text.size() - 1 - trailing] == QLatin1Char(' ')) {
        ++trailing;
    }
    return {leading, trailing};
}

// The plug-in's collection registered, and the rows of en.ts.
class CollectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every :/resource/ path in the tests depends on this collection being registered.
        ASSERT_TRUE(resources_.registered());
        rows_ = EnglishRows();
        // 69 fixes the size of en.ts: adding or dropping a row fails here until the number is
        // updated.
        ASSERT_EQ(rows_.size(), 69u);
    }

    // Every translation file of the collection, loaded, by language code.
    static std::vector<std::pair<QString, std::unique_ptr<QTranslator>>> Translations() {
        // Loads each language afresh on every call; each translator is owned by its pair.
        std::vector<std::pair<QString, std::unique_ptr<QTranslator>>> translations;
        for (const char* language : kLanguages) {
            const QString code = QString::fromLatin1(language);
            translations.emplace_back(code, LoadTranslation(code));
        }
        return translations;
    }

    halvorin_test::RegisteredCollection resources_{QString::fromUtf8(HALVORIN_PLUGIN_RCC)};
    std::vector<Row> rows_;
};

TEST_F(CollectionTest, InitFileNamesATranslatedProductAndOffersEveryTranslation) {
    std::vector<Row> products;
    for (const Row& row : rows_) {
        if (!row.isUpperCaseKey()) {
            products.push_back(row);
        }
    }
    // Seven product rows, exactly one of them without English text, so that row shows its key.
    ASSERT_EQ(products.size(), 7u);
    EXPECT_EQ(std::count_if(products.begin(), products.end(),
                            [](const Row& row) { return row.english.isEmpty(); }),
              1);

    QFile file(SourceFile("init.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject init = QJsonDocument::fromJson(file.readAll()).object();
    // The product name in init.json must be one of the product keys, so it has a translation row.
    const QString productName = init.value(QStringLiteral("app_name")).toString();
    EXPECT_TRUE(std::any_of(products.begin(), products.end(), [&](const Row& row) {
        return row.key == productName;
    })) << productName.toStdString();
    QSet<QString> offered;
    // Each language_list entry is an object whose keys are language codes; the set of all keys
    // must equal the twenty shipped files, with none extra and none missing.
    for (const QJsonValue& entry : init.value(QStringLiteral("language_list")).toArray()) {
        for (const QString& code : entry.toObject().keys()) {
            offered.insert(code);
        }
    }
    QSet<QString> shipped;
    for (const char* language : kLanguages) {
        shipped.insert(QString::fromLatin1(language));
    }
    EXPECT_EQ(offered, shipped);
}

TEST_F(CollectionTest, EveryTranslationHoldsEveryRowInContextGlobal) {
    for (const auto& [language, translator] : Translations()) {
        SCOPED_TRACE(language.toStdString());
        // Only English must match en.ts exactly; any other language must simply be non-empty for
        // every row.
        const bool english = language == QLatin1String("en");
        for (const Row& row : rows_) {
            SCOPED_TRACE(row.key.toStdString());
            const QString text = Translate(*translator, row.key);
            if (english) {
                EXPECT_EQ(text, row.english);
            } else {
                EXPECT_FALSE(text.isEmpty());
            }
            // The same key looked up in another context must find nothing, so every row really
            // sits in "Global".
            EXPECT_TRUE(translator->translate("Other", row.key.toUtf8().constData()).isEmpty());
        }
    }
}

TEST_F(CollectionTest, TextsKeepTheEnglishPlaceholdersBlanksAndAmpersands) {
    for (const auto& [language, translator] : Translations()) {
        SCOPED_TRACE(language.toStdString());
        for (const Row& row : rows_) {
            const QString text = Translate(*translator, row.key);
            // An empty translation is skipped, because the lookup then falls back to the key and
            // the text is not this language's.
            if (text.isEmpty()) {
                continue;  // shown as the key
            }
            SCOPED_TRACE(text.toStdString());
            // Compared with shown(), so a row without English is checked against its key: the same
            // placeholders in the same order, and the same leading and trailing blanks.
            EXPECT_EQ(Placeholders(text), Placeholders(row.shown()));
            EXPECT_EQ(OuterBlanks(text), OuterBlanks(row.shown()));
            // A lone "&" would turn the next letter of a button into a mnemonic.
            EXPECT_FALSE(QString(text).remove(QStringLiteral("&&")).contains(QLatin1Char('&')));
        }
        // One says that the program to be updated runs, the other the one to be
        // uninstalled.
        EXPECT_NE(Translate(*translator, QStringLiteral("INSTALL_LAUNCHER_PROGRESS_RUNNING")),
                  Translate(*translator, QStringLiteral("UNINSTALL_LAUNCHER_PROGRESS_RUNNING")));
    }
}

TEST_F(CollectionTest, TextIsTheKeyWithoutATranslation) {
    // getText uses whatever translator is set here; clearing it at the end keeps the shared
    // instance from carrying a translator into later tests.
    CLauncherApp& app = CLauncherApp::instance();
    struct Case {
        const char* name;
        const char* language;  // "xx": no such file
        const char* key;
        QString expected;
    };
    const Case cases[] = {
        {"blanks kept", "en", "RETRY", QStringLiteral(" Retry ")},
        {"placeholder kept", "en", "UNINSTALL_TITLE",
         QStringLiteral("Are you sure you want to uninstall %s?")},
        {"key missing", "en", "NO_SUCH_KEY", QStringLiteral("NO_SUCH_KEY")},
        {"empty product row", "en", "Cindrath Launcher", QStringLiteral("Cindrath Launcher")},
        {"product row", "en", "Orsand Launcher CN", QStringLiteral("Orsand Launcher (China)")},
        {"localized product", "ja", "Cindrath Launcher", QStringLiteral("Cindrath ランチャー")},
        {"no translation file", "xx", "RETRY", QStringLiteral("RETRY")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        auto translator = std::make_unique<QTranslator>();
        const bool loaded =
            translator->load(QStringLiteral(":/resource/") + QString::fromLatin1(row.language) +
                             QStringLiteral(".qm"));
        // Only the made-up code fails to load, and getText then falls back to the key.
        EXPECT_EQ(loaded, QByteArray(row.language) != "xx");
        app.setTranslatorForTesting(std::move(translator));
        EXPECT_EQ(app.getText(QString::fromUtf8(row.key)), row.expected);
    }
    app.setTranslatorForTesting(nullptr);
    // With no translator at all, the key comes back unchanged.
    EXPECT_EQ(app.getText(QStringLiteral("RETRY")), QStringLiteral("RETRY"));
}

TEST_F(CollectionTest, AgreeButtonShowsASingleAmpersand) {
    CLauncherApp& app = CLauncherApp::instance();
    app.setTranslatorForTesting(LoadTranslation(QStringLiteral("en")));
    // A button shows "&&" as one "&"; the accessible name checked below is that shown form.
    QPushButton button(app.getText(QStringLiteral("AGREE_AND_CONTINUE")));
    app.setTranslatorForTesting(nullptr);

    // The name a screen reader gives is the text as the button shows it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Accept & Continue"));
}

TEST_F(CollectionTest, InstallBackgroundsAreOnePictureAtTwiceTheWindowsSize) {
    const QImage first(QStringLiteral(":/resource/bg_install.png"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(1540, 880));
    // Rounded like the central widget: clear corners, an opaque middle.
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(first.pixel(1539, 879)), 0);
    EXPECT_EQ(qAlpha(first.pixel(770, 440)), 255);
    // The other two backgrounds must be the same image, pixel for pixel.
    for (const char* name : {"bg_installing.png", "bg_install_finish.png"}) {
        SCOPED_TRACE(name);
        const QImage image(QStringLiteral(":/resource/") + QString::fromLatin1(name));
        EXPECT_EQ(image, first);
    }
}

TEST_F(CollectionTest, IconHoldsSixSizesOf32Bits) {
    const QString path = QStringLiteral(":/resource/big.ico");
    // The icon is stored zlib-compressed in the collection; QFile reading the resource still
    // yields the uncompressed bytes.
    EXPECT_EQ(QResource(path).compressionAlgorithm(), QResource::ZlibCompression);

    // The icon directory: ICONDIR, then one 16-byte entry per image.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QDataStream in(&file);
    // ICO headers are little-endian.
    in.setByteOrder(QDataStream::LittleEndian);
    quint16 reserved = 1;
    quint16 type = 0;
    quint16 count = 0;
    in >> reserved >> type >> count;
    EXPECT_EQ(reserved, 0);
    EXPECT_EQ(type, 1);  // an icon, not a cursor
    const int sizes[] = {16, 32, 48, 64, 128, 256};
    // Entries are read in the order of sizes, so the icon must list them from 16 up to 256.
    ASSERT_EQ(count, std::size(sizes));
    for (int size : sizes) {
        SCOPED_TRACE(size);
        quint8 width = 0;
        quint8 height = 0;
        quint8 colours = 0;
        quint8 zero = 0;
        quint16 planes = 0;
        quint16 bits = 0;
        quint32 bytes = 0;
        quint32 offset = 0;
        in >> width >> height >> colours >> zero >> planes >> bits >> bytes >> offset;
        EXPECT_EQ(width, size & 0xFF);  // 256 is written as 0
        EXPECT_EQ(height, size & 0xFF);
        EXPECT_EQ(planes, 1);
        EXPECT_EQ(bits, 32);
    }

    // Each image is then decoded to check its real size and its alpha: a clear corner and an
    // opaque centre.
    QImageReader reader(path);
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    ASSERT_EQ(reader.imageCount(), static_cast<int>(std::size(sizes)));
    for (int i = 0; i < reader.imageCount(); ++i) {
        SCOPED_TRACE(sizes[i]);
        ASSERT_TRUE(reader.jumpToImage(i));
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(sizes[i], sizes[i]));
        EXPECT_TRUE(image.hasAlphaChannel());
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(image.pixel(sizes[i] / 2, sizes[i] / 2)), 255);
    }
}

}  // namespace
