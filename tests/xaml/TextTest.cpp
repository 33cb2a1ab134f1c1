#include "tests/xaml/XamlTestSupport.h"

#include "runtime/threading/UnhandledException.h"
#include "runtime/xaml/Hyperlink.h"
#include "runtime/xaml/ImageProvider.h"
#include "runtime/xaml/InlineImage.h"
#include "runtime/xaml/Run.h"
#include "runtime/xaml/TextBlock.h"
#include "runtime/xaml/TextBox.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QQuickWindow>
#include <QRectF>
#include <QTest>

#include <stdexcept>

namespace XamlTests {
namespace {

using namespace Runtime::Xaml;

class TextTest : public XamlTest {
protected:
    void SetUp() override
    {
        XamlTest::SetUp();
        m_previousResolver = ImageProvider::SetResolver([](const std::string& key) {
            QImage image(20, 20, QImage::Format_ARGB32);
            image.fill(key == "coin" ? QColor("#e0a000") : QColor(Qt::transparent));
            return image;
        });
        m_previousHandler = Runtime::SetUnhandledExceptionHandler([this](std::exception_ptr) { ++Unhandled; });
    }
    void TearDown() override
    {
        Runtime::SetUnhandledExceptionHandler(m_previousHandler);
        ImageProvider::SetResolver(m_previousResolver);
        XamlTest::TearDown();
    }

    // A block at the top left of the window, sized by its text.
    std::shared_ptr<TextBlock> TopLeftBlock()
    {
        auto block = std::make_shared<TextBlock>();
        Element::SetHorizontalAlignment(block.get(), Element::Start);
        Element::SetVerticalAlignment(block.get(), Element::Start);
        block->SetFontSize(20);
        return block;
    }

    // The rectangle of the character at `position`, in the block's coordinates.
    static QRectF CharacterRect(TextBlock& block, int position)
    {
        QRectF rect;
        QMetaObject::invokeMethod(block.Content(), "positionToRectangle", Q_RETURN_ARG(QRectF, rect),
                                  Q_ARG(int, position));
        return block.Content()->mapRectToItem(&block, rect);
    }

    void TypeText(const char* text)
    {
        for (const char* c = text; *c; ++c)
            QTest::keyClick(&NativeWindow(), *c);
    }

    int Unhandled = 0;

private:
    ImageProvider::Resolver m_previousResolver;
    Runtime::UnhandledExceptionHandler m_previousHandler;
};

// "Tap " + icon + " " + link: the icon is drawn inside the line, and a click on the link
// raises its Click once, while a click on the plain text raises nothing.
// A theme assigns the shared control vocabulary through the control base: text blocks
// and text boxes draw with it.
TEST_F(TextTest, TheControlVocabularyStylesTextBlocksAndTextBoxes)
{
    auto block = TopLeftBlock();
    block->SetText("Hello");
    auto box = std::make_shared<TextBox>();
    box->SetText("Hello");
    for (Control* control : {static_cast<Control*>(block.get()), static_cast<Control*>(box.get())}) {
        SCOPED_TRACE(control->metaObject()->className());
        const auto font = [control] { return control->Content()->property("font").value<QFont>(); };
        EXPECT_EQ(font().pixelSize(), control == block.get() ? 20 : 15);
        control->SetForeground(QColor("#c02020"));
        control->SetFontSize(31);
        control->SetFontWeight(QFont::Bold);
        EXPECT_EQ(control->Content()->property("color").value<QColor>(), QColor("#c02020"));
        EXPECT_EQ(font().pixelSize(), 31);
        EXPECT_EQ(font().weight(), QFont::Bold);
    }
}

// A picture address with percent escapes (an app address as an image-provider key) keeps
// them in the markup, so the picture is found.
TEST_F(TextTest, InlineImage_AddressWithPercentEscapesKeepsThem)
{
    const QUrl source("image://vx/ms-appx%3A%2F%2F%2FAssets%2FUI%2Fi.png");
    const InlineImage icon(source, 22, 20);
    const QString html = icon.ToHtml(0, QColor());
    EXPECT_TRUE(html.contains(QStringLiteral("src=\"image://vx/ms-appx%3A%2F%2F%2FAssets%2FUI%2Fi.png\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("width=\"22\" height=\"20\""))) << html.toStdString();
    // Without a picture there is no tag at all: an empty address is loaded as a file of no scheme.
    EXPECT_EQ(InlineImage(QUrl(), 22, 20).ToHtml(0, QColor()), QString());
}

TEST_F(TextTest, InlineIconAndHyperlink_RenderAndTheLinkClicks)
{
    auto block = TopLeftBlock();
    block->Add<Runtime::Xaml::Run>("Tap ");
    block->Add<InlineImage>(QUrl("image://vx/coin"), 20, 20);
    block->Add<Runtime::Xaml::Run>(" ");
    auto& link = block->Add<Hyperlink>("here", QUrl("https://example.org/"));
    int clicks = 0;
    QUrl clickedUri;
    link.Click.connect([&](Hyperlink& sender) {
        ++clicks;
        clickedUri = sender.NavigateUri();
    });
    Show(block);

    const QRectF icon = CharacterRect(*block, 4);
    const QImage shot = Grab();
    SaveScreenshot("text-inline-icon");
    const QPointF iconCentre = block->mapToScene(icon.center() + QPointF(10, 0));
    EXPECT_EQ(QColor(shot.pixel(iconCentre.toPoint())), QColor("#e0a000"));

    Click(block.get(), CharacterRect(*block, 1).center());
    EXPECT_EQ(clicks, 0);
    Click(block.get(), CharacterRect(*block, 7).center());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(clickedUri, QUrl("https://example.org/"));
}

// A link draws in the block's colour unless it names its own, never in the platform's
// link blue.
TEST_F(TextTest, Hyperlink_DrawsInTheBlocksColourUnlessItNamesItsOwn)
{
    auto block = TopLeftBlock();
    block->SetForeground(QColor("#c00000"));
    block->Add<Hyperlink>("MMMM", QUrl("https://example.org/a"));
    block->Add<Runtime::Xaml::Run>(" ");
    block->Add<Hyperlink>("MMMM", QUrl("https://example.org/b")).SetForeground(QColor("#00a000"));
    Show(block);
    const QImage shot = Grab();

    // The strongest-inked pixel of the characters [from, to): the link's colour.
    const auto ink = [&](int from, int to) {
        const QRectF area = block->mapRectToScene(CharacterRect(*block, from).united(CharacterRect(*block, to - 1)));
        QColor darkest(Qt::white);
        for (int y = int(area.top()); y < int(area.bottom()); ++y)
            for (int x = int(area.left()); x < int(area.right()); ++x) {
                const QColor pixel(shot.pixel(x, y));
                if (pixel.lightness() < darkest.lightness())
                    darkest = pixel;
            }
        return darkest;
    };
    const QColor plain = ink(0, 4);
    EXPECT_GT(plain.red(), plain.blue() + 100) << plain.name().toStdString();
    const QColor own = ink(5, 9);
    EXPECT_GT(own.green(), own.blue() + 100) << own.name().toStdString();
    EXPECT_GT(own.green(), own.red() + 100) << own.name().toStdString();
}

TEST_F(TextTest, ThrowingLinkHandler_ReachesTheUnhandledEntryOnce)
{
    auto block = TopLeftBlock();
    auto& link = block->Add<Hyperlink>("open", QUrl("https://example.org/"));
    link.Click.connect([](Hyperlink&) { throw std::runtime_error("handler failed"); });
    Show(block);

    Click(block.get(), CharacterRect(*block, 1).center());
    EXPECT_EQ(Unhandled, 1);
}

// Wrapped at its width the text takes several lines, each `lineHeight` apart; the
// text's height follows new text.
TEST_F(TextTest, Wrapping_AndLineHeight)
{
    auto block = TopLeftBlock();
    block->setWidth(120);
    block->SetWrap(true);
    block->SetText("one two three four five six seven eight nine ten");
    Show(block);
    const int lines = block->Content()->property("lineCount").toInt();
    EXPECT_GE(lines, 3);

    block->SetLineHeight(40);
    UpdateLayout();
    EXPECT_EQ(block->Content()->property("lineCount").toInt(), lines);
    EXPECT_NEAR(block->implicitHeight(), 40.0 * lines, 8.0);

    block->SetText("one two three four five six seven eight nine ten eleven twelve thirteen fourteen");
    UpdateLayout();
    EXPECT_GT(block->Content()->property("lineCount").toInt(), lines);
}

TEST_F(TextTest, Selection_OnlyWhenSelectable)
{
    for (const bool selectable : {false, true}) {
        SCOPED_TRACE(selectable);
        auto block = TopLeftBlock();
        block->SetText("Select these words");
        block->SetSelectable(selectable);
        Show(block);

        Press(block.get(), CharacterRect(*block, 0).center());
        MoveTo(block.get(), CharacterRect(*block, 6).center());
        MoveTo(block.get(), CharacterRect(*block, 12).center());
        Release(block.get(), CharacterRect(*block, 12).center());
        EXPECT_EQ(block->SelectedText().isEmpty(), !selectable);
        Element::RemoveFromParent(block.get());
    }
}

// Typing raises TextChanged per character and stops at the maximum length.
TEST_F(TextTest, TextBox_TypingRaisesTextChangedUpToMaxLength)
{
    auto box = std::make_shared<TextBox>();
    Element::SetVerticalAlignment(box.get(), Element::Start);
    box->SetMaxLength(4);
    int changes = 0;
    box->TextChanged.connect([&](TextBox&) { ++changes; });
    Show(box);

    Click(box.get(), {box->width() / 2, box->height() / 2});
    TypeText("abcdef");
    EXPECT_EQ(box->Text(), "abcd");
    EXPECT_EQ(changes, 4);

    box->SetText("xy");
    EXPECT_EQ(changes, 5);
    box->SetReadOnly(true);
    TypeText("z");
    EXPECT_EQ(box->Text(), "xy");
}

} // namespace
} // namespace XamlTests
