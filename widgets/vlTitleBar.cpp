/*
 * Draws a frameless window's title strip and holds three vlPushButtons that act on the widget
 * given as parent. Close is only passed on as the Closed() signal. Minimize calls showMinimized()
 * directly. Maximize switches between showMaximized() and showNormal() and swaps its own picture,
 * with maximizedState recording the switch. Presses and moves on the strip go to a vlWindowDrag,
 * and dragging is skipped while maximizedState is set.
 */
#include "widgets/vlTitleBar.h"

#include "widgets/vlPushButton.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

vlTitleBar::vlTitleBar(QWidget *parent)
    : QWidget(parent)
    , window(parent)
{
    // A fixed 30-pixel height, with 25x20 buttons inside it.
    setFixedHeight(30);
    m_min = new vlPushButton(25, 20, QStringLiteral(":/Resources/min.png"),
                             QStringLiteral(":/Resources/min_hover.png"), this);
    m_max = new vlPushButton(25, 20, QStringLiteral(":/Resources/max.png"),
                             QStringLiteral(":/Resources/max_hover.png"), this);
    m_close = new vlPushButton(25, 20, QStringLiteral(":/Resources/closeWnd.png"),
                               QStringLiteral(":/Resources/closeWnd_hover.png"), this);
    // These object names let the buttons be found with findChild().
    m_min->setObjectName(QStringLiteral("btnMin"));
    m_max->setObjectName(QStringLiteral("btnMax"));
    m_close->setObjectName(QStringLiteral("btnClose"));
    // Wrapped in tr(), so assistive tools read the names in the loaded language.
    m_min->setAccessibleName(tr("Minimize"));
    m_min->setAccessibleDescription(tr("Minimizes the window"));
    m_max->setAccessibleName(tr("Maximize"));
    m_max->setAccessibleDescription(tr("Maximizes the window, or restores it"));
    m_close->setAccessibleName(tr("Close"));
    m_close->setAccessibleDescription(tr("Closes the window"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // Right alignment packs the buttons at the right edge. The title is painted, not laid out.
    layout->setAlignment(Qt::AlignRight);
    layout->addWidget(m_min);
    layout->addWidget(m_max);
    layout->addWidget(m_close);

    // These use Clicked() rather than clicked(), so they get vlPushButton's reporting: any release
    // of a press the button took, and the keyboard.
    connect(m_close, &vlPushButton::Clicked, this, &vlTitleBar::slot_closed);
    connect(m_min, &vlPushButton::Clicked, this, &vlTitleBar::showSmall);
    connect(m_max, &vlPushButton::Clicked, this, &vlTitleBar::showMaxRestore);
}

void vlTitleBar::setTitle(const QString &title)
{
    m_title = title;
    update();
}

void vlTitleBar::setButtons(int flags)
{
    // Pairs each button with its bit. Bits above 4, such as vlMessageBox's OK or Cancel, are not
    // tested here.
    const struct
    {
        vlPushButton *button;
        int bit;
    } buttons[] = {{m_min, Minimize}, {m_max, Maximize}, {m_close, Close}};
    for (const auto &b : buttons) {
        const bool on = (flags & b.bit) != 0;
        // A clear bit both hides and disables the button, and a disabled vlPushButton emits
        // nothing. For example, flags 4 leaves only Close.
        b.button->setVisible(on);
        b.button->setEnabled(on);
    }
}

void vlTitleBar::setBackground(const QColor &color)
{
    m_background = color;
    update();
}

void vlTitleBar::slot_closed()
{
    // The bar never closes anything itself. Whoever listens to Closed() decides what happens.
    emit Closed();
}

void vlTitleBar::showSmall()
{
    // With a null window the button does nothing.
    if (window)
        window->showMinimized();
}

void vlTitleBar::showMaxRestore()
{
    if (!window)
        return;
    // The flag changes only in this slot, so it tells which way this button last switched the
    // window.
    if (maximizedState) {
        window->showNormal();
        // The restore picture shows while the window is maximized, and the maximize picture shows
        // while it is normal.
        m_max->setImages(QStringLiteral(":/Resources/max.png"), QStringLiteral(":/Resources/max_hover.png"));
    } else {
        window->showMaximized();
        m_max->setImages(QStringLiteral(":/Resources/normal.png"),
                         QStringLiteral(":/Resources/normal_hover.png"));
    }
    maximizedState = !maximizedState;
}

void vlTitleBar::mousePressEvent(QMouseEvent *event)
{
    // Every button press goes to the drag helper, which treats anything but the left button as no
    // drag.
    m_drag.press(window, event);
    QWidget::mousePressEvent(event);
}

void vlTitleBar::mouseMoveEvent(QMouseEvent *event)
{
    // Moving is blocked while this bar has the window maximized.
    if (!maximizedState)
        m_drag.move(window, event);
    QWidget::mouseMoveEvent(event);
}

void vlTitleBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // A default-constructed QColor is invalid, so until setBackground() gets a valid color the
    // gradient is drawn.
    if (m_background.isValid()) {
        painter.fillRect(rect(), m_background);
    } else {
        // The gradient runs vertically from the top of the strip to the bottom.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, QColor(244, 253, 253));
        gradient.setColorAt(1, QColor(208, 229, 247));
        painter.fillRect(rect(), gradient);
    }
    QFont font = QApplication::font();
    font.setPointSize(12);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // The text baseline is 8 pixels above the bottom and 5 pixels in from the left.
    painter.drawText(5, height() - 8, m_title);
}
