/*
 * Checks the add-text dialog through its widgets, found by object name with vlFormChild, and
 * through sig_addText, whose three arguments are the typed text, the font and the colour. Each
 * test builds a fresh dialog, types with QTest key clicks, clicks with the mouse, and reads back
 * the character format of every character with the formats helper. The colour picker is modal, so
 * answerPicker arms a vlModalDriver handler before the click that opens it, and the handler then
 * accepts with a chosen colour or rejects. A QSignalSpy made before OK or Cancel records whether
 * the dialog sent anything, and what.
 */
#include "editor/vlAddText.h"
#include "vlFormChild.h"
#include "vlModalDriver.h"
#include "widgets/vlPushButton.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <QColorDialog>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

using namespace Qt::StringLiterals;

namespace {

// The character format of every character of the field.
QList<QTextCharFormat> formats(QPlainTextEdit *edit)
{
    QList<QTextCharFormat> out;
    QTextCursor c(edit->document());
    // characterCount includes the document's closing paragraph separator, so n is the last
    // position after real text; for "Hi" it is 3 - 1 = 2.
    const int n = edit->document()->characterCount() - 1;
    for (int i = 1; i <= n; ++i) {
        // A cursor reports the format of the character before its position, so position i gives
        // character i - 1: positions 1 and 2 give the formats of "H" and "i".
        c.setPosition(i);
        // Separators between lines are skipped, so the list holds one entry per visible character
        // and its size equals the typed length.
        if (edit->document()->characterAt(i - 1) != QChar::ParagraphSeparator)
            out << c.charFormat();
    }
    return out;
}

// Answers the colour picker with `color`, or cancels it for an invalid colour.
void answerPicker(vlModalDriver &driver, const QColor &color)
{
    // The handler runs once a modal widget is open; anything that is not a colour picker is
    // closed, so the click that opened it returns instead of holding the test.
    driver.whenModal([color](QWidget *modal) {
        auto *picker = qobject_cast<QColorDialog *>(modal);
        if (!picker) {
            modal->close();
            return;
        }
        // An invalid colour, such as a default QColor, stands for Cancel: the picker is rejected
        // and no colour is chosen.
        if (color.isValid()) {
            picker->setCurrentColor(color);
            picker->accept();
        } else {
            picker->reject();
        }
    });
}

} // namespace

// The add-text dialog: whole-text formatting, the colour button, the date stamp and what OK sends.
class tst_vlAddText : public QObject
{
    Q_OBJECT
private slots:
    void opensAt16AndSendsYellow();
    void previewShowsTheColourOkSends();
    void formatAppliesToAllText_data();
    void formatAppliesToAllText();
    void pickedColourHoldsForNewTyping();
    void cancelledPickKeepsTheColour();
    void insertDate_data();
    void insertDate();
    void cancelSendsNothing();
};

// Defaults are size 16 among 16 size choices, with yellow text; OK on an empty field still sends
// once, with an empty string, a 16 point font and yellow, and accepts the dialog.
void tst_vlAddText::opensAt16AndSendsYellow()
{
    vlAddText dialog;
    QCOMPARE(dialog.objectName(), u"vlAddTextClass"_s);
    QCOMPARE(dialog.size(), QSize(354, 303));
    QCOMPARE(vlFormChild<QComboBox>(&dialog, "cbxSize")->currentText(), u"16"_s);
    QCOMPARE(vlFormChild<QComboBox>(&dialog, "cbxSize")->count(), 16);
    // A spy records only emissions after it exists, so it is made before the OK click.
    QSignalSpy sent(&dialog, &vlAddText::sig_addText);
    dialog.show();
    QTest::mouseClick(vlFormChild<vlPushButton>(&dialog, "btnOk"), Qt::LeftButton);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.at(0).at(0).toString(), QString());
    QCOMPARE(sent.at(0).at(1).value<QFont>().pointSize(), 16);
    QCOMPARE(sent.at(0).at(2).value<QColor>(), QColor(Qt::yellow));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_vlAddText::previewShowsTheColourOkSends()
{
    // Yellow on the button, yellow in the preview, yellow on the photo.
    vlAddText dialog;
    dialog.show();
    // Before anything is typed, the field's current format already holds yellow, so the first
    // typed characters take it.
    QCOMPARE(vlFormChild<QPlainTextEdit>(&dialog, "textEdit")->currentCharFormat().foreground().color(),
             QColor(Qt::yellow));
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"Hi"_s);
    const QList<QTextCharFormat> all = formats(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"));
    // One format for each of the two typed characters.
    QCOMPARE(all.size(), 2);
    for (const QTextCharFormat &f : all)
        QCOMPARE(f.foreground().color(), QColor(Qt::yellow));
    QSignalSpy sent(&dialog, &vlAddText::sig_addText);
    QTest::mouseClick(vlFormChild<vlPushButton>(&dialog, "btnOk"), Qt::LeftButton);
    QCOMPARE(sent.at(0).at(2).value<QColor>(), QColor(Qt::yellow));
}

void tst_vlAddText::formatAppliesToAllText_data()
{
    // Rows starting with "size:" pick a point size in the combo box instead of clicking a style
    // button.
    QTest::addColumn<QString>("button"); // a style button, or "size:<n>"
    QTest::newRow("bold") << u"btnBold"_s;
    QTest::newRow("underline") << u"btnUnderline"_s;
    QTest::newRow("italic") << u"btnItaly"_s;
    QTest::newRow("size 72") << u"size:72"_s;
    QTest::newRow("size 8") << u"size:8"_s;
}

void tst_vlAddText::formatAppliesToAllText()
{
    QFETCH(QString, button);
    vlAddText dialog;
    dialog.show();
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"Hello"_s);
    QSignalSpy sent(&dialog, &vlAddText::sig_addText);
    auto check = [&](bool on) {
        const QList<QTextCharFormat> all = formats(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"));
        QCOMPARE(all.size(), 5);
        for (const QTextCharFormat &f : all) {
            if (button == u"btnBold"_s)
                QCOMPARE(f.fontWeight(), on ? int(QFont::Bold) : int(QFont::Normal));
            else if (button == u"btnUnderline"_s)
                QCOMPARE(f.fontUnderline(), on);
            else if (button == u"btnItaly"_s)
                QCOMPARE(f.fontItalic(), on);
        }
    };
    if (button.startsWith(u"size:"_s)) {
        // mid(5) drops the five characters of "size:", so "size:72" gives "72".
        const QString size = button.mid(5);
        // Setting the combo text puts the new size on all five characters of "Hello" at once, and
        // OK must then send that same size.
        vlFormChild<QComboBox>(&dialog, "cbxSize")->setCurrentText(size);
        for (const QTextCharFormat &f : formats(vlFormChild<QPlainTextEdit>(&dialog, "textEdit")))
            QCOMPARE(f.fontPointSize(), size.toDouble());
        QTest::mouseClick(vlFormChild<vlPushButton>(&dialog, "btnOk"), Qt::LeftButton);
        QCOMPARE(sent.at(0).at(1).value<QFont>().pointSize(), size.toInt());
        return;
    }
    // The first click turns the style on for all five characters, and the "!" typed after it adds
    // a sixth character.
    auto *b = dialog.findChild<QPushButton *>(button);
    QTest::mouseClick(b, Qt::LeftButton);
    check(true);
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"!"_s);
    QCOMPARE(formats(vlFormChild<QPlainTextEdit>(&dialog, "textEdit")).size(), 6);
    // The second click turns the style off for all six characters, including the one typed while
    // it was on; all three styles are checked, so no button changes another's style.
    QTest::mouseClick(b, Qt::LeftButton);
    for (const QTextCharFormat &f : formats(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"))) {
        QCOMPARE(f.fontWeight() == QFont::Bold, false);
        QCOMPARE(f.fontUnderline(), false);
        QCOMPARE(f.fontItalic(), false);
    }
    // A third click turns the style back on, so the font OK sends carries it.
    QTest::mouseClick(b, Qt::LeftButton);
    QTest::mouseClick(vlFormChild<vlPushButton>(&dialog, "btnOk"), Qt::LeftButton);
    const QFont f = sent.at(0).at(1).value<QFont>();
    if (button == u"btnBold"_s)
        QCOMPARE(f.weight(), QFont::Bold);
    else if (button == u"btnUnderline"_s)
        QVERIFY(f.underline());
    else
        QVERIFY(f.italic());
}

void tst_vlAddText::pickedColourHoldsForNewTyping()
{
    vlAddText dialog;
    dialog.show();
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"Hello"_s);
    // The driver is armed before the click because the picker is modal and the click returns only
    // after it has been answered.
    vlModalDriver driver;
    answerPicker(driver, Qt::red);
    QTest::mouseClick(vlFormChild<QPushButton>(&dialog, "btnColor"), Qt::LeftButton);
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"!"_s);
    const QList<QTextCharFormat> all = formats(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"));
    QCOMPARE(all.size(), 6);
    for (const QTextCharFormat &f : all) {
        // Red covers the five characters typed before the pick and the one typed after it, and the
        // point size stays at the default 16, so picking a colour does not reset the size.
        QCOMPARE(f.foreground().color(), QColor(Qt::red));
        QCOMPARE(f.fontPointSize(), 16.0);
    }
    // The colour button shows the picked colour as its Window palette colour.
    QCOMPARE(vlFormChild<QPushButton>(&dialog, "btnColor")->palette().color(QPalette::Window),
             QColor(Qt::red));
}

void tst_vlAddText::cancelledPickKeepsTheColour()
{
    vlAddText dialog;
    dialog.show();
    QCOMPARE(vlFormChild<QPlainTextEdit>(&dialog, "textEdit")->currentCharFormat().foreground().color(),
             QColor(Qt::yellow));
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"Hi"_s);
    QSignalSpy sent(&dialog, &vlAddText::sig_addText);
    vlModalDriver driver;
    answerPicker(driver, Qt::blue);
    QTest::mouseClick(vlFormChild<QPushButton>(&dialog, "btnColor"), Qt::LeftButton);
    // The second pick is answered with an invalid colour, so it is cancelled; the button, new
    // typing and the colour OK sends all stay blue.
    answerPicker(driver, QColor());
    QTest::mouseClick(vlFormChild<QPushButton>(&dialog, "btnColor"), Qt::LeftButton);
    QCOMPARE(vlFormChild<QPushButton>(&dialog, "btnColor")->palette().color(QPalette::Window),
             QColor(Qt::blue));
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"!"_s);
    for (const QTextCharFormat &f : formats(vlFormChild<QPlainTextEdit>(&dialog, "textEdit")))
        QCOMPARE(f.foreground().color(), QColor(Qt::blue));
    QTest::mouseClick(vlFormChild<vlPushButton>(&dialog, "btnOk"), Qt::LeftButton);
    QCOMPARE(sent.at(0).at(2).value<QColor>(), QColor(Qt::blue));
    // The text sent is everything typed: "Hi" and then "!".
    QCOMPARE(sent.at(0).at(0).toString(), u"Hi!"_s);
}

void tst_vlAddText::insertDate_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("prefix");
    // With an empty field the stamp is the whole text; after a word, the stamp goes on a new line.
    QTest::newRow("empty field") << QString() << QString();
    QTest::newRow("after a word") << u"Hi"_s << u"Hi\n"_s;
}

void tst_vlAddText::insertDate()
{
    QFETCH(QString, typed);
    QFETCH(QString, prefix);
    vlAddText dialog;
    dialog.show();
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), typed);
    QTest::mouseClick(vlFormChild<QLabel>(&dialog, "lblInsertDate"), Qt::LeftButton);
    const QString text = vlFormChild<QPlainTextEdit>(&dialog, "textEdit")->toPlainText();
    QVERIFY(text.startsWith(prefix));
    // Anchored at both ends, so exactly one stamp must follow the prefix: four digits, a slash,
    // two digits, a slash, two digits, a space, then three two-digit groups joined by colons.
    static const QRegularExpression stamp(u"^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}$"_s);
    // On failure, the whole field text is printed.
    QVERIFY2(stamp.match(text.mid(prefix.size())).hasMatch(), qPrintable(text));
}

// Cancel after typing sends nothing and leaves the dialog Rejected.
void tst_vlAddText::cancelSendsNothing()
{
    vlAddText dialog;
    dialog.show();
    QSignalSpy sent(&dialog, &vlAddText::sig_addText);
    QTest::keyClicks(vlFormChild<QPlainTextEdit>(&dialog, "textEdit"), u"x"_s);
    QTest::mouseClick(vlFormChild<vlPushButton>(&dialog, "btnCancel"), Qt::LeftButton);
    QCOMPARE(sent.size(), 0);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

QTEST_MAIN(tst_vlAddText)
#include "tst_vlAddText.moc"
