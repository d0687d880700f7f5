// The install and uninstall windows and every message box they show, in each
// of the twenty languages, with the fonts that the set-up installs: every
// label, button and check box on screen shows its whole text, each character
// with a glyph of its own, and the windows read in the language's direction.
// In English the widgets that may grow for a translation keep the layout's
// own sizes and places.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRawFont>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "InstallTestSupport.h"
#include "InstallWindow.h"
#include "KeptService.h"
#include "LauncherApp.h"
#include "MsgBox.h"
#include "UninstallWindow.h"
#include "WidgetImage.h"
#include "WindowEvents.h"
#include "halvorin_test/TempDir.h"
#include "halvorin_test/TestEnvironment.h"
#include "widgets/EllipsisCheckbox.h"
#include "widgets/TextFit.h"

namespace {

using namespace install_test;

std::string Name(const QWidget& widget) {
    const QString name = widget.objectName();
    return (name.isEmpty() ? QString::fromLatin1(widget.metaObject()->className()) : name)
        .toStdString();
}

bool IsRichText(const QLabel& label) {
    return label.textFormat() == Qt::RichText ||
           (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

// The text as the widget shows it: a button's "&&" is one "&", rich text
// without its markup; the blanks around it show nothing.
QString ShownText(const QWidget& widget) {
    QString text;
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        text = label->text();
        if (IsRichText(*label)) {
            QTextDocument document;
            document.setHtml(text);
            text = document.toPlainText();
        }
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        text = button->text();
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    } else if (const auto* edit = qobject_cast<const QTextEdit*>(&widget)) {
        text = edit->toPlainText();
    }
    return text.trimmed();
}

// Every character of the text is drawn with a glyph of a font that has it:
// the text is laid out as Qt lays it out for the widget, falling back from
// the widget's font to the others it names and the system's, and no glyph
// is a font's "missing" glyph (index 0, the empty box).
void ExpectGlyphs(const QWidget& widget, const QString& text) {
    const QFont font = widget.font();
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        QTextLayout layout(paragraph, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (const quint32 glyph : run.glyphIndexes()) {
                if (glyph == 0) {
                    ADD_FAILURE() << Name(widget) << ": no glyph in "
                                  << run.rawFont().familyName().toStdString() << " for part of \""
                                  << paragraph.toStdString() << "\"";
                    break;
                }
            }
        }
    }
}

// A text laid out in `size` fits a room no smaller.
void ExpectFits(const QWidget& widget, const QString& text, const QSizeF& size,
                const QSizeF& room) {
    EXPECT_LE(size.width(), room.width())
        << Name(widget) << " cuts the width of \"" << text.toStdString() << "\"";
    EXPECT_LE(size.height(), room.height())
        << Name(widget) << " cuts the height of \"" << text.toStdString() << "\"";
}

// Lines of text, aligned vertically in their room as `alignment` says, fit
// when none is wider than the room and the letters' ink lies within the
// room's height: the room clips the text, but the line gap of a font above
// and below its letters may stand out.
void ExpectLinesFit(const QWidget& widget, const QString& text, Qt::Alignment alignment,
                    const QSizeF& room) {
    std::vector<TextLine> lines;
    qreal height = 0;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        lines.push_back(MeasureTextLine(widget.font(), part));
        height += lines.back().box.height();
        EXPECT_LE(lines.back().box.width(), room.width())
            << Name(widget) << " cuts the width of \"" << part.toStdString() << "\"";
    }
    qreal top = 0;
    if (alignment & Qt::AlignBottom) {
        top = room.height() - height;
    } else if (alignment & Qt::AlignVCenter) {
        top = (room.height() - height) / 2;
    }
    EXPECT_GE(top + lines.front().inkTop, -kInkBleed)
        << Name(widget) << " cuts the top of \"" << text.toStdString() << "\"";
    const qreal lastTop = top + height - lines.back().box.height();
    EXPECT_LE(lastTop + lines.back().inkBottom, room.height() + kInkBleed)
        << Name(widget) << " cuts the bottom of \"" << text.toStdString() << "\"";
}

// The text's size when laid out as the widget lays it out, against the room
// that the widget gives it (a check box that elides needs none).
void ExpectTextFits(QWidget& widget, const QString& text) {
    const QFontMetricsF metrics(widget.font());
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        const QRectF room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                           -label->margin(), -label->margin());
        if (IsRichText(*label)) {
            QTextDocument document;
            document.setDefaultFont(label->font());
            document.setDocumentMargin(0);
            document.setHtml(label->text());
            document.setTextWidth(label->wordWrap() ? room.width() : -1);
            ExpectFits(widget, text, QSizeF(document.idealWidth(), document.size().height()),
                       room.size());
            return;
        }
        if (!label->wordWrap()) {
            ExpectLinesFit(widget, text, label->alignment(), room.size());
            return;
        }
        const int flags =
            int(QStyle::visualAlignment(label->layoutDirection(), label->alignment())) |
            Qt::TextWordWrap;
        ExpectFits(widget, text, metrics.boundingRect(room, flags, label->text()).size(),
                   room.size());
    } else if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
        const auto* ellipsis = qobject_cast<CEllipsisCheckbox*>(box);
        if (ellipsis != nullptr && ellipsis->elide) {
            return;
        }
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect room = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        ExpectLinesFit(widget, text, Qt::AlignVCenter, room.size());
    } else if (auto* button = qobject_cast<QPushButton*>(&widget)) {
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        const QRect room =
            button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        ExpectLinesFit(widget, text, Qt::AlignVCenter, room.size());
    } else if (auto* edit = qobject_cast<QTextEdit*>(&widget)) {
        const QTextDocument* document = edit->document();
        ExpectFits(widget, text, QSizeF(document->idealWidth(), document->size().height()),
                   edit->viewport()->size());
    }
}

// Checks every label, button, check box and text field that shows a text on
// the screen below `root`.
void ExpectTextsWhole(QWidget& root) {
    root.ensurePolished();
    QCoreApplication::sendPostedEvents();
    for (QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisible()) {
            continue;
        }
        const QString text = ShownText(*widget);
        if (text.isEmpty()) {
            continue;
        }
        SCOPED_TRACE(Name(*widget));
        ExpectGlyphs(*widget, text);
        ExpectTextFits(*widget, text);
    }
}

// Shows the window's page without the work that its page change starts.
void ShowPage(QWidget& window, int page) {
    window.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->setCurrentIndex(page);
}

// The plug-in's collection, the application's font and one language's
// translation, as the start-up leaves them.
class WindowLanguagesTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        ASSERT_TRUE(resources_.registered());
        font_ = QApplication::font();
        CLauncherApp::initFont();
        auto translator = std::make_unique<QTranslator>();
        ASSERT_TRUE(
            translator->load(QStringLiteral(":/resource/") + language() + QStringLiteral(".qm")));
        CLauncherApp::instance().setTranslatorForTesting(std::move(translator));
        options_ = ConfigureRun(0, dir_ / "root");
        halvorin_test::FreshMachineFolder();
    }
    void TearDown() override {
        CLauncherApp::instance().setTranslatorForTesting(nullptr);
        QApplication::setFont(font_);
    }

    // The installed copy that the install window finds: its version code,
    // none with 0 (a fresh install).
    void setInstalledVersion(DWORD version) {
        if (version == 0) {
            halvorin_test::FreshMachineFolder();
            return;
        }
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString((dir_ / "installed").string())));
        SetString(HKEY_LOCAL_MACHINE, kInstallKey, L"InstallLocation",
                  (dir_ / "installed").wstring());
        SetDword(HKEY_LOCAL_MACHINE, kInstallKey, L"VersionCode", version);
    }

    // The install window's three modes: the installed copy it finds and the
    // install button's English text.
    struct InstallMode {
        const char* name;
        DWORD installedVersion;  // 0: none installed
        const char* englishText;
    };
    static constexpr InstallMode kInstallModes[] = {{"fresh install", 0, "Install"},
                                                    {"update", 1001, "Update"},
                                                    {"reinstall", 1002, "Re-Install"}};

    // Shows the install window's main page in each mode to `check`.
    void forEachInstallMode(
        const std::function<void(const InstallMode&, CInstallWindow&)>& check) {
        for (const InstallMode& mode : kInstallModes) {
            SCOPED_TRACE(mode.name);
            setInstalledVersion(mode.installedVersion);
            CInstallWindow window;
            KeepForTheProcess(window.service);
            window.show();
            check(mode, window);
        }
    }

    static QString language() { return QString::fromLatin1(GetParam()); }
    static QString text(const char* key) {
        return CLauncherApp::instance().getText(QString::fromLatin1(key));
    }

    halvorin_test::RegisteredCollection resources_{QString::fromUtf8(HALVORIN_PLUGIN_RCC)};
    halvorin_test::TempDir dir_{"window-languages"};
    std::shared_ptr<tagOptions> options_;
    QFont font_;
};

TEST_P(WindowLanguagesTest, EveryTextIsWholeAndDrawn) {
    // The main page in each install mode (the button's text), then the
    // other pages with their longest progress texts.
    forEachInstallMode([](const InstallMode&, CInstallWindow& window) {
        SCOPED_TRACE("main page");
        ExpectTextsWhole(window);
    });

    // The other pages of both windows, their progress labels with their
    // longest texts.
    CInstallWindow window;
    KeepForTheProcess(window.service);
    window.show();
    CUninstallWindow uninstall;
    KeepForTheProcess(uninstall.serviceForTesting());
    uninstall.show();
    CUpdateDownloadProgressEvent download;
    download.percent = 100;
    download.speed = 1024;  // "1024.00BYTE/S", the longest speed
    CUpdateInstallProgressEvent install;
    install.value = 100;
    CUpdateUninstallProgressEvent uninstalling;
    uninstalling.value = 100;
    struct Page {
        const char* name;
        QWidget* window;
        int index;
        QEvent* progress;  // null: none
    };
    const Page pages[] = {
        {"download page", &window, CInstallWindow::DOWNLOAD_PAGE, &download},
        {"install page", &window, CInstallWindow::INSTALL_PAGE, &install},
        {"finish page", &window, CInstallWindow::FINISH_PAGE, nullptr},
        {"confirm page", &uninstall, CUninstallWindow::CONFIRM_PAGE, nullptr},
        {"uninstalling page", &uninstall, CUninstallWindow::UNINSTALLING_PAGE, &uninstalling},
        {"finished page", &uninstall, CUninstallWindow::FINISHED_PAGE, nullptr},
    };
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        ShowPage(*page.window, page.index);
        if (page.progress != nullptr) {
            QCoreApplication::sendEvent(page.window, page.progress);
        }
        ExpectTextsWhole(*page.window);
    }
    ShowPage(window, CInstallWindow::MAIN_PAGE);

    // The agreement box, as the install button opens it.
    bool agreementShown = false;
    QTimer::singleShot(0, &window, [&] {
        auto* box = window.findChild<CMsgBox*>();
        ASSERT_NE(box, nullptr);
        SCOPED_TRACE("agreement box");
        agreementShown = true;
        ExpectTextsWhole(*box);
        box->done(MSGBOX_RESULT_CLOSE);
    });
    window.findChild<QPushButton*>(QStringLiteral("installButton"))->click();
    EXPECT_TRUE(agreementShown);

    // The other boxes of both windows: content, first and second button.
    struct Box {
        const char* content;
        const char* first;
        const char* second;
    };
    const Box boxes[] = {
        {"INSTALL_MSGBOX_QUIT", "INSTALL_MSGBOX_CANCEL", "INSTALL_MSGBOX_CONFIRM"},
        {"INSTALL_CHKRUN_OK", nullptr, "INSTALL_MSGBOX_CONFIRM"},
        {"INSTALL_LAUNCHER_PROGRESS_RUNNING", nullptr, "INSTALL_MSGBOX_CONFIRM"},
        {"DISK_SPACE_NOT_ENOUGH", nullptr, "INSTALL_MSGBOX_CONFIRM"},
        {"INSTALLED_CHKDIR_TIP", nullptr, "INSTALL_MSGBOX_CONFIRM"},
        {"DISK_SPACE_NOT_EXIST", nullptr, "INSTALL_MSGBOX_CONFIRM"},
        {"GAME_INSTALL_PATH_TOO_LONG", nullptr, "INSTALL_MSGBOX_CONFIRM"},
        {"DOWNLOAD_FAILED_TIPS", "REINSTALL", "RETRY"},
        {"INSTALL_FAILED_TIPS", "EXIT_INSTALL", "RETRY"},
        {"UNINSTALL_LAUNCHER_PROGRESS_RUNNING", nullptr, "INSTALL_MSGBOX_CONFIRM"},
    };
    for (const Box& row : boxes) {
        SCOPED_TRACE(row.content);
        CMsgBox box(text("INSTALL_MSGBOX_HINT"), text(row.content),
                    row.first != nullptr ? text(row.first) : QString(), text(row.second), &window);
        box.show();
        ExpectTextsWhole(box);
    }
}

// Where the widget's rectangle `rect` lies in `ancestor`.
QRectF InAncestor(const QWidget& widget, const QWidget& ancestor, const QRectF& rect) {
    return rect.translated(widget.mapTo(&ancestor, QPoint(0, 0)));
}

TEST_P(WindowLanguagesTest, ReadsInTheLanguagesDirection) {
    const Qt::LayoutDirection direction = QLocale(language()).textDirection();
    const bool rightToLeft = direction == Qt::RightToLeft;
    CInstallWindow window;
    KeepForTheProcess(window.service);
    window.show();
    EXPECT_EQ(window.layoutDirection(), direction);

    // The agreement sentence begins right beside its box: the box's text
    // room (26 - 16 pixels) and a letter's side bearing apart.
    auto* box = window.findChild<QCheckBox*>(QStringLiteral("agreementCheckBox"));
    auto* sentence = window.findChild<QTextEdit*>(QStringLiteral("clickableTextEdit"));
    ASSERT_NE(box, nullptr);
    ASSERT_NE(sentence, nullptr);
    QStyleOptionButton option;
    option.initFrom(box);
    const QRectF indicator = InAncestor(
        *box, window, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box));
    const QTextLine firstLine = sentence->document()->firstBlock().layout()->lineAt(0);
    const QRectF words = InAncestor(*sentence->viewport(), window, firstLine.naturalTextRect());
    const qreal gap =
        rightToLeft ? indicator.left() - words.right() : words.left() - indicator.right();
    EXPECT_GE(gap, 0);
    EXPECT_LE(gap, 14);

    // A message box's title begins at the body's margin on the side where
    // the reading begins (22 pixels, give or take a side bearing).
    CMsgBox msgBox(text("INSTALL_MSGBOX_HINT"), text("INSTALL_MSGBOX_QUIT"),
                   text("INSTALL_MSGBOX_CANCEL"), text("INSTALL_MSGBOX_CONFIRM"), &window);
    msgBox.show();
    auto* body = msgBox.findChild<QWidget*>(QStringLiteral("msgboxBodyWidget"));
    auto* title = msgBox.findChild<QLabel*>(QStringLiteral("msgboxTitle"));
    ASSERT_NE(body, nullptr);
    ASSERT_NE(title, nullptr);
    const QRectF titleText = InAncestor(
        *title, *body,
        QFontMetricsF(title->font())
            .boundingRect(
                title->contentsRect(),
                int(QStyle::visualAlignment(title->layoutDirection(), title->alignment())),
                title->text()));
    const qreal margin = rightToLeft ? body->width() - titleText.right() : titleText.left();
    EXPECT_NEAR(margin, 22, 3);
}

// English keeps the windows' own layout: the room that a longer translation
// may take is never taken by the English texts.
class EnglishLayoutTest : public WindowLanguagesTest {};

// A side or size that the layout alone decides.
constexpr int kFree = -1;

// Where a widget lies on its page: its size and how far its edges are from
// the page's left, top, right and bottom edges.
struct Place {
    const char* name;
    int width;
    int height;
    int left;
    int top;
    int right;
    int bottom;
};

void ExpectPlace(QWidget& page, const Place& place) {
    SCOPED_TRACE(place.name);
    auto* widget = page.findChild<QWidget*>(QString::fromLatin1(place.name));
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible());
    const QRect rect(widget->mapTo(&page, QPoint(0, 0)), widget->size());
    const int found[] = {rect.width(),
                         rect.height(),
                         rect.left(),
                         rect.top(),
                         page.width() - 1 - rect.right(),
                         page.height() - 1 - rect.bottom()};
    const int expected[] = {place.width, place.height, place.left,
                            place.top,   place.right,  place.bottom};
    const char* what[] = {"width", "height", "left", "top", "right", "bottom"};
    for (int i = 0; i < 6; ++i) {
        if (expected[i] != kFree) {
            EXPECT_EQ(found[i], expected[i]) << what[i];
        }
    }
}

TEST_P(EnglishLayoutTest, WindowsKeepTheirOwnSizesAndPlaces) {
    struct Page {
        const char* name;
        bool install;  // else the uninstall window
        int index;
        std::vector<Place> places;
    };
    const Page pages[] = {
        // Margins 26, 0, 26, 24. From the bottom: the row of the autorun box
        // (16) under the agreement row (20 per line), 12 apart, beside the
        // button (48); 20 above it the location box.
        {"main page",
         true,
         CInstallWindow::MAIN_PAGE,
         {{"positionWidget", kFree, 44, 26, kFree, 26, 24 + 48 + 20},
          {"agreementCheckBox", 26, 16, 26, kFree, kFree, 24 + 16 + 12 + 20 - 2 - 16},
          {"clickableTextEdit", 450, 20, 26 + 26, kFree, kFree, 24 + 16 + 12},
          {"autorunCheckBox", 450, 16, 26, kFree, kFree, 24},
          {"installButton", 140, 48, kFree, kFree, 26, 24}}},
        // Margins 30, 0, 30, 26: the label 12 above the 10-pixel bar.
        {"download page",
         true,
         CInstallWindow::DOWNLOAD_PAGE,
         {{"progressLabel", 698, 22, 30, kFree, kFree, 26 + 10 + 12},
          {"downloadProgressBar", kFree, 10, 30, kFree, kFree, 26}}},
        {"install page",
         true,
         CInstallWindow::INSTALL_PAGE,
         {{"progressLabel", 698, 22, 30, kFree, kFree, 26 + 10 + 12},
          {"installProgressBar", kFree, 10, 30, kFree, kFree, 26}}},
        {"finish page",
         true,
         CInstallWindow::FINISH_PAGE,
         {{"finishLabel", kFree, 22, kFree, kFree, kFree, kFree}}},
        // Margins 90, 40, 26, 0; the buttons at the right end of the last row.
        {"confirm page",
         false,
         CUninstallWindow::CONFIRM_PAGE,
         {{"titleLabel", kFree, kFree, 90, 40, 26, kFree},
          {"deleteGameCheckBox", 450, 16, 90, kFree, kFree, kFree},
          {"deleteUserDataCheckBox", 450, 16, 90, kFree, kFree, kFree},
          {"cancelButton", 140, 48, kFree, kFree, kFree, 0},
          {"uninstallButton", kFree, 48, kFree, kFree, 26, 0}}},
        // Margins 30, 49, 30, 0: the logo at the top, the label 12 above the bar.
        {"uninstalling page",
         false,
         CUninstallWindow::UNINSTALLING_PAGE,
         {{"logoLabel", 144, 144, kFree, 49, kFree, kFree},
          {"progressLabel", kFree, 22, 30, kFree, 30, 10 + 12},
          {"progressBar", kFree, 10, 30, kFree, 30, 0}}},
        // Margins 30, 40, 30, 0.
        {"finished page",
         false,
         CUninstallWindow::FINISHED_PAGE,
         {{"logoLabel", 144, 144, kFree, 40, kFree, kFree},
          {"descLabel", 500, kFree, 30, kFree, kFree, kFree},
          {"exitButton", 140, 48, kFree, kFree, 30, 0}}},
    };
    setInstalledVersion(0);
    CInstallWindow install;
    KeepForTheProcess(install.service);
    install.show();
    CUninstallWindow uninstall;
    KeepForTheProcess(uninstall.serviceForTesting());
    uninstall.show();
    for (const Page& page : pages) {
        SCOPED_TRACE(page.name);
        QWidget& window = page.install ? static_cast<QWidget&>(install) : uninstall;
        ShowPage(window, page.index);
        QCoreApplication::sendPostedEvents();
        QWidget* shown =
            window.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentWidget();
        for (const Place& place : page.places) {
            ExpectPlace(*shown, place);
        }
    }

    // The agreement box 2 pixels below the top of its sentence; the cancel
    // button 20 pixels left of the uninstall button, which is as wide as its
    // text needs and 140 pixels at the least.
    auto* box = install.findChild<QWidget*>(QStringLiteral("agreementCheckBox"));
    auto* sentence = install.findChild<QWidget*>(QStringLiteral("clickableTextEdit"));
    EXPECT_EQ(box->mapTo(&install, QPoint(0, 0)).y(),
              sentence->mapTo(&install, QPoint(0, 0)).y() + 2);
    auto* cancel = uninstall.findChild<QWidget*>(QStringLiteral("cancelButton"));
    auto* uninstallButton = uninstall.findChild<QWidget*>(QStringLiteral("uninstallButton"));
    EXPECT_EQ(cancel->geometry().right() + 1 + 20, uninstallButton->geometry().left());
    EXPECT_GE(uninstallButton->width(), 140);

    // The install button keeps the style sheet's font in every mode, and its
    // 140 x 48 where the text leaves room.
    forEachInstallMode([](const InstallMode& mode, CInstallWindow& window) {
        auto* button = window.findChild<QPushButton*>(QStringLiteral("installButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromLatin1(mode.englishText));
        EXPECT_EQ(button->styleSheet(), QString());
        EXPECT_EQ(button->font().pointSizeF(), 15.5);
        EXPECT_GE(button->width(), 140);
        EXPECT_EQ(button->height(), 48);
    });
}

INSTANTIATE_TEST_SUITE_P(English, EnglishLayoutTest, ::testing::Values("en"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(Languages, WindowLanguagesTest,
                         ::testing::Values("ar", "de", "en", "es", "fr", "hi", "id", "it", "ja",
                                           "ko", "ms", "pl", "pt_BR", "ru", "th", "tl", "tr", "vi",
                                           "zh_CN", "zh_TW"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

}  // namespace
